#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs one of the built programs through the shell and keeps its exit code and both output streams.
struct ProgramRun {
    int code = -1; // -1 when the program did not exit normally (a crash, a signal)
    std::string out;
    std::string err;
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifndef _WIN32
// Running a program goes through the POSIX shell; the Windows build runs its programs from the test script.

// The text as one shell word, whatever quotes, blanks or other bytes it holds.
inline std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs program with args, standard input empty; the outputs pass through files in scratchDir. stdoutRedirect, when
// given, is the shell's redirection of standard output instead (">/dev/full", ">&-" to close it); out stays empty.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& scratchDir, const std::string& stdoutRedirect = "")
{
    std::string command = ShellQuoted(program);
    for (const std::string& arg : args)
        command += " " + ShellQuoted(arg);
    const std::string outPath = scratchDir + "/stdout";
    const std::string errPath = scratchDir + "/stderr";
    command += " " + (stdoutRedirect.empty() ? ">" + ShellQuoted(outPath) : stdoutRedirect) + " 2>" +
               ShellQuoted(errPath) + " </dev/null";
    ProgramRun run;
    const int status = std::system(command.c_str());
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadWholeFile(outPath);
    run.err = ReadWholeFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}
#endif
