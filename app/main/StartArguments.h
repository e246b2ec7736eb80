#pragma once

#include <optional>
#include <string>
#include <vector>

// The program's command line, after Qt has taken its own options out: kolvane [PATH.wav] | kolvane --help.
struct StartArguments {
    bool m_help = false;
    std::optional<std::string> m_recording; // the first path given, as given; later ones are left alone
    std::string m_error;                    // the first option the program does not know; empty when none
};

// Reads the arguments that follow the program's name. "--help" or "-h" anywhere asks for the help; "--" makes every
// later argument a path, even one that begins with "-".
StartArguments ParseStartArguments(const std::vector<std::string>& args);

// What "kolvane --help" prints.
extern const char* const kStartHelp;
