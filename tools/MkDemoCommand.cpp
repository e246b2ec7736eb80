/*
 * Turns the command line into DemoOptions, checks the layout with DemoFits and writes the
 * recording with MakeDemo. Arguments are read left to right. A word not starting with '-' is the
 * output path, "--" ends the options, and --help or --version print and return at once. Each
 * valued option takes "=value" or the next argument. A usage error returns 2 through UsageError, a
 * failed write returns 1, and success prints a summary to out and returns 0.
 */
#include "tools/MkDemoCommand.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "lang/Messages.h"
#include "lang/Version.h"
#include "tools/Demo.h"

namespace {

constexpr const char* kUsage =
    "Usage: kolvane-mkdemo OUT.wav [--minutes M] [--transmissions N] [--seed S] [--rate R] [--channels C]\n"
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
    "  --channels C       draw the transmissions from a plan of C channels, each a fixed frequency, mode and\n"
    "                     information text, the same plan whatever the seed, as a receiver hears the same channels\n"
    "                     day after day; 1 to 100000 (default 0: each transmission a channel of its own)\n"
    "  --version          show the program's name and version\n"
    "  --help             show this text\n";

// Whole text or nothing: "12x" and "" are refused. from_chars ignores the user's regional settings.
template <typename T>
bool ParseWhole(std::string_view text, T& value)
{
    // An empty text is refused here, before from_chars is called.
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The whole text must be consumed, so "12x" stops at 'x' and is refused. Values out of the
    // type's range set ec and are refused too. For the unsigned seed, from_chars accepts no minus
    // sign.
    return result.ec == std::errc() && result.ptr == end;
}

int UsageError(std::FILE* err, const std::string& message)
{
    // Wraps the message in the usage-error text and returns 2, the usage-error exit status.
    std::fputs((Text(Msg::MkDemoUsageError, {message}) + "\n").c_str(), err);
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
        // A null entry is read as an empty string. It then becomes the path and is refused as an
        // empty output further down. A lone "-" is also taken as a path.
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (havePath)
                return UsageError(err, Text(Msg::MkDemoOneOutput, {path, arg}));
            path = arg;
            havePath = true;
            continue;
        }
        // After "--", every argument is a path, even one that starts with '-'.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Returns at once, so options parsed earlier are dropped and later arguments are never
        // read.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, out);
            return 0;
        }
        if (arg == "--version") {
            std::fprintf(out, "kolvane-mkdemo %s\n", KolvaneVersion());
            return 0;
        }

        // "--name value" or "--name=value".
        std::string_view name = arg;
        std::string_view value;
        bool haveValue = false;
        // The split is at the first '='. "--seed=7" gives "--seed" and "7". "--seed=" gives an
        // empty value, which ParseWhole refuses, and the next argument is not taken in its place.
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            haveValue = true;
        }
        // The name is checked before any value is taken, so "--help=1" counts as an unknown
        // option.
        if (name != "--minutes" && name != "--transmissions" && name != "--seed" && name != "--rate" &&
            name != "--channels")
            return UsageError(err, Text(Msg::MkDemoUnknownOption, {arg}));
        if (!haveValue) {
            if (i + 1 >= argc || argv[i + 1] == nullptr)
                return UsageError(err, Text(Msg::MkDemoNeedsValue, {name}));
            // The next argument is taken even when it starts with '-'. "--seed --rate" fails as a
            // bad seed.
            value = argv[++i];
        }

        if (name == "--minutes") {
            // from_chars accepts "inf" and "nan" for a double, so isfinite is needed to refuse
            // them.
            if (!ParseWhole(value, options.minutes) || !std::isfinite(options.minutes) || options.minutes <= 0.0)
                return UsageError(err, Text(Msg::MkDemoBadMinutes, {value, name}));
        } else if (name == "--transmissions") {
            // There is no upper bound here. DemoFits checks the count against DemoMaxTransmissions
            // further down.
            if (!ParseWhole(value, options.transmissions) || options.transmissions < 0)
                return UsageError(err, Text(Msg::MkDemoBadWhole, {value, name}));
        } else if (name == "--seed") {
            if (!ParseWhole(value, options.seed))
                return UsageError(err, Text(Msg::MkDemoBadWhole, {value, name}));
        } else if (name == "--channels") {
            if (!ParseWhole(value, options.channels) || options.channels < 0 || options.channels > kDemoMaxChannels)
                return UsageError(err, Text(Msg::MkDemoBadChannels, {value, name, std::to_string(kDemoMaxChannels)}));
        } else if (!ParseWhole(value, options.rate) || options.rate < kDemoMinRate || options.rate > kDemoMaxRate) {
            return UsageError(err, Text(Msg::MkDemoBadRate, {value, name}));
        }
    }

    if (!havePath || path.empty())
        return UsageError(err, Text(Msg::MkDemoNoOutput));
    if (!DemoFits(options)) {
        // A result of 0 means the minutes or rate are out of range, or there is no room for even
        // one kept transmission. The retry with 0 transmissions tells these apart: if it fits, the
        // length is valid but too short. The aggregate fills minutes, transmissions, seed, rate
        // and channels in order, and start keeps -1.
        const int most = DemoMaxTransmissions(options.minutes, options.rate);
        if (most == 0 && options.transmissions > 0 &&
            DemoFits({options.minutes, 0, options.seed, options.rate, options.channels}))
            return UsageError(err, Text(Msg::MkDemoTooShort));
        // When most is above 0, the count itself is over the limit, and the message gives that
        // limit.
        if (most > 0)
            return UsageError(err,
                              Text(Msg::MkDemoTooMany, {std::to_string(options.transmissions), std::to_string(most)}));
        // The remaining case is a length whose minutes or samples are out of range.
        return UsageError(err, Text(Msg::MkDemoBadLength));
    }

    // A failed write is not a usage error, so it returns 1.
    if (!MakeDemo(path, options)) {
        std::fputs((Text(Msg::MkDemoCanNotWrite, {path}) + "\n").c_str(), err);
        return 1;
    }
    char minutes[32];
    // %g prints a compact number: 3 gives "3", 2.5 gives "2.5", and 0.1234567 gives "0.123457"
    // (six significant digits).
    std::snprintf(minutes, sizeof minutes, "%g", options.minutes);
    // The count is the kept transmissions only; short ones added on top are not counted.
    const std::string wrote = Text(Msg::MkDemoWrote, {path, std::to_string(options.transmissions), minutes,
                                                      std::to_string(options.rate), std::to_string(options.seed)});
    std::fputs((wrote + "\n").c_str(), out);
    return 0;
}
