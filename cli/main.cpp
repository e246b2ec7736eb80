// kolvane-cli: decodes VORKEN recordings without the window. See --help.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/BatchRunner.h"
#include "cli/CliOptions.h"
#include "decode/RecordDecoder.h"

int main(int argc, char** argv)
{
    // Messages may hold the user's file names in their own encoding; numbers always keep the C form.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    PinLocalTimeZone();

    CCliOptions options;
    std::string error;
    switch (options.Parse(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), error)) {
    case CCliOptions::ParseResult::Help: {
        const std::string help = CCliOptions::HelpText();
        std::fwrite(help.data(), 1, help.size(), stdout);
        return 0;
    }
    case CCliOptions::ParseResult::UsageError:
        std::fprintf(stderr, "kolvane-cli: %s (see kolvane-cli --help)\n", error.c_str());
        return 2;
    case CCliOptions::ParseResult::Run:
        break;
    }
    CBatchRunner runner(options);
    return runner.Run(stdout, stderr);
}
