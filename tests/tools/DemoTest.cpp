/*
 * Checks the demo recording maker: MakeDemo writes a WAV file of 16-bit mono samples and reports
 * each transmission it placed, and the tests read both back. They check the file's size and header
 * against the options, the silence, loudness and data bits of the samples, that equal options give
 * equal bytes, that DemoFits and MakeDemo refuse layouts that cannot be written and then leave no
 * file, that loading keeps exactly the transmissions asked for, and that channels come from one
 * plan whatever the seed. Positions are samples counted after the first 64, which the decoder
 * reads at 19200 a second whatever the header says.
 */
#include "tools/Demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "decode/Console.h"
#include "load/FreshLoad.h"
#include "tests/tools/TestFiles.h"
#include "tools/RecordingWriter.h"
#include "tests/support/CaseName.h"

namespace {

using fixture_test::Little;
using fixture_test::ReadFileBytes;
using fixture_test::SamplesOf;
using fixture_test::TempPath;

// The characters this test accepts in a D-STAR text: ASCII letters and digits, slash, hyphen and
// blank.
bool AllowedInDStar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
           c == ' ';
}

// A demo as written to disk: all its bytes, and the transmissions MakeDemo reported placing, in
// order.
struct Made {
    std::vector<uint8_t> file;
    std::vector<DemoTransmission> placed;
};

// Writes the demo to a scratch file, reads it back and removes it. The write is checked with
// EXPECT, so the test carries on and the file read back is simply empty when MakeDemo fails.
Made MakeIt(const DemoOptions& options, const std::string& name = "demo.wav")
{
    Made made;
    const std::string path = TempPath(name);
    EXPECT_TRUE(MakeDemo(path, options, &made.placed));
    made.file = ReadFileBytes(path);
    std::remove(path.c_str());
    return made;
}

TEST(Demo, Default_ThreeMinutesFortyTransmissionsOfEveryModeWithPlausibleValues)
{
    const Made made = MakeIt({});
    // The default is three minutes at 19200 samples a second: a 44-byte header plus 2 bytes a
    // sample, 44 + 2 × 10,368,000 = 20,736,044 bytes.
    ASSERT_EQ(made.file.size(), 44u + 2u * 3u * 60u * 19200u);
    // Bytes 24 to 27 of a WAV header hold the sample rate, little-endian.
    EXPECT_EQ(Little(made.file, 24, 4), 19200u);
    // Forty kept, and a short one before the fifth of every eight of them.
    ASSERT_EQ(made.placed.size(), 45u);

    std::set<int> modes;
    int shortOnes = 0;
    int64_t previousEnd = 0;
    for (const DemoTransmission& t : made.placed) {
        // Adds the transmission's position to the message of every failure below it, so one bad
        // transmission among 45 can be found.
        SCOPED_TRACE("transmission at position " + std::to_string(t.startPosition));
        modes.insert(t.start.mode);
        EXPECT_GE(t.start.freqHz, 26000000u);
        EXPECT_LE(t.start.freqHz, 1300000000u);
        EXPECT_GE(t.term.level, 20);
        EXPECT_LE(t.term.level, 120);
        EXPECT_TRUE(t.start.year == 2024 || t.start.year == 2025 || t.start.year == 2026) << t.start.year;
        EXPECT_TRUE(t.start.month >= 1 && t.start.month <= 12);
        EXPECT_TRUE(t.start.day >= 1 && t.start.day <= 31);
        EXPECT_TRUE(t.start.hour >= 0 && t.start.hour <= 23);
        EXPECT_TRUE(t.start.minute >= 0 && t.start.minute <= 59);
        EXPECT_TRUE(t.start.second >= 0 && t.start.second <= 59);
        // At least 16 silent positions must lie between one transmission's end and the next one's
        // start.
        EXPECT_GT(t.startPosition - 16, previousEnd); // silence between transmissions
        previousEnd = t.termPosition;
        const int64_t length = t.termPosition - t.startPosition;
        if (t.shortOne) {
            ++shortOnes;
            EXPECT_LT(length, 19200);
        } else {
            EXPECT_GE(length, 19200);
        }
        if (t.start.mode == kModeDStar) {
            // The first 37 info bytes are the D-STAR text area, as FrameEncoderTest lays it out.
            const std::string text(t.term.info.begin(), t.term.info.begin() + 37);
            EXPECT_TRUE(std::all_of(text.begin(), text.end(), AllowedInDStar)) << text;
            // rfind with start 0 matches only at the front, so this checks that the text begins
            // with the CQ call.
            EXPECT_EQ(text.rfind("CQCQCQ  ", 0), 0u) << text;
        }
        if (t.start.mode == kModeAnalog) {
            // The first info byte is the first argument of AnalogInfo in the encoder.
            EXPECT_LE(t.term.info[0], 8);
        }
    }
    EXPECT_EQ(modes.size(), 8u);
    EXPECT_EQ(shortOnes, 5);
    // The short one sits fifth in each run of nine placed: with 45 placed, i = 4, 13, 22, 31 and
    // 40, five in all.
    for (std::size_t i = 0; i < made.placed.size(); ++i)
        EXPECT_EQ(made.placed[i].shortOne, i % 9 == 4) << i;
}

TEST(Demo, Samples_AudibleDuringTransmissionsSilentBetweenAndOnlyFramesCarryData)
{
    // One minute, ten transmissions, seed 7, at the decoder's own rate of 19200.
    const Made made = MakeIt({1.0, 10, 7, 19200});
    const std::vector<int16_t> samples = SamplesOf(made.file);
    ASSERT_EQ(samples.size(), 60u * 19200u);
    // Position p is sample p + 63, so position 1 is the first sample after the 64 the positions
    // skip; at() throws on a position past the end, failing the test instead of reading outside
    // the samples.
    auto at = [&](int64_t p) { return samples.at(static_cast<std::size_t>(p + 63)); };

    int64_t dataSamples = 0;
    // The bound stops at the last sample: p + 63 reaches size - 1.
    for (int64_t p = 1; p <= static_cast<int64_t>(samples.size()) - 64; ++p)
        dataSamples += at(p) & 1;
    // Samples with the low bit set must number exactly the bytes of one start and one term frame
    // (16 + 44 = 60) for each transmission placed, so no other sample may carry a set low bit.
    EXPECT_EQ(dataSamples,
              static_cast<int64_t>(made.placed.size()) * static_cast<int64_t>(kStartFrameSize + kTermFrameSize));

    int64_t previousEnd = 0;
    for (const DemoTransmission& t : made.placed) {
        // Everything from a transmission's end up to 16 positions before the next start must be
        // exact silence.
        for (int64_t p = previousEnd + 1; p <= t.startPosition - 16; ++p)
            ASSERT_EQ(at(p), 0) << "between transmissions, position " << p;
        int peak = 0;
        // The last 44 positions are left out of the peak, which must pass 2000 somewhere in the
        // rest.
        for (int64_t p = t.startPosition + 1; p <= t.termPosition - 44; ++p)
            peak = std::max(peak, std::abs(static_cast<int>(at(p))));
        EXPECT_GT(peak, 2000) << "transmission at " << t.startPosition;
        previousEnd = t.termPosition;
    }
}

TEST(Demo, SameOptions_SameBytes_OtherSeed_OtherRecording)
{
    const DemoOptions options{0.5, 12, 42, 19200};
    const Made a = MakeIt(options, "a.wav");
    const Made b = MakeIt(options, "b.wav");
    // Compared with == inside EXPECT_TRUE, so a failure does not print the two files byte by byte.
    EXPECT_TRUE(a.file == b.file);
    DemoOptions other = options;
    other.seed = 43;
    const Made c = MakeIt(other, "c.wav");
    // The size depends only on the length and the rate, so a new seed changes the contents alone.
    EXPECT_EQ(c.file.size(), a.file.size());
    EXPECT_FALSE(a.file == c.file);
}

TEST(Demo, FewerThanEightTransmissions_HaveDistinctModes)
{
    // Five kept and one short one.
    const Made made = MakeIt({0.25, 5, 9, 19200});
    ASSERT_EQ(made.placed.size(), 6u);
    std::set<int> modes;
    for (const auto& t : made.placed)
        modes.insert(t.start.mode);
    // With fewer than eight placed, no two share a mode.
    EXPECT_EQ(modes.size(), 6u);
}

struct RateCase {
    const char* name;
    int rate;
    double minutes; // slots of at least 1.2 s, so that every transmission meant to be long can be
};

const RateCase kRateCases[] = {{"Rate8000", 8000, 0.5}, {"Rate48000", 48000, 0.25}, {"Rate192000", 192000, 0.1}};

class DemoRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(DemoRate, HeaderAndLengthFollowTheRate_ShortOnesStayUnderTheDecodersSecond)
{
    const int rate = GetParam().rate;
    const double minutes = GetParam().minutes;
    const Made made = MakeIt({minutes, 10, 1, rate});
    // The file is the header plus 2 bytes for each of minutes × 60 × rate samples, rounded; at
    // 8000 for half a minute, 44 + 2 × 240,000 bytes.
    ASSERT_EQ(made.file.size(), 44u + 2u * static_cast<std::size_t>(std::llround(minutes * 60 * rate)));
    EXPECT_EQ(Little(made.file, 24, 4), static_cast<uint32_t>(rate));
    // Bytes 28 to 31 hold the byte rate, twice the sample rate for one channel of 16-bit samples.
    EXPECT_EQ(Little(made.file, 28, 4), 2u * static_cast<uint32_t>(rate));
    for (const auto& t : made.placed) {
        // The decoder counts 19200 positions a second whatever the header says.
        if (t.shortOne) {
            EXPECT_LT(t.termPosition - t.startPosition, 19200);
        } else {
            EXPECT_GE(t.termPosition - t.startPosition, 19200);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoRate, ::testing::ValuesIn(kRateCases), CaseName());

struct FitCase {
    const char* name;
    DemoOptions options;
    bool fits;
};

const FitCase kFitCases[] = {
    {"Default", {}, true},
    {"NoTransmissions", {1.0, 0, 1, 19200}, true},
    {"ZeroMinutes", {0.0, 0, 1, 19200}, false},
    {"NegativeMinutes", {-1.0, 1, 1, 19200}, false},
    {"NotANumber", {std::numeric_limits<double>::quiet_NaN(), 1, 1, 19200}, false},
    {"NegativeTransmissions", {1.0, -1, 1, 19200}, false},
    {"RateTooLow", {1.0, 1, 1, 7999}, false},
    {"RateTooHigh", {1.0, 1, 1, 192001}, false},
    {"TooShortForTheSignature", {0.00005, 0, 1, 19200}, false},
    {"AsManyAsFit", {1.0, (60 * 19200 - 64) / kDemoKeptSlot, 1, 19200}, true},
    {"OneTooMany", {1.0, (60 * 19200 - 64) / kDemoKeptSlot + 1, 1, 19200}, false},
    {"FiftyThousandInFifteenHours", {900.0, 50000, 1, 19200}, true},
    {"SixtyThousandInFifteenHours", {900.0, 60000, 1, 19200}, false},
    {"Over2GiB", {933.0, 40, 1, 19200}, true},
    {"JustUnder4GiB", {1864.0, 40, 1, 19200}, true},
    {"Over4GiB", {1865.0, 40, 1, 19200}, false},
    {"Over4GiBAtAHigherRate", {200.0, 40, 1, 192000}, false},
    {"Huge", {1e300, 40, 1, 19200}, false},
};

class DemoFit : public ::testing::TestWithParam<FitCase> {};

// For a refused case MakeDemo must fail too and leave no file, not even a partial one, at the path
// it was given.
TEST_P(DemoFit, RefusesWhatCannotBeLaidOutAndWritesNothingThen)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(DemoFits(c.options), c.fits);
    if (!c.fits) {
        const std::string path = TempPath("refused.wav");
        EXPECT_FALSE(MakeDemo(path, c.options));
        std::FILE* file = std::fopen(path.c_str(), "rb");
        EXPECT_EQ(file, nullptr);
        if (file != nullptr)
            std::fclose(file);
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoFit, ::testing::ValuesIn(kFitCases), CaseName());

TEST(Demo, TightestLayout_StillPlacesEveryTransmissionInOrderAndOverASecond)
{
    // The most kept transmissions that fit is the positions of one minute, less the 64, divided by
    // the size of a kept slot, with the remainder dropped.
    const int most = DemoMaxTransmissions(1.0, 19200);
    ASSERT_EQ(most, (60 * 19200 - 64) / kDemoKeptSlot);
    const Made made = MakeIt({1.0, most, 1, 19200});
    ASSERT_EQ(made.placed.size(), static_cast<std::size_t>(most));
    int64_t previousEnd = 0;
    for (const auto& t : made.placed) {
        // At the tightest packing no short one is laid down, and every kept one still lasts a
        // decoder second or more.
        EXPECT_FALSE(t.shortOne);
        EXPECT_GT(t.startPosition - 16, previousEnd);
        EXPECT_GE(t.termPosition - t.startPosition, 19200);
        previousEnd = t.termPosition;
    }
    // The last transmission ends within the minute's positions.
    EXPECT_LE(previousEnd, 60 * 19200 - 64);
}

struct KeptCase {
    const char* name;
    DemoOptions options;
};

// From roomy to packed as tightly as a kept transmission allows, at the receiver's rate and at others.
const KeptCase kKeptCases[] = {
    {"None", {0.5, 0, 3, 19200}},
    {"FewerThanFive", {0.5, 4, 3, 19200}},
    {"RoomyWithShortOnes", {2.0, 21, 5, 19200}},
    {"JustRoomForTheShortOnes", {1.0, 52, 7, 19200}},
    {"TooTightForShortOnes", {1.0, 53, 7, 19200}},
    {"AsManyAsFit", {1.0, (60 * 19200 - 64) / kDemoKeptSlot, 2, 19200}},
    {"AsManyAsFitAt8000", {2.0, (120 * 8000 - 64) / kDemoKeptSlot, 4, 8000}},
    {"AsManyAsFitAt48000", {0.5, (30 * 48000 - 64) / kDemoKeptSlot, 6, 48000}},
};

class DemoKept : public ::testing::TestWithParam<KeptCase> {};

// Makes the demo and loads it as the program does. The loader must keep every kept transmission
// and drop every short one, in all logs and in the shown ones.
TEST_P(DemoKept, LoadKeepsExactlyTheTransmissionsAskedFor)
{
    const DemoOptions& options = GetParam().options;
    ASSERT_TRUE(DemoFits(options));
    const std::string path = TempPath(std::string(GetParam().name) + ".wav");
    std::vector<DemoTransmission> placed;
    ASSERT_TRUE(MakeDemo(path, options, &placed));
    Console console;
    const LoadedRecording loaded = LoadQuietly(path, console, CLogLoader::Probe::MustExist);
    std::remove(path.c_str());
    ASSERT_TRUE(loaded.m_ok);
    EXPECT_EQ(loaded.m_allLogs.size(), static_cast<std::size_t>(options.transmissions));
    EXPECT_EQ(loaded.m_shownLogs.size(), static_cast<std::size_t>(options.transmissions));
    std::size_t shortOnes = 0;
    for (const DemoTransmission& t : placed)
        shortOnes += t.shortOne ? 1 : 0;
    // Every short one was laid down and pruned: none of them stands in for a kept one that did not fit.
    EXPECT_EQ(placed.size(), static_cast<std::size_t>(options.transmissions) + shortOnes);
    for (const LogItem& item : loaded.m_allLogs)
        EXPECT_GE(std::atof(item[LogAudioLength].c_str()), 1.0) << item[LogAudioLength];
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoKept, ::testing::ValuesIn(kKeptCases), CaseName());

// The channels heard in recordings of a plan, as the load gives them: (Frequency, Mode, Information) texts.
using Heard = std::set<std::tuple<std::string, std::string, std::string>>;

// Loads a recording and adds each log's frequency, mode and information text to heard and its
// level to levels. ASSERT_TRUE here returns only from this helper, so a failed load fails the test
// while the caller's loop goes on.
void HearLoaded(const std::string& path, Heard& heard, std::set<std::string>& levels)
{
    Console console;
    const LoadedRecording loaded = LoadQuietly(path, console, CLogLoader::Probe::MustExist);
    ASSERT_TRUE(loaded.m_ok);
    for (const LogItem& item : loaded.m_allLogs) {
        heard.emplace(item[LogFrequency], item[LogMode], item[LogInformation]);
        levels.insert(item[LogLevel]);
    }
}

struct ChannelCase {
    const char* name;
    int channels;
    std::size_t leastHeard; // over the three recordings (two channels of a plan may come out alike)
    std::size_t modes;      // of the transmissions laid down
};

// Three recordings of 120 kept transmissions each, of three seeds.
const ChannelCase kChannelCases[] = {
    {"One", 1, 1, 1},
    {"Five", 5, 5, 5},
    {"Eight", 8, 8, 8},
    {"ThreeHundred", 300, 150, 8},
};

class DemoChannels : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(DemoChannels, TransmissionsOfEverySeedComeFromOnePlan)
{
    const ChannelCase& c = GetParam();
    Heard heard;
    std::set<std::string> levels;
    std::set<int> modes;
    std::set<std::tuple<uint32_t, uint8_t, std::array<uint8_t, kTermInfoSize>>> placedChannels;
    for (const uint64_t seed : {1u, 2u, 3u}) {
        DemoOptions options{4.0, 120, seed, 19200};
        options.channels = c.channels;
        const std::string path = TempPath(std::string(c.name) + std::to_string(seed) + ".wav");
        std::vector<DemoTransmission> placed;
        ASSERT_TRUE(MakeDemo(path, options, &placed));
        for (const DemoTransmission& t : placed) {
            modes.insert(t.start.mode);
            if (!t.shortOne)
                placedChannels.emplace(t.start.freqHz, t.start.mode, t.term.info);
        }
        HearLoaded(path, heard, levels);
        std::remove(path.c_str());
    }
    // However the three seeds draw, no more distinct channels appear than the plan holds.
    EXPECT_LE(placedChannels.size(), static_cast<std::size_t>(c.channels));
    EXPECT_GE(placedChannels.size(), c.leastHeard);
    // The load tells the kept transmissions' channels apart by their texts exactly as they were laid down.
    EXPECT_EQ(heard.size(), placedChannels.size());
    EXPECT_EQ(modes.size(), c.modes);
    // The level is the transmission's own, not the channel's.
    EXPECT_GT(levels.size(), 20u);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoChannels, ::testing::ValuesIn(kChannelCases), CaseName());

// A plan's first channels are those of every larger plan: a recording of a small plan hears a part of a large one.
TEST(Demo, SmallerPlan_IsTheStartOfALargerOne)
{
    std::set<std::tuple<uint32_t, uint8_t, std::array<uint8_t, kTermInfoSize>>> small;
    std::set<std::tuple<uint32_t, uint8_t, std::array<uint8_t, kTermInfoSize>>> large;
    for (const int channels : {16, 64}) {
        DemoOptions options{4.0, 120, 5, 19200};
        options.channels = channels;
        // The 16-channel and 64-channel plans use the same seed, 5; a longer recording of the
        // 64-channel plan with seed 9 then adds more of its channels, so that each of the small
        // plan's channels is likely to have appeared in the large one.
        const Made made = MakeIt(options);
        for (const DemoTransmission& t : made.placed)
            (channels == 16 ? small : large).emplace(t.start.freqHz, t.start.mode, t.term.info);
    }
    DemoOptions options{30.0, 1500, 9, 19200};
    options.channels = 64;
    for (const DemoTransmission& t : MakeIt(options).placed)
        large.emplace(t.start.freqHz, t.start.mode, t.term.info);
    for (const auto& channel : small)
        EXPECT_EQ(large.count(channel), 1u);
}

// A given start moves the times and nothing else: recordings can follow one another.
TEST(Demo, Start_MovesTheTimesOnly)
{
    const DemoOptions drawn{1.0, 12, 4, 19200};
    DemoOptions given = drawn;
    given.start = 1748736000; // 2025/06/01 00:00:00
    const Made a = MakeIt(drawn, "drawn.wav");
    const Made b = MakeIt(given, "given.wav");
    ASSERT_EQ(a.placed.size(), b.placed.size());
    ASSERT_FALSE(b.placed.empty());
    // Equal sizes and equal transmissions show the given start alters nothing but the times.
    EXPECT_EQ(a.file.size(), b.file.size());
    for (std::size_t i = 0; i < a.placed.size(); ++i) {
        const DemoTransmission& x = a.placed[i];
        const DemoTransmission& y = b.placed[i];
        EXPECT_EQ(x.startPosition, y.startPosition);
        EXPECT_EQ(x.start.freqHz, y.start.freqHz);
        EXPECT_EQ(x.start.mode, y.start.mode);
        EXPECT_EQ(x.term.level, y.term.level);
        EXPECT_TRUE(x.term.info == y.term.info);
        // The minute (60 s at 19200 samples) from 00:00:00 on the first of June.
        EXPECT_EQ(y.start.year, 2025);
        EXPECT_EQ(y.start.month, 6);
        EXPECT_EQ(y.start.day, 1);
        // The seconds since the start's midnight must match the position divided by 19200 to
        // within one second, so the times run on from the given start in step with the positions.
        EXPECT_NEAR(y.start.hour * 3600 + y.start.minute * 60 + y.start.second, y.startPosition / 19200, 1);
    }
}

struct PlanFitCase {
    const char* name;
    int channels;
    int64_t start;
    bool fits;
};

// A channel count of 0 is accepted and so is a start of -1, which the other tests leave unset. The
// start pairs sit one second apart at each end of the accepted range, and -2 shows that only -1 is
// allowed below it.
const PlanFitCase kPlanFitCases[] = {
    {"EveryOneItsOwn", 0, -1, true},
    {"MostChannels", kDemoMaxChannels, -1, true},
    {"TooManyChannels", kDemoMaxChannels + 1, -1, false},
    {"NegativeChannels", -1, -1, false},
    {"StartIn2000", 0, 946684800, true},
    {"StartIn1999", 0, 946684799, false},
    {"StartBefore2200", 0, 7258118399, true},
    {"StartIn2200", 0, 7258118400, false},
    {"StartBelowMinusOne", 0, -2, false},
};

class DemoPlanFit : public ::testing::TestWithParam<PlanFitCase> {};

TEST_P(DemoPlanFit, RefusesPlansAndStartsOutOfRange)
{
    const PlanFitCase& c = GetParam();
    DemoOptions options{0.1, 2, 1, 19200};
    options.channels = c.channels;
    options.start = c.start;
    EXPECT_EQ(DemoFits(options), c.fits);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoPlanFit, ::testing::ValuesIn(kPlanFitCases), CaseName());

// TempPath("missing") is never made a directory, so the file cannot be created and MakeDemo must
// return false.
TEST(Demo, UnwritablePath_Fails)
{
    EXPECT_FALSE(MakeDemo(TempPath("missing") + "/demo.wav", {0.1, 2, 1, 19200}));
}

} // namespace
