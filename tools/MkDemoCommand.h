#pragma once

#include <cstdio>

// The kolvane-mkdemo command: kolvane-mkdemo OUT.wav [--minutes M] [--transmissions N] [--seed S] [--rate R].
// Writes a demo recording (see MakeDemo). Messages go to out (help, the version, the summary) and err (problems), in
// the process's language (CurrentLanguage); the help is English. Returns the exit status: 0 when written or after
// --help or --version, 2 for a usage error (unknown option, missing or bad value, no output or two of them, a layout
// that does not fit), 1 when the file cannot be written.
int RunMkDemo(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
