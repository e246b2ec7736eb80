/*
 * Formats into a 512-byte stack buffer and, when the text is longer, formats again into a heap
 * buffer of the exact size; Write sends text to the string buffer if one is set, else to the file.
 */
#include "decode/Console.h"

#include <cstdarg>
#include <vector>

void Console::Printf(const char* fmt, ...)
{
    if (!IsOn())
        return;
    char small[512];
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    // n excludes the terminating zero, so a 600-character text fails here and gets a 601-byte
    // vector.
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(again);
        Write(std::string_view(small, static_cast<size_t>(n)));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, again);
    va_end(again);
    Write(std::string_view(big.data(), static_cast<size_t>(n)));
}

void Console::Write(std::string_view text)
{
    if (m_buffer != nullptr)
        m_buffer->append(text);
    else if (m_file != nullptr)
        std::fwrite(text.data(), 1, text.size(), m_file);
}

Console& Console::Process()
{
    static Console console;
    return console;
}
