/*
 * Gives the program's arguments and environment variables as UTF-8: on Windows both are read in
 * UTF-16 and narrowed with Win32FileSystem::Narrow; elsewhere the narrow ones are passed on as
 * they are.
 */
#include "fileio/ProgramEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#ifdef _WIN32
#include <windows.h>
// windows.h before shellapi.h, which needs its types.
#include <shellapi.h>

#include "fileio/Win32FileSystem.h"
#endif

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
    std::vector<std::string> arguments;
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        // Starts at 1, because the first entry CommandLineToArgvW gives is the program's name.
        for (int i = 1; i < count; ++i)
            arguments.push_back(Win32FileSystem::Narrow(wide[i], std::wcslen(wide[i])));
        ::LocalFree(wide);
    }
    return arguments;
#else
    // Skips argv[0], the program's name; with argc 0 the range is empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
}

std::string EnvironmentVariable(const char* name)
{
#ifdef _WIN32
    // Each byte becomes one wide character, so name must be plain ASCII.
    const std::wstring wideName(name, name + std::strlen(name));
    const wchar_t* value = ::_wgetenv(wideName.c_str());
    return value != nullptr ? Win32FileSystem::Narrow(value, std::wcslen(value)) : std::string();
#else
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
#endif
}
