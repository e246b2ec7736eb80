/*
 * Tests the record decoder, which turns a start record and a term record from the frame reader
 * into the eight text fields of a log item. SetStartLog fills Start, Frequency, Mode and Audio
 * Start from a sample position at 19200 samples per second. SetTermLog adds Length, End, Level and
 * the mode's Information text. CnvLogData pairs the two records by header and keeps a start
 * pending between calls. ValTime and ValText check date parts and callsign text, and the
 * local-time tests compare against the C library under whichever TZ is set.
 */
#include "decode/RecordDecoder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "decode/FrameReader.h"
#include "tests/decode/RecordBytes.h"
#include "tests/support/CaseName.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The extreme positions check that the position arithmetic neither wraps nor loses the sign.
constexpr int64_t kMaxPos = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinPos = std::numeric_limits<int64_t>::min();
constexpr uint32_t kFrequency = 145000000;

// A decoder whose console is collected in trace.
struct Traced {
    // Member order matters: trace is built before the console that points at it, and the console
    // before the decoder that writes to it.
    std::string trace;
    Console console{&trace};
    RecordDecoder decoder{console};
};

// ---- Start records -----------------------------------------------------------------------------------------------

struct AudioStartCase {
    const char* name;
    int64_t pos;
    const char* expected;
    int64_t days; // the whole days the text leaves out, kept beside it for playback
};

// At 19200 samples per second a day is 1658880000 samples. 71529600 samples are 3725.5 s, giving
// 01:02:05 and 50 hundredths. 1728000000 samples are 90000 s, one dropped day plus 01:00:00. A
// negative position makes every part negative: -70300800 samples are -3661.5 s, printed
// -1:-1:-1:-50.
const AudioStartCase kAudioStartCases[] = {
    {"Zero", 0, "00:00:00:00", 0},
    {"FirstSample", 1, "00:00:00:00", 0},
    // 93696 samples are 4.88 s as a double, whose hundredths truncate to 87.
    {"HundredthsTruncated", 93696, "00:00:04:87", 0},
    // Multiplying gives 0.29000000000000004; dividing by 19200 would give 0.28999999999999998.
    {"MultipliedNotDivided", 5568, "00:00:00:29", 0},
    {"HoursMinutesSeconds", 71529600, "01:02:05:50", 0},
    {"LastSampleOfDay", 1658879999, "23:59:59:99", 0},
    {"FirstSampleOfSecondDay", 1658880000, "00:00:00:00", 1},
    {"WholeDaysDropped", 1728000000, "01:00:00:00", 1},
    // Past 2^31 seconds a 32-bit truncation no longer exists; the hundredths still come from the fraction.
    {"Beyond32BitSeconds", 41231686051200, "03:14:08:50", 24855},
    {"LargestPosition", kMaxPos, "23:07:32:93", 5559999539},
    {"SmallestPosition", kMinPos, "-23:-7:-32:-93", -5559999539},
    {"NegativePosition", -70300800, "-1:-1:-1:-50", 0},
};

class AudioStartTest : public testing::TestWithParam<AudioStartCase> {};

TEST_P(AudioStartTest, SetStartLog_Position_GivesAudioStartText)
{
    Traced t;
    LogItem item;
    // Mode 1 and the default date keep every part but the position valid.
    const auto frame = InBuffer(StartFrame(kFrequency, 1));
    EXPECT_TRUE(t.decoder.SetStartLog(item, frame.data(), GetParam().pos));
    EXPECT_EQ(item[LogAudioStart], GetParam().expected);
    // AudioDays keeps the whole days the text drops; ClipStartSeconds adds them back.
    EXPECT_EQ(item.AudioDays(), GetParam().days);
    EXPECT_EQ(t.trace, "");
}

INSTANTIATE_TEST_SUITE_P(RecordDecoder, AudioStartTest, testing::ValuesIn(kAudioStartCases), CaseName());

struct FrequencyCase {
    const char* name;
    uint32_t hz;
    const char* text; // nullptr: refused
};

// Frequencies from 100000 to 3000000000 Hz are accepted and printed as MHz with six decimals in 11
// characters, so 145012345 Hz gives " 145.012345".
const FrequencyCase kFrequencyCases[] = {
    {"Lowest", 100000, "   0.100000"},        {"Highest", 3000000000u, "3000.000000"},
    {"WholeHertz", 145012345, " 145.012345"}, {"BelowLowest", 99999, nullptr},
    {"AboveHighest", 3000000001u, nullptr},   {"Zero", 0, nullptr},
    {"AllBitsSet", 0xFFFFFFFFu, nullptr},
};

class FrequencyTest : public testing::TestWithParam<FrequencyCase> {};

TEST_P(FrequencyTest, SetStartLog_Frequency_FormatsOrRefuses)
{
    const FrequencyCase& c = GetParam();
    Traced t;
    LogItem item;
    const auto frame = InBuffer(StartFrame(c.hz, 1));
    // Position 19200 is one second, which gives the 00:00:01:00 checked below.
    const bool accepted = t.decoder.SetStartLog(item, frame.data(), 19200);
    EXPECT_EQ(accepted, c.text != nullptr);
    EXPECT_EQ(item[LogFrequency], c.text != nullptr ? c.text : "");
    // A refused frequency leaves the field empty and prints exactly one message.
    EXPECT_EQ(t.trace, c.text != nullptr ? "" : "SetStartLog: freq error\n");
    // Audio Start is written before anything is checked.
    EXPECT_EQ(item[LogAudioStart], "00:00:01:00");
}

INSTANTIATE_TEST_SUITE_P(RecordDecoder, FrequencyTest, testing::ValuesIn(kFrequencyCases), CaseName());

TEST(RecordDecoder, SetStartLog_ModeNumber_AcceptsOneToEightSilently)
{
    // Mode numbers outside 1 to 8 are refused with no message and leave Mode empty; this includes
    // 9, which has a name in ModeTable.
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 255}) {
        Traced t;
        LogItem item;
        const auto frame = InBuffer(StartFrame(kFrequency, mode));
        const bool expected = mode >= 1 && mode <= 8;
        EXPECT_EQ(t.decoder.SetStartLog(item, frame.data(), 1), expected) << mode;
        EXPECT_EQ(item[LogMode], expected ? ModeTable[mode] : "") << mode;
        EXPECT_EQ(t.trace, "") << mode;
    }
}

struct ValTimeCase {
    const char* name;
    int month, day, hour, minute, second;
    const char* trace; // empty: accepted
};

// Each part is checked against a fixed range, not the month's length, so February 31 passes. The
// checks run month, day, hour, minute, second and stop at the first failure, printing its name and
// value.
const ValTimeCase kValTimeCases[] = {
    {"Lowest", 1, 1, 0, 0, 0, ""},
    {"Highest", 12, 31, 23, 59, 59, ""},
    {"DayBeyondMonthLength", 2, 31, 10, 0, 0, ""},
    {"MonthZero", 0, 1, 0, 0, 0, "ValTime:month[0]\n"},
    {"Month13", 13, 1, 0, 0, 0, "ValTime:month[13]\n"},
    {"DayZero", 5, 0, 0, 0, 0, "ValTime:day[0]\n"},
    {"Day32", 5, 32, 0, 0, 0, "ValTime:day[32]\n"},
    {"Hour24", 5, 1, 24, 0, 0, "ValTime:hour[24]\n"},
    {"HourNegative", 5, 1, -1, 0, 0, "ValTime:hour[-1]\n"},
    {"Minute60", 5, 1, 0, 60, 0, "ValTime:min[60]\n"},
    {"Second60", 5, 1, 0, 0, 60, "ValTime:sec[60]\n"},
    {"FirstFailureOnly", 13, 40, 99, 99, 99, "ValTime:month[13]\n"},
    {"DayBeforeSecond", 1, 99, 0, 0, 99, "ValTime:day[99]\n"},
};

class ValTimeTest : public testing::TestWithParam<ValTimeCase> {};

TEST_P(ValTimeTest, ValTime_Values_NamesFirstRefused)
{
    const ValTimeCase& c = GetParam();
    Traced t;
    // An empty expected trace means ValTime should accept.
    EXPECT_EQ(t.decoder.ValTime(c.month, c.day, c.hour, c.minute, c.second), *c.trace == '\0');
    EXPECT_EQ(t.trace, c.trace);
}

INSTANTIATE_TEST_SUITE_P(RecordDecoder, ValTimeTest, testing::ValuesIn(kValTimeCases), CaseName());

struct ValTextCase {
    const char* name;
    std::string text;
    bool accepted;
    std::string trace;
};

// Letters of either case, digits, '/', '-' and blank are accepted. The first other byte below 0x80
// is printed with its index, the character and its hex value. A byte of 0x80 or above refuses with
// no message, even when a printable bad byte comes after it.
const ValTextCase kValTextCases[] = {
    {"LettersDigitsSlashDashBlank", "CQ/de-JA1ABC 09az", true, ""},
    {"Empty", "", true, ""},
    {"Dot", "CQCQC.", false, "ValText:5 [.] 0x2e\n"},
    {"ZeroByte", std::string("AB\0D", 4), false, std::string("ValText:2 [\0] 0x00\n", 19)},
    {"Delete", "\x7f", false, "ValText:0 [\x7f] 0x7f\n"},
    {"Underscore", "A_B", false, "ValText:1 [_] 0x5f\n"},
    {"HighByteSilent", "AB\xc0", false, ""},
    {"HighByteBeforeDot", "\x80.", false, ""},
    {"DotBeforeHighByte", ".\x80", false, "ValText:0 [.] 0x2e\n"},
};

class ValTextTest : public testing::TestWithParam<ValTextCase> {};

TEST_P(ValTextTest, ValText_Bytes_AcceptsOnlyCallsignCharacters)
{
    const ValTextCase& c = GetParam();
    Traced t;
    // The data pointer and size are passed, so the embedded zero byte is checked rather than
    // ending the text.
    EXPECT_EQ(t.decoder.ValText(c.text.data(), static_cast<int>(c.text.size())), c.accepted);
    EXPECT_EQ(t.trace, c.trace);
}

INSTANTIATE_TEST_SUITE_P(RecordDecoder, ValTextTest, testing::ValuesIn(kValTextCases), CaseName());

// ---- Local time (these also run under time zones with daylight saving) -------------------------------------------

std::string StartText(StartRecord date, std::string* trace = nullptr)
{
    // Decodes one start frame of the given date at position 1 and gives its Start text, or
    // "refused".
    Traced t;
    LogItem item;
    const auto frame = InBuffer(StartFrame(kFrequency, 1, date));
    const bool accepted = t.decoder.SetStartLog(item, frame.data(), 1);
    if (trace != nullptr)
        *trace = t.trace;
    return accepted ? item[LogStart] : "refused";
}

struct StartTextCase {
    const char* name;
    StartRecord date;
    const char* expected;
};

// Start is local time built from the calendar fields, so an out-of-range day carries into the next
// month. February 31 in leap year 2024 is two days past February 29, giving March 2.
const StartTextCase kStartTextCases[] = {
    {"Ordinary", Dated(2024, 5, 1, 12, 34, 56), "2024/05/01 12:34:56"},
    {"Summer", Dated(2024, 7, 1, 12, 0, 0), "2024/07/01 12:00:00"},
    {"Winter", Dated(2024, 1, 15, 8, 0, 0), "2024/01/15 08:00:00"},
    {"FirstYear", Dated(2000, 1, 1, 0, 0, 0), "2000/01/01 00:00:00"},
    {"LastYear", Dated(2255, 12, 31, 23, 59, 59), "2255/12/31 23:59:59"},
    {"Feb31LeapYearCarries", Dated(2024, 2, 31, 10, 0, 0), "2024/03/02 10:00:00"},
    {"Feb29CommonYearCarries", Dated(2023, 2, 29, 10, 0, 0), "2023/03/01 10:00:00"},
    {"Apr31Carries", Dated(2024, 4, 31, 23, 59, 59), "2024/05/01 23:59:59"},
    {"Dec31Stays", Dated(2024, 12, 31, 6, 7, 8), "2024/12/31 06:07:08"},
};

class LocalStartTextTest : public testing::TestWithParam<StartTextCase> {};

TEST_P(LocalStartTextTest, SetStartLog_Date_GivesLocalStartText)
{
    std::string trace;
    EXPECT_EQ(StartText(GetParam().date, &trace), GetParam().expected);
    EXPECT_EQ(trace, "");
}

INSTANTIATE_TEST_SUITE_P(LocalTime, LocalStartTextTest, testing::ValuesIn(kStartTextCases), CaseName());

// End is Start plus the whole seconds of the length counted on the clock, so it follows a daylight saving change.
struct DstEndCase {
    const char* name;
    StartRecord date;
    int seconds;
    const char* utc;
    const char* berlin;
    const char* newYork;
};

// In Berlin, 01:59:30 plus 60 s falls in the skipped spring hour and reads 03:00:30. 01:30 plus
// 7200 s reads 02:30 because an autumn hour repeats.
const DstEndCase kDstEndCases[] = {
    {"BerlinSpringForward", Dated(2024, 3, 31, 1, 59, 30), 60, "2024/03/31 02:00:30", "2024/03/31 03:00:30",
     "2024/03/31 02:00:30"},
    {"NewYorkSpringForward", Dated(2024, 3, 10, 1, 59, 30), 60, "2024/03/10 02:00:30", "2024/03/10 02:00:30",
     "2024/03/10 03:00:30"},
    {"BerlinFallBack", Dated(2024, 10, 27, 1, 30, 0), 7200, "2024/10/27 03:30:00", "2024/10/27 02:30:00",
     "2024/10/27 03:30:00"},
};

class LocalDstEndTest : public testing::TestWithParam<DstEndCase> {};

TEST_P(LocalDstEndTest, SetTermLog_AcrossDaylightSaving_EndFollowsTheClock)
{
    const DstEndCase& c = GetParam();
    // Expectations exist only for UTC, Berlin and New York; any other TZ skips the test.
    const char* zone = std::getenv("TZ");
    const std::string tz = zone != nullptr ? zone : "";
    const char* expected = nullptr;
    if (tz == "UTC")
        expected = c.utc;
    else if (tz == "Europe/Berlin")
        expected = c.berlin;
    else if (tz == "America/New_York")
        expected = c.newYork;
    if (expected == nullptr)
        GTEST_SKIP() << "no expectation for TZ=" << tz;
    Traced t;
    LogItem item;
    const auto start = InBuffer(StartFrame(kFrequency, 1, c.date));
    const auto term = InBuffer(TermFrame(0));
    // Half a second more, so the whole seconds do not hang on the last bit of the product.
    ASSERT_TRUE(t.decoder.SetTermLog(item, start.data(), term.data(), 0, int64_t{c.seconds} * 19200 + 9600));
    EXPECT_EQ(item[LogEnd], expected);
}

INSTANTIATE_TEST_SUITE_P(LocalTime, LocalDstEndTest, testing::ValuesIn(kDstEndCases), CaseName());

// Recordings may be decoded on several threads, each with its own decoder: no shared time buffer may leak between
// them.
TEST(LocalTime, CnvLogData_ParallelDecoders_GiveTheSameItemsAsOne)
{
    constexpr int kItems = 200;
    // Each run decodes 200 start-and-term pairs derived from the salt, so a thread and a
    // sequential run with the same salt must give the same items. Each term is placed n whole days
    // after its start, so End and AudioDays vary too.
    auto decodeAll = [](int salt, std::vector<LogItem>& items) {
        Console quiet;
        RecordDecoder decoder(quiet);
        LogItem item;
        for (int i = 0; i < kItems; ++i) {
            const int n = (i * 7 + salt * 13) % 365;
            const StartRecord date = Dated(2020 + n % 5, 1 + n % 12, 1 + n % 28, n % 24, n % 60, (n * 3) % 60);
            const auto start = InBuffer(StartFrame(kFrequency + static_cast<uint32_t>(n), 1 + n % 8, date));
            const auto term = InBuffer(TermFrame(n % 256));
            decoder.CnvLogData(start.data(), int64_t{n} * 1000, item);
            if (decoder.CnvLogData(term.data(), int64_t{n} * 1000 + int64_t{n} * 86400 * 19200, item))
                items.push_back(item);
        }
    };

    constexpr int kThreads = 4;
    std::vector<std::vector<LogItem>> expected(kThreads), got(kThreads);
    // The expected items come from running every salt one after another on this thread first.
    for (int s = 0; s < kThreads; ++s)
        decodeAll(s, expected[s]);
    std::vector<std::thread> threads;
    for (int s = 0; s < kThreads; ++s)
        threads.emplace_back(decodeAll, s, std::ref(got[s]));
    for (std::thread& th : threads)
        th.join();
    for (int s = 0; s < kThreads; ++s) {
        ASSERT_EQ(expected[s].size(), static_cast<size_t>(kItems));
        EXPECT_EQ(got[s], expected[s]) << "thread " << s;
    }
}

// The decoder writes its texts digit by digit; over a sweep of values they must be the C library's formats byte for
// byte. A term handed a start record other than the last one decoded gets the End of its own date.
TEST(LocalTime, StartAndTerm_SweptValues_GiveTheCLibrarysTexts)
{
    uint64_t state = 27;
    // A 64-bit linear congruential generator with a fixed start state, so the sweep repeats the
    // same 3000 cases; next(below) takes bits from 24 up and gives 0 to below - 1.
    const auto next = [&](uint64_t below) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<int64_t>((state >> 24) % below);
    };
    const auto localText = [](std::tm tm, int64_t plus) {
        // tm_isdst of -1 lets mktime decide daylight saving. plus is added to the time_t before
        // converting back, so the End text counts real seconds, not clock fields.
        tm.tm_isdst = -1;
        const std::time_t when = std::mktime(&tm) + plus;
        const std::tm* local = std::localtime(&when);
        char text[64];
        return local != nullptr ? std::string(text, std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", local))
                                : std::string();
    };
    for (int i = 0; i < 3000; ++i) {
        StartRecord dates[2];
        std::tm tms[2];
        for (int d = 0; d < 2; ++d) {
            // Days run 1 to 31 in every month, so invalid dates are swept too and both sides must
            // carry them over alike; years run 2000 to 2255.
            dates[d] = Dated(static_cast<int>(2000 + next(256)), static_cast<int>(1 + next(12)),
                             static_cast<int>(1 + next(31)), static_cast<int>(next(24)), static_cast<int>(next(60)),
                             static_cast<int>(next(60)));
            tms[d] = std::tm{};
            tms[d].tm_year = dates[d].year - 1900;
            tms[d].tm_mon = dates[d].month - 1;
            tms[d].tm_mday = dates[d].day;
            tms[d].tm_hour = dates[d].hour;
            tms[d].tm_min = dates[d].minute;
            tms[d].tm_sec = dates[d].second;
        }
        // The frequency spans exactly the accepted range, 100000 to 3000000000 Hz.
        const auto hz = static_cast<uint32_t>(100000 + next(2999900001));
        // Start positions stay within a day, so Audio Start hours stay below 24 with no whole
        // days, and terms follow within two hours.
        const int64_t startPos = next(19200 * 86400);
        const int64_t termPos = startPos + next(19200 * 7200);
        const auto level = static_cast<int>(next(256));
        const auto termDate = static_cast<int>(next(2)); // 1: the term is handed the other start record
        Traced t;
        LogItem item;
        const auto start = InBuffer(StartFrame(hz, 1, dates[0]));
        const auto termStart = InBuffer(StartFrame(hz, 1, dates[termDate]));
        const auto term = InBuffer(TermFrame(level));
        ASSERT_TRUE(t.decoder.SetStartLog(item, start.data(), startPos));
        ASSERT_TRUE(t.decoder.SetTermLog(item, termStart.data(), term.data(), startPos, termPos));

        // The expected texts multiply by kSecondsPerSample, so they use the same double the
        // decoder gets.
        const double at = static_cast<double>(startPos) * kSecondsPerSample;
        const auto whole = static_cast<int64_t>(at);
        const double length = static_cast<double>(termPos - startPos) * kSecondsPerSample;
        char text[64];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", static_cast<int>(whole / 3600),
                      static_cast<int>(whole / 60 % 60), static_cast<int>(whole % 60),
                      static_cast<int>((at - std::trunc(at)) * 100.0));
        EXPECT_EQ(item[LogAudioStart], text) << startPos;
        std::snprintf(text, sizeof text, "%11.6lf", hz / 1000000.0);
        EXPECT_EQ(item[LogFrequency], text) << hz;
        std::snprintf(text, sizeof text, "%7.3lf", length);
        EXPECT_EQ(item[LogAudioLength], text) << startPos << " " << termPos;
        // Level is the negated byte in four characters, so 0 gives 0000 and 5 gives -005.
        std::snprintf(text, sizeof text, "%04d", -level);
        EXPECT_EQ(item[LogLevel], text);
        EXPECT_EQ(item[LogStart], localText(tms[0], 0));
        // End adds the whole seconds of the length, truncated toward zero, to the date of the
        // start record handed to SetTermLog.
        EXPECT_EQ(item[LogEnd], localText(tms[termDate], static_cast<int64_t>(length))) << termDate;
    }
}

// ---- Term records ------------------------------------------------------------------------------------------------

struct LengthCase {
    const char* name;
    int64_t startPos;
    int64_t termPos;
    const char* length;
    const char* end; // nullptr: not checked
};

// Start is 2024/05/01 12:34:56.
const LengthCase kLengthCases[] = {
    {"Zero", 100, 100, "  0.000", "2024/05/01 12:34:56"},
    {"OneSampleShortOfASecond", 0, 19199, "  1.000", "2024/05/01 12:34:56"},
    {"OneSampleShortOfAMinute", 0, 1151999, " 60.000", "2024/05/01 12:35:55"},
    {"HalfASecondMore", 0, 1161600, " 60.500", "2024/05/01 12:35:56"},
    {"HundredDays", 0, 165888000000, "8640000.000", "2024/08/09 12:34:56"},
    {"OneSecondBack", 19200, 0, " -1.000", "2024/05/01 12:34:55"},
    {"LessThanASecondBackTruncatesToZero", 1, 0, " -0.000", "2024/05/01 12:34:56"},
    {"WholeRangeForward", kMinPos, kMaxPos, "960767920505705.875", nullptr},
    {"WholeRangeBack", kMaxPos, kMinPos, "-960767920505705.875", nullptr},
    {"AtTheTop", kMaxPos, kMaxPos, "  0.000", "2024/05/01 12:34:56"},
    {"AtTheBottom", kMinPos, kMinPos + 19200, "  1.000", "2024/05/01 12:34:57"},
};

// Length is the sample difference over 19200, rounded by %7.3lf, while End adds only whole
// seconds. 19199 samples are 0.99995 s, printed 1.000 with End on the same second; 1151999 samples
// add 59 s. 165888000000 samples are 8640000 s, a hundred days, from May 1 to August 9.
class LengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(LengthTest, SetTermLog_Positions_GiveLengthAndEnd)
{
    const LengthCase& c = GetParam();
    Traced t;
    LogItem item;
    const auto start = InBuffer(StartFrame(kFrequency, 4));
    const auto term = InBuffer(TermFrame(0));
    EXPECT_TRUE(t.decoder.SetTermLog(item, start.data(), term.data(), c.startPos, c.termPos));
    // In the whole-range cases the expected length is about 2^64 / 19200 seconds with the sign of
    // the direction, so the difference is taken without wrapping.
    EXPECT_EQ(item[LogAudioLength], c.length);
    if (c.end != nullptr) {
        EXPECT_EQ(item[LogEnd], c.end);
    } else {
#ifndef _WIN32
        // Windows' C runtime has no local time past the year 3000, so there the end of such a span stays empty.
        EXPECT_FALSE(item[LogEnd].empty());
#endif
    }
    EXPECT_EQ(t.trace, "");
}

INSTANTIATE_TEST_SUITE_P(RecordDecoder, LengthTest, testing::ValuesIn(kLengthCases), CaseName());

TEST(RecordDecoder, SetTermLog_LevelByte_GivesNegatedFourCharacters)
{
    // Level 0 prints as 0000 because zero has no minus sign.
    const std::pair<int, const char*> cases[] = {{0, "0000"}, {5, "-005"}, {56, "-056"}, {200, "-200"}, {255, "-255"}};
    for (const auto& [level, text] : cases) {
        Traced t;
        LogItem item;
        const auto start = InBuffer(StartFrame(kFrequency, 6));
        const auto term = InBuffer(TermFrame(level));
        EXPECT_TRUE(t.decoder.SetTermLog(item, start.data(), term.data(), 0, 19200));
        EXPECT_EQ(item[LogLevel], text) << level;
    }
}

struct InformationCase {
    const char* name;
    int mode;
    std::array<uint8_t, kTermInfoSize> info;
    bool accepted;
    std::string information;
    std::string trace;
};

// A 37-character text of accepted characters comes out whole. A refused D-STAR text leaves
// Information empty while SetTermLog still returns true; a shorter text is refused at its first
// zero byte.
const char kDStarText[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ/- 01234567"; // 37 characters

// Analog sub-modes 0 to 6 give WFM, NFM, AM, SAM, LSB, USB and CW, 7 and 8 give NFM, and 9 refuses
// the record. DCS prints in octal: 19 is 023 and 0xFFFF is 177777. A flag byte other than 1 shows
// neither CTCSS nor DCS.
const InformationCase kInformationCases[] = {
    {"AnalogCtcssAndDcs", 1, AnalogInfo(1, "88.5", 19), true, "NFM CTCSS:88.5 DCS:023", ""},
    {"AnalogPlain", 1, AnalogInfo(0), true, "WFM", ""},
    {"AnalogSubMode7", 1, AnalogInfo(7), true, "NFM", ""},
    {"AnalogLastSubMode", 1, AnalogInfo(8), true, "NFM", ""},
    {"AnalogLsb", 1, AnalogInfo(4), true, "LSB", ""},
    {"AnalogUsb", 1, AnalogInfo(5), true, "USB", ""},
    {"AnalogCw", 1, AnalogInfo(6), true, "CW", ""},
    {"AnalogFlagsOtherThanOneIgnored", 1, TermInfo().Set(4, {2}).Set(5, {2}).Text(6, "88.5").Set(12, {3}).bytes, true,
     "AM", ""},
    {"AnalogEmptyCtcss", 1, TermInfo().Set(4, {3}).Set(5, {1}).bytes, true, "SAM CTCSS:", ""},
    {"AnalogLargestDcs", 1, AnalogInfo(0, {}, 0xFFFF), true, "WFM DCS:177777", ""},
    {"AnalogSubModeAbove8Refused", 1, AnalogInfo(9, "88.5"), false, "", "Analog mode error\n"},
    {"P25Nac", 2, P25Info(0x293), true, "NAC:0x293 ", ""},
    {"P25SmallNacPadded", 2, P25Info(0x1), true, "NAC:0x001 ", ""},
    {"P25WideNac", 2, P25Info(0xABCD), true, "NAC:0xabcd ", ""},
    {"P25NoNac", 2, P25Info(0), true, "", ""},
    {"DStarText", 3, DStarInfo(kDStarText), true, kDStarText, ""},
    {"DStarDotRefused", 3, DStarInfo("CQCQC.QCQ"), true, "", "ValText:5 [.] 0x2e\n"},
    {"DStarHighByteSilent", 3, TermInfo().Text(4, kDStarText).Set(14, {0xC0}).bytes, true, "", ""},
    {"DStarShortTextEndsInZero", 3, TermInfo().Text(4, "JA1ABC").bytes, true, "",
     std::string("ValText:6 [\0] 0x00\n", 19)},
    {"Ej47Nothing", 4, P25Info(0x293), true, "", ""},
    {"NxdnAllInDisplayOrder", 5, NxdnInfo(5, 7, 12345, 9), true, "WC:005 HIWA:12345 RAN:007 UC:009 ", ""},
    {"NxdnWc228Hidden", 5, NxdnInfo(228, 0, 0, 0), true, "", ""},
    {"NxdnRanOnly", 5, NxdnInfo(0, 7, 0, 0), true, "RAN:007 ", ""},
    {"NxdnLargestUc", 5, NxdnInfo(229, 0, 0, 65535), true, "WC:229 UC:65535 ", ""},
    {"DpmrNothing", 6, YaesuInfo(true), true, "", ""},
    {"YaesuVw", 7, YaesuInfo(true), true, "MODE:VW ", ""},
    {"YaesuDn", 7, YaesuInfo(false), true, "MODE:DN ", ""},
    {"YaesuOtherIsDn", 7, TermInfo().Set(4, {2}).bytes, true, "MODE:DN ", ""},
    {"DmrZero", 8, DmrInfo(0), true, "CC:00 ", ""},
    {"DmrWide", 8, DmrInfo(300), true, "CC:300 ", ""},
    {"TetraNothing", 9, DmrInfo(300), true, "", ""},
};

// P25 NAC prints as lowercase hex of at least three digits, and 0 omits it. NXDN prints WC, HIWA,
// RAN, UC in that order, omitting zeros and WC 228. Yaesu shows VW for one value and DN for any
// other. DMR CC has at least two digits. EJ-47, dPMR and TETRA add nothing.
class InformationTest : public testing::TestWithParam<InformationCase> {};

TEST_P(InformationTest, SetTermLog_Mode_GivesInformationText)
{
    const InformationCase& c = GetParam();
    Traced t;
    LogItem item;
    const auto start = InBuffer(StartFrame(kFrequency, c.mode));
    const auto term = InBuffer(TermFrame(56, c.info));
    // The start's mode decides how the term's information area is read; 5 s between the positions
    // gives the Length and End checked below.
    EXPECT_EQ(t.decoder.SetTermLog(item, start.data(), term.data(), 0, 5 * 19200), c.accepted);
    EXPECT_EQ(item[LogInformation], c.information);
    EXPECT_EQ(t.trace, c.trace);
    // Length, End and Level come first and stay written when the sub-mode is refused.
    EXPECT_EQ(item[LogAudioLength], "  5.000");
    EXPECT_EQ(item[LogEnd], "2024/05/01 12:35:01");
    EXPECT_EQ(item[LogLevel], "-056");
}

INSTANTIATE_TEST_SUITE_P(RecordDecoder, InformationTest, testing::ValuesIn(kInformationCases), CaseName());

TEST(RecordDecoder, SetTermLog_UnendedCtcss_StopsAtTheRecordsEnd)
{
    Traced t;
    LogItem item;
    const auto start = InBuffer(StartFrame(kFrequency, 1));
    uint8_t term[kFrameBufferSize] = {'D', 'D', 39, 0, 1, 1};
    std::memset(term + 6, '7', sizeof term - 6);
    term[42] = 'X';
    term[43] = 'Y';
    EXPECT_TRUE(t.decoder.SetTermLog(item, start.data(), term, 0, 0));
    // The CTCSS text runs from offset 6 through offset 43: 36 '7's, then the "XY" at offsets 42
    // and 43. The '7's after offset 43 stay out.
    EXPECT_EQ(item[LogInformation], "NFM CTCSS:" + std::string(36, '7') + "XY");
}

// ---- Pairing -----------------------------------------------------------------------------------------------------

// S start, T term, F start with a bad frequency, M start with mode 9, D start on day 32, A term with analog sub-mode
// 9, X a frame with another header.
Bytes FrameOf(char kind)
{
    switch (kind) {
    case 'S':
        return StartFrame(kFrequency, 1);
    case 'T':
        return TermFrame(56, AnalogInfo(1));
    case 'F':
        return StartFrame(99999, 1);
    case 'M':
        return StartFrame(kFrequency, 9);
    case 'D':
        return StartFrame(kFrequency, 1, Dated(2024, 5, 32, 0, 0, 0));
    case 'A':
        return TermFrame(56, AnalogInfo(9));
    default:
        return EncodeFrame('A', {1, 2, 3});
    }
}

struct PairingCase {
    const char* name;
    const char* frames;
    const char* results; // '1' where CnvLogData finished an item
    int pairing;
    const char* trace;
};

// A start leaves pairing state 1 until a term finishes the item. A second start, or any other
// frame while a start waits, prints "no term" and drops the pending start, so the next term gets
// "start header error". A refused start or term prints its own message and then CnvLogData's, and
// a following pair still decodes.
const PairingCase kPairingCases[] = {
    {"StartTerm_Finishes", "ST", "01", 0, ""},
    {"Start_Pending", "S", "0", 1, ""},
    {"TwoPairs_FinishTwice", "STST", "0101", 0, ""},
    {"TermAlone_StartHeaderError", "T", "0", 0, "CnvLogData: start header error\n"},
    {"SecondTerm_StartHeaderError", "STT", "010", 0, "CnvLogData: start header error\n"},
    {"StartStartTerm_NoItem", "SST", "000", 0, "CnvLogData: no term\nCnvLogData: start header error\n"},
    {"UnknownHeader", "X", "0", 0, "CnvLogData: unknown header\n"},
    {"UnknownAfterStart_NoTerm", "SXT", "000", 0, "CnvLogData: no term\nCnvLogData: start header error\n"},
    {"BadFrequency", "F", "0", 0, "SetStartLog: freq error\nCnvLogData: header format error\n"},
    {"ModeNine", "M", "0", 0, "CnvLogData: header format error\n"},
    {"BadDay", "D", "0", 0, "ValTime:day[32]\nSetStartLog: date error\nCnvLogData: header format error\n"},
    {"BadStartThenPair", "FST", "001", 0, "SetStartLog: freq error\nCnvLogData: header format error\n"},
    {"BadAnalogTerm", "SA", "00", 0, "Analog mode error\nCnvLogData: term fromat error\n"},
    {"BadAnalogTermThenPair", "SAST", "0001", 0, "Analog mode error\nCnvLogData: term fromat error\n"},
};

class PairingTest : public testing::TestWithParam<PairingCase> {};

TEST_P(PairingTest, CnvLogData_Frames_PairStartWithTerm)
{
    const PairingCase& c = GetParam();
    Traced t;
    LogItem item;
    std::string results;
    int64_t pos = 0;
    for (const char* k = c.frames; *k != '\0'; ++k) {
        const auto frame = InBuffer(FrameOf(*k));
        // Each frame is one second later than the last: 19200, 38400 and so on.
        pos += 19200;
        results += t.decoder.CnvLogData(frame.data(), pos, item) ? '1' : '0';
    }
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(t.decoder.GetPairingState(), c.pairing);
    EXPECT_EQ(t.trace, c.trace);
    // Whatever the frames do, the item keeps eight fields.
    EXPECT_EQ(item.size(), static_cast<size_t>(kLogFieldCount));
}

INSTANTIATE_TEST_SUITE_P(RecordDecoder, PairingTest, testing::ValuesIn(kPairingCases), CaseName());

TEST(RecordDecoder, CnvLogData_StartAndTerm_FillEveryField)
{
    Traced t;
    LogItem item;
    for (size_t i = 0; i < item.size(); ++i)
        item[i] = "left over";
    const auto start = InBuffer(StartFrame(433920000, 8, Dated(2024, 12, 31, 23, 59, 58)));
    EXPECT_FALSE(t.decoder.CnvLogData(start.data(), 19200, item));
    // The scratch item is emptied for a new start; what the start record does not give stays empty.
    EXPECT_EQ(item[LogEnd], "");
    EXPECT_EQ(item[LogLevel], "");
    EXPECT_EQ(item[LogInformation], "");
    EXPECT_EQ(item[LogAudioLength], "");

    const auto term = InBuffer(TermFrame(73, DmrInfo(7)));
    // The term is 115199 samples after the start: 5.99995 s prints as 6.000, while End adds 5
    // whole seconds and crosses into 2025.
    ASSERT_TRUE(t.decoder.CnvLogData(term.data(), 19200 + 96000 + 19199, item));
    LogItem expected;
    expected[LogStart] = "2024/12/31 23:59:58";
    expected[LogEnd] = "2025/01/01 00:00:03"; // whole seconds of 5.99995
    expected[LogFrequency] = " 433.920000";
    expected[LogLevel] = "-073";
    expected[LogMode] = "DMR";
    expected[LogInformation] = "CC:07 ";
    expected[LogAudioStart] = "00:00:01:00";
    expected[LogAudioLength] = "  6.000";
    EXPECT_EQ(item, expected);
    EXPECT_EQ(t.trace, "");
}

TEST(RecordDecoder, CnvLogData_ItemOfWrongSize_GetsEightFields)
{
    // Sizes 0, 3 and 9 are all resized to eight fields, with a message, before the frame is
    // handled; the lone term is then refused as usual.
    for (size_t size : {0u, 3u, 9u}) {
        Traced t;
        LogItem item;
        item.resize(size);
        const auto term = InBuffer(FrameOf('T'));
        EXPECT_FALSE(t.decoder.CnvLogData(term.data(), 1, item));
        EXPECT_EQ(item.size(), static_cast<size_t>(kLogFieldCount)) << size;
        EXPECT_EQ(t.trace, "CnvLogData:logitem resize!\nCnvLogData: start header error\n") << size;
    }
}

TEST(RecordDecoder, CnvLogData_AfterReset_ForgetsPendingStart)
{
    Traced t;
    LogItem item;
    const auto start = InBuffer(FrameOf('S'));
    const auto term = InBuffer(FrameOf('T'));
    t.decoder.CnvLogData(start.data(), 1, item);
    ASSERT_EQ(t.decoder.GetPairingState(), 1);
    // Reset drops the pending start, so the term that follows has nothing to pair with.
    t.decoder.Reset();
    EXPECT_EQ(t.decoder.GetPairingState(), 0);
    EXPECT_FALSE(t.decoder.CnvLogData(term.data(), 2, item));
    EXPECT_EQ(t.trace, "CnvLogData: start header error\n");
}

TEST(RecordDecoder, CnvLogData_ProcessDecoder_WritesToProcessConsole)
{
    std::string trace;
    // The free CnvLogData goes through ProcessRecordDecoder, whose messages go to
    // Console::Process. The decoder keeps a pending start across tests, so it is reset first.
    Console::Process().SetBuffer(&trace);
    ProcessRecordDecoder().Reset();
    LogItem item;
    const auto term = InBuffer(FrameOf('T'));
    const bool finished = CnvLogData(term.data(), 1, item);
    // Turned off right after the call, so the process console no longer points at this test's
    // local string.
    Console::Process().SetOff();
    EXPECT_FALSE(finished);
    EXPECT_EQ(trace, "CnvLogData: start header error\n");
}

// Frames written into a byte stream with noise between them come out of the reader and the decoder as the items they
// describe, at the positions of their last bytes.
TEST(RecordDecoder, FrameReaderToDecoder_WrittenStream_GivesItsItems)
{
    // The noise holds a lone '-' and a lone 'D' but no doubled header.
    const Bytes noise = {0x00, 0x2D, 0x41, 0x44, 0x13};
    Bytes stream;
    auto add = [&stream](const Bytes& b) { stream.insert(stream.end(), b.begin(), b.end()); };
    add(noise);
    add(StartFrame(145000000, 3, Dated(2024, 5, 1, 12, 0, 0)));
    add(noise);
    add(TermFrame(40, DStarInfo(kDStarText)));
    add(StartFrame(446006250, 6, Dated(2024, 5, 1, 12, 1, 0)));
    // The 19200 zero bytes put about one second of samples between the second start and its term.
    add(Bytes(19200, 0x00));
    add(TermFrame(90));

    Console quiet;
    FrameReader reader(quiet);
    RecordDecoder decoder(quiet);
    uint8_t buf[1024] = {};
    LogItem item;
    LogList items;
    for (size_t i = 0; i < stream.size(); ++i) {
        // The position is i + 1, the count of bytes read including the frame's last byte; only
        // completed frames reach the decoder.
        if (reader.GetLogFrame(0, buf, stream[i], sizeof buf) &&
            decoder.CnvLogData(buf, static_cast<int64_t>(i) + 1, item))
            items.push_back(item);
    }
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0][LogStart], "2024/05/01 12:00:00");
    EXPECT_EQ(items[0][LogMode], "D-STAR");
    EXPECT_EQ(items[0][LogInformation], kDStarText);
    EXPECT_EQ(items[0][LogAudioLength], "  0.003"); // 5 noise bytes and the 44-byte term: 49 samples
    EXPECT_EQ(items[1][LogFrequency], " 446.006250");
    EXPECT_EQ(items[1][LogLevel], "-090");
    // 19200 zeros plus the 44-byte term give 19244 samples, 1.00229 s, printed as 1.002.
    EXPECT_EQ(items[1][LogAudioLength], "  1.002");
}

} // namespace
