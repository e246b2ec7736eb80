/*
 * Holds the translatable help text and unknown-option message, and reads the program's arguments
 * in a single pass. Help and version are flags only, so the caller decides which one wins.
 */
#include "app/main/StartArguments.h"

#include <QtGlobal>

const char* const kStartHelp = QT_TRANSLATE_NOOP(
    "StartArguments",
    "Usage: kolvane [PATH.wav]\n"
    "       kolvane --help\n"
    "       kolvane --version\n"
    "\n"
    "Kolvane lists, filters, exports and plays the transmission log that a VORKEN receiver hides in its WAV\n"
    "recordings.\n"
    "\n"
    "  PATH.wav    a recording to open at start, as Open File does. A path that does not exist is reported\n"
    "              (\"can not open wav file\") and nothing is created.\n"
    "  -h, --help  print this help and end.\n"
    "  --version   print the program's version and end.\n"
    "\n"
    "In the window: Open File (Ctrl+O) opens a recording, and so does dropping a file onto the window; F1 shows the\n"
    "About box; Ctrl+Q is QUIT. A file named console.txt in the working folder at start switches the decoding trace\n"
    "on standard output on.\n"
    "The window speaks English or Japanese as the system's language is; KOLVANE_LANG=en or KOLVANE_LANG=ja chooses.\n");

const char* const kUnknownOption = QT_TRANSLATE_NOOP("StartArguments", "unknown option %1");

StartArguments ParseStartArguments(const std::vector<std::string>& args)
{
    StartArguments parsed;
    bool pathsOnly = false;
    for (const std::string& arg : args) {
        // Options are recognised only before "--"; after it, every argument is treated as a path.
        if (!pathsOnly && (arg == "--help" || arg == "-h")) {
            parsed.m_help = true;
        } else if (!pathsOnly && arg == "--version") {
            parsed.m_version = true;
        } else if (!pathsOnly && arg == "--") {
            pathsOnly = true;
        } else if (!pathsOnly && arg.size() > 1 && arg[0] == '-') {
            if (parsed.m_unknown.empty())
                parsed.m_unknown = arg;
        } else if (!arg.empty() && !parsed.m_recording) {
            parsed.m_recording = arg;
        }
    }
    return parsed;
}
