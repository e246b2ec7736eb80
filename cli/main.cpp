// kolvane-cli: decodes VORKEN recordings without the window. See --help.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/BatchRunner.h"
#include "cli/CheckedOutput.h"
#include "cli/CliOptions.h"
#include "decode/RecordDecoder.h"

int main(int argc, char** argv)
{
    CCheckedOutput::KeepStandardDescriptorsTaken();
    // Messages may hold the user's file names in their own encoding; numbers always keep the C form.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    PinLocalTimeZone();

    CCliOptions options;
    std::string error;
    switch (options.Parse(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), error)) {
    case CCliOptions::ParseResult::Help: {
        CCheckedOutput out(stdout, stderr);
        out.Write(CCliOptions::HelpText());
        return out.Close() ? 0 : 1;
    }
    case CCliOptions::ParseResult::UsageError:
        std::fprintf(stderr, "kolvane-cli: %s (see kolvane-cli --help)\n", error.c_str());
        return 2;
    case CCliOptions::ParseResult::Run:
        break;
    }
    CBatchRunner runner(options);
    CCheckedOutput out(stdout, stderr);
    const int status = runner.Run(out, stderr);
    // Closing can still fail (some file systems report a lost write only then): that fails the run as well.
    return out.Close() ? status : 1;
}
