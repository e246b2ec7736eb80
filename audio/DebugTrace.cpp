/*
 * Trace lines go to standard error or, after SetBuffer, to a string the caller owns. Whether
 * tracing is on is decided from KOLVANE_DEBUG at the first trace unless SetEnabled came first.
 * g_lock covers the buffer pointer and the writing of each line, so lines from several threads do
 * not interleave.
 */
#include "audio/DebugTrace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// -1 until the first trace looks at the environment; then 0 or 1.
std::atomic<int> g_enabled{-1};
std::mutex g_lock;
std::string* g_buffer = nullptr;

bool EnabledFromEnvironment()
{
    const char* value = std::getenv("KOLVANE_DEBUG");
    // Set and non-empty and not exactly "0": "00" or "false" turn tracing on.
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

} // namespace

void DebugTrace::Write(const char* file, int line, std::string_view text)
{
    if (!IsEnabled())
        return;
    char position[64];
    // Formats ":42: "; a negative n (formatting failed) writes no position.
    const int n = std::snprintf(position, sizeof position, ":%d: ", line);
    const bool newline = text.empty() || text.back() != '\n';

    std::lock_guard<std::mutex> hold(g_lock);
    if (g_buffer != nullptr) {
        g_buffer->append(file);
        g_buffer->append(position, n > 0 ? static_cast<size_t>(n) : 0);
        g_buffer->append(text);
        if (newline)
            g_buffer->push_back('\n');
        return;
    }
    std::fputs(file, stderr);
    std::fwrite(position, 1, n > 0 ? static_cast<size_t>(n) : 0, stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (newline)
        std::fputc('\n', stderr);
}

void DebugTrace::SetEnabled(bool on)
{
    g_enabled.store(on ? 1 : 0);
}

bool DebugTrace::IsEnabled()
{
    int state = g_enabled.load();
    if (state < 0) {
        const int decided = EnabledFromEnvironment() ? 1 : 0;
        // A SetEnabled that came first wins over the environment.
        g_enabled.compare_exchange_strong(state, decided);
        state = g_enabled.load();
    }
    return state == 1;
}

void DebugTrace::SetBuffer(std::string* buffer)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_buffer = buffer;
}
