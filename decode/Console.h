#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// The console trace: the printf-style lines the load, the frame reader, the decoder, the filters and the pruning
// write for whoever watches the decoding. The window program sends them to standard output when "console.txt"
// switched the console on at start and drops them otherwise; the command-line tool sends them to standard error
// with --trace; tests and parallel loads collect them in a string.
class Console {
public:
    // A console that drops everything.
    Console() = default;
    explicit Console(std::FILE* out) : m_file(out) {}
    explicit Console(std::string* buffer) : m_buffer(buffer) {}

    // Formats as printf does and writes the text. Does nothing when the console is off. Numbers come out in the
    // C locale form because the programs keep LC_NUMERIC at "C".
    void Printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Writes text as it stands.
    void Write(std::string_view text);

    void SetFile(std::FILE* out)
    {
        m_file = out;
        m_buffer = nullptr;
    }
    void SetBuffer(std::string* buffer)
    {
        m_buffer = buffer;
        m_file = nullptr;
    }
    void SetOff()
    {
        m_file = nullptr;
        m_buffer = nullptr;
    }
    bool IsOn() const { return m_file != nullptr || m_buffer != nullptr; }

    // The console of the process, off until the program switches it on.
    static Console& Process();

private:
    std::FILE* m_file = nullptr;
    std::string* m_buffer = nullptr;
};
