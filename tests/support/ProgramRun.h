#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include "tests/support/TempDir.h"
#endif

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

// The lines of text, each without end (the line end, "\n" or "\r\n"); a last line without its end counts too.
inline std::vector<std::string> SplitLines(const std::string& text, const std::string& end)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t next = text.find(end, at);
        lines.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? text.size() : next + end.size();
    }
    return lines;
}

// Runs code as a program's body on two C streams standing for standard output and error, and keeps what it wrote
// and the exit code it returned. code may close out itself, as a program's end does, and then sets outClosed.
inline ProgramRun RunOnStreams(const std::function<int(std::FILE* out, std::FILE* err, bool& outClosed)>& code)
{
    ProgramRun run;
    bool outClosed = false;
#ifdef _WIN32
    // No memory streams in the Windows C runtime: the streams go through files in a scratch folder, read back by
    // name, since code may have closed out.
    TempDir dir;
    const std::string outPath = dir.File("stdout");
    const std::string errPath = dir.File("stderr");
    std::FILE* out = std::fopen(outPath.c_str(), "w+b");
    std::FILE* err = std::fopen(errPath.c_str(), "w+b");
    run.code = code(out, err, outClosed);
    if (!outClosed)
        std::fclose(out);
    std::fclose(err);
    run.out = ReadWholeFile(outPath);
    run.err = ReadWholeFile(errPath);
#else
    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0;
    std::size_t errSize = 0;
    std::FILE* out = ::open_memstream(&outText, &outSize);
    std::FILE* err = ::open_memstream(&errText, &errSize);
    run.code = code(out, err, outClosed);
    if (!outClosed)
        std::fclose(out);
    std::fclose(err);
    run.out.assign(outText, outSize);
    run.err.assign(errText, errSize);
    std::free(outText);
    std::free(errText);
#endif
    return run;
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
