#pragma once

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Ends a test program that played or captured through Qt Multimedia on the sound server without the library's own
// teardown at exit: Qt's PulseAudio backend tears its context down while its event thread may still dispatch, and now
// and then crashes the process (a failed assertion in libpulse, or a segmentation fault) after every test has passed.
// Output is flushed and, under AddressSanitizer, leaks are still looked for first.
[[noreturn]] inline void ExitSkippingTeardown(int status)
{
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}
