#pragma once

#include <string>
#include <string_view>

// The debug trace channel of the audio class: short diagnostics, each with the source position that wrote it. They
// go to standard error only while tracing is on (the environment variable KOLVANE_DEBUG set to anything but "0" or
// empty at the first trace, or SetEnabled) and never to the console of a load. Safe to use from the sound device
// threads.
class DebugTrace {
public:
    // Writes "file:line: text" when tracing is on, adding a newline when text lacks one. Does nothing when off.
    static void Write(const char* file, int line, std::string_view text);
    static void SetEnabled(bool on);
    static bool IsEnabled();
    // Collects the traces in buffer instead of standard error; null sends them to standard error again. The buffer
    // is appended to under the channel's lock; read it only when no other thread can trace.
    static void SetBuffer(std::string* buffer);
};

// Traces text with the position of the line that traces.
#define KOLVANE_DEBUG_TRACE(text) DebugTrace::Write(__FILE__, __LINE__, (text))
