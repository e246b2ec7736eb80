#include "tools/MkDemoCommand.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "tools/Demo.h"

namespace {

constexpr const char* kUsage =
    "Usage: kolvane-mkdemo OUT.wav [--minutes M] [--transmissions N] [--seed S] [--rate R]\n"
    "Writes a made-up VORKEN recording for trying Kolvane out: a mix of all eight modes, speech-like sound and\n"
    "tones during the transmissions, silence between them, and where there is room some transmissions under one\n"
    "second on top, which Kolvane drops.\n"
    "\n"
    "  --minutes M        length of the recording in minutes, above 0 and up to 4 GiB of samples (about 31 hours\n"
    "                     at 19200 Hz; default 3; fractions allowed)\n"
    "  --transmissions N  number of transmissions Kolvane keeps, one second or longer each, 0 or more (default 40);\n"
    "                     they may be packed as tightly as that allows, e.g. 50000 in 900 minutes\n"
    "  --seed S           any whole number 0 or above; the same seed gives the same file (default 1)\n"
    "  --rate R           sample rate in Hz, 8000 to 192000 (default 19200, the receiver's)\n"
    "  --help             show this text\n";

// Whole text or nothing: "12x" and "" are refused. from_chars ignores the user's regional settings.
template <typename T>
bool ParseWhole(std::string_view text, T& value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

int UsageError(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "kolvane-mkdemo: %s\nTry 'kolvane-mkdemo --help' for more information.\n", message.c_str());
    return 2;
}

} // namespace

int RunMkDemo(int argc, const char* const* argv, std::FILE* out, std::FILE* err)
{
    DemoOptions options;
    std::string path;
    bool havePath = false;
    bool optionsEnded = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (havePath)
                return UsageError(err, "only one output file may be given, got '" + path + "' and '" +
                                           std::string(arg) + "'");
            path = arg;
            havePath = true;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, out);
            return 0;
        }

        // "--name value" or "--name=value".
        std::string_view name = arg;
        std::string_view value;
        bool haveValue = false;
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            haveValue = true;
        }
        if (name != "--minutes" && name != "--transmissions" && name != "--seed" && name != "--rate")
            return UsageError(err, "unknown option '" + std::string(arg) + "'");
        if (!haveValue) {
            if (i + 1 >= argc || argv[i + 1] == nullptr)
                return UsageError(err, "option '" + std::string(name) + "' needs a value");
            value = argv[++i];
        }

        const std::string shown = "'" + std::string(value) + "' for " + std::string(name);
        if (name == "--minutes") {
            if (!ParseWhole(value, options.minutes) || !std::isfinite(options.minutes) || options.minutes <= 0.0)
                return UsageError(err, "bad value " + shown + ": give a number of minutes above 0, such as 3 or 0.5");
        } else if (name == "--transmissions") {
            if (!ParseWhole(value, options.transmissions) || options.transmissions < 0)
                return UsageError(err, "bad value " + shown + ": give a whole number, 0 or more");
        } else if (name == "--seed") {
            if (!ParseWhole(value, options.seed))
                return UsageError(err, "bad value " + shown + ": give a whole number, 0 or more");
        } else if (!ParseWhole(value, options.rate) || options.rate < kDemoMinRate || options.rate > kDemoMaxRate) {
            return UsageError(err, "bad value " + shown + ": give a rate in Hz from 8000 to 192000");
        }
    }

    if (!havePath || path.empty())
        return UsageError(err, "no output file given");
    if (!DemoFits(options)) {
        const int most = DemoMaxTransmissions(options.minutes, options.rate);
        if (most == 0 && options.transmissions > 0 && DemoFits({options.minutes, 0, options.seed, options.rate}))
            return UsageError(err, "the recording is too short for any transmission");
        if (most > 0)
            return UsageError(err, "too many transmissions: " + std::to_string(options.transmissions) +
                                       " do not fit in this recording, at most " + std::to_string(most) + " do");
        return UsageError(err, "the recording would be too long or too short: a WAV file holds under 4 GiB of "
                               "samples and needs room for the signature");
    }

    if (!MakeDemo(path, options)) {
        std::fprintf(err, "kolvane-mkdemo: cannot write '%s'\n", path.c_str());
        return 1;
    }
    std::fprintf(out, "Wrote %s: %d transmissions, %g minutes at %d Hz (seed %llu)\n", path.c_str(),
                 options.transmissions, options.minutes, options.rate, static_cast<unsigned long long>(options.seed));
    return 0;
}
