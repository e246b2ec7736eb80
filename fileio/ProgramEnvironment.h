#pragma once

#include <string>
#include <vector>

// What a program is started with, as UTF-8 on every system.

// The arguments after the program's name. Windows hands a program its command line in UTF-16; the narrow argv
// holds only what the user's code page can spell, so a file name in other letters would be lost: there the
// arguments come from the UTF-16 command line.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// A variable of the environment; empty when unset. On Windows the narrow environment holds only what the user's
// code page can spell, so a folder such as %APPDATA% under a name in other letters is read in UTF-16.
std::string EnvironmentVariable(const char* name);
