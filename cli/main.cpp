// kolvane-cli: decodes VORKEN recordings without the window. See --help.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#ifdef KOLVANE_ARCHIVE
#include "cli/ArchiveCommand.h"
#endif
#include "cli/BatchRunner.h"
#include "cli/CliChannels.h"
#include "cli/CheckedOutput.h"
#include "cli/CliOptions.h"
#include "decode/RecordDecoder.h"
#include "fileio/ProgramEnvironment.h"
#include "lang/Language.h"
#include "lang/Messages.h"

#ifndef _WIN32
#include <unistd.h>
#endif
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv)
{
    CCheckedOutput::KeepStandardDescriptorsTaken();
#ifdef _WIN32
    // The table and the CSV carry their own line ends; a text-mode stream would turn CR LF into CR CR LF.
    ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
    // Messages may hold the user's file names in their own encoding; numbers always keep the C form.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    PinLocalTimeZone();
    // Messages follow the user's language; --help, the CSV and the trace read the same in every language.
    SetLanguage(SystemLanguage());

    CCliOptions options;
    std::string error;
    switch (options.Parse(ProgramArguments(argc, argv), error)) {
    case CCliOptions::ParseResult::Help: {
        CCheckedOutput out(stdout, stderr);
        out.Write(CCliOptions::HelpText());
        return out.Close() ? 0 : 1;
    }
    case CCliOptions::ParseResult::Version: {
        CCheckedOutput out(stdout, stderr);
        out.Write(CCliOptions::VersionText());
        return out.Close() ? 0 : 1;
    }
    case CCliOptions::ParseResult::UsageError:
        std::fputs(CCliOptions::UsageErrorLine(error).c_str(), stderr);
        return 2;
    case CCliOptions::ParseResult::Run:
        break;
    }
    // The channel list names channels in what a run shows; indexing shows nothing. Its problems come first, once,
    // and never change the exit status.
    CChannelList channels;
    if (options.m_indexArchive.empty())
        std::fputs(LoadCliChannels(options, channels, IFileSystem::Native(), EnvironmentVariable).c_str(), stderr);
    if (!options.m_indexArchive.empty() || !options.m_searchArchive.empty()) {
#ifdef KOLVANE_ARCHIVE
        CArchiveCommand command(options, ::isatty(::fileno(stderr)) != 0);
        CCheckedOutput out(stdout, stderr);
        const int status = command.Run(out, stderr);
        return out.Close() ? status : 1;
#else
        std::fputs((Text(Msg::CliNoArchive) + "\n").c_str(), stderr);
        return 2;
#endif
    }
    CBatchRunner runner(options);
    CCheckedOutput out(stdout, stderr);
    const int status = runner.Run(out, stderr);
    // Closing can still fail (some file systems report a lost write only then): that fails the run as well.
    return out.Close() ? status : 1;
}
