#include "decode/ClipStart.h"
#include "tests/support/CaseName.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

struct StartCase {
    const char* name;
    const char* text;
    double seconds;
};

const StartCase kStarts[] = {
    {"HoursMinutesSecondsHundredths", "01:02:03:45", 3723.45},
    {"TenSeconds", "00:00:10:25", 10.25},
    {"OnlyLastTwoDigitsOfHours", "123:04:05:06", 23 * 3600.0 + 4 * 60 + 5 + 0.06},
    {"SecondsAndHundredthsOnly", "10:25", 10.25},
    {"ThreeCharacters", "3:45", 3.45},
    {"TwoCharacters", "45", 0.45},
    {"OneCharacter", "5", 0.05},
    {"Empty", "", 0.0},
    {"NoColons", "01020345", 0.45 + 20 + 60},
    {"Garbage", "ab:cd:ef:gh", 0.0},
    {"GarbageHoursOnly", "xx:00:10:25", 10.25},
    {"NegativePart", "00:-1:00:00", -60.0},
    {"BlanksInParts", " 1: 2: 3: 4", 3600 + 120 + 3 + 0.04},
};

class AudioStartTextTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(AudioStartTextTest, ReadsLastTwoCharactersOfEachPart)
{
    const StartCase& c = GetParam();
    EXPECT_DOUBLE_EQ(AudioStartSeconds(c.text), c.seconds);
}

INSTANTIATE_TEST_SUITE_P(AudioStartSeconds, AudioStartTextTest, ::testing::ValuesIn(kStarts), CaseName());

// The skip counts that follow from the item times at the receiver's rate, truncated after the double arithmetic.
TEST(AudioStartSeconds, AudioStartSeconds_At19200_GivesTheItemsSkipCount)
{
    EXPECT_EQ(static_cast<uint32_t>(19200 * AudioStartSeconds("01:02:03:45")), 71490240u);
    EXPECT_EQ(static_cast<uint32_t>(19200 * AudioStartSeconds("00:00:10:25")), 196800u);
}

// Past 24 hours the Audio Start text keeps the hours within the day; the item's whole days put the clip in its own day.
TEST(ClipStartSeconds, ClipStartSeconds_ItemPastADay_AddsItsWholeDays)
{
    LogItem item;
    item[LogAudioStart] = "01:00:00:05";
    EXPECT_DOUBLE_EQ(ClipStartSeconds(item), 3600.05);
    item.SetAudioDays(2);
    EXPECT_DOUBLE_EQ(ClipStartSeconds(item), 2 * 86400 + 3600.05);
}

} // namespace
