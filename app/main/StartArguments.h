#pragma once

#include <optional>
#include <string>
#include <vector>

// The program's command line, after Qt has taken its own options out: kolvane [PATH.wav] | kolvane --help |
// kolvane --version.
struct StartArguments {
    bool m_help = false;
    bool m_version = false;
    std::optional<std::string> m_recording; // the first path given, as given; later ones are left alone
    std::string m_unknown;                  // the first option the program does not know; empty when none
};

// Reads the arguments that follow the program's name. "--help" or "-h" anywhere asks for the help, "--version" for
// the version; "--" makes every later argument a path, even one that begins with "-".
StartArguments ParseStartArguments(const std::vector<std::string>& args);

// What "kolvane --help" prints, in English; the window's translation gives it in the user's language (context
// "StartArguments").
extern const char* const kStartHelp;
// "unknown option %1" (%1 the option), translated as kStartHelp is.
extern const char* const kUnknownOption;
