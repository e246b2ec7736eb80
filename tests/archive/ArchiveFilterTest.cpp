/*
 * Tests how CArchiveFilter reads and checks the times and options of a search. A table of texts
 * fixes which ones count as a time prefix: year/month/day hour:minute:second, cut only after a
 * whole field, with each field's value possible on the calendar. Further tests show that From and
 * To match every time beginning with them, how AfterPrefix makes an exclusive upper bound, how
 * mode flags map to mask bits, and that Check names the option it rejects.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/ArchiveFilter.h"

namespace {

// One text to test as a time prefix, with the expected verdict; name becomes the test case's name.
struct PrefixCase {
    const char* name;
    std::string text;
    bool valid;
};

class TimePrefixTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(TimePrefixTest, AcceptsOnlyTheStartOfTheStartTextForm)
{
    EXPECT_EQ(CArchiveFilter::IsTimePrefix(GetParam().text), GetParam().valid);
}

// The leap-day cases cover the four-, hundred- and four-hundred-year rules: 2024 and 2000 take 29
// February, 2023 and 1900 do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimePrefixTest,
    ::testing::Values(
        PrefixCase{"Year", "2024", true}, PrefixCase{"Month", "2024/06", true}, PrefixCase{"Day", "2024/06/30", true},
        PrefixCase{"Hour", "2024/06/01 12", true}, PrefixCase{"Minute", "2024/06/01 12:05", true},
        PrefixCase{"Whole", "2024/06/01 12:34:56", true}, PrefixCase{"LastOfEveryField", "2024/12/31 23:59:59", true},
        PrefixCase{"LeapDay", "2024/02/29", true}, PrefixCase{"LeapDayOf2000", "2000/02/29", true},
        PrefixCase{"Empty", "", false}, PrefixCase{"TooLong", "2024/06/01 12:34:567", false},
        PrefixCase{"DashSeparator", "2024-06", false}, PrefixCase{"Letter", "2024/0x", false},
        PrefixCase{"TInsteadOfBlank", "2024/06/01T12", false}, PrefixCase{"PatternCharacter", "2024%", false},
        // A prefix ends after a whole field.
        PrefixCase{"PartOfYear", "2", false}, PrefixCase{"MonthOneDigit", "2024/6", false},
        PrefixCase{"PartOfMonth", "2024/0", false}, PrefixCase{"EndsOnSlash", "2024/06/", false},
        PrefixCase{"EndsOnBlank", "2024/06/01 ", false}, PrefixCase{"EndsOnColon", "2024/06/01 12:", false},
        // Every field's value can be.
        PrefixCase{"MonthZero", "2024/00", false}, PrefixCase{"Month13", "2024/13", false},
        PrefixCase{"DayZero", "2024/06/00", false}, PrefixCase{"Day32", "2024/01/32", false},
        PrefixCase{"Day31OfJune", "2024/06/31", false}, PrefixCase{"LeapDayOfCommonYear", "2023/02/29", false},
        PrefixCase{"LeapDayOf1900", "1900/02/29", false}, PrefixCase{"Hour24", "2024/06/01 24", false},
        PrefixCase{"Minute60", "2024/06/01 12:60", false}, PrefixCase{"Second60", "2024/06/01 12:05:60", false}),
    [](const ::testing::TestParamInfo<PrefixCase>& info) { return std::string(info.param.name); });

TEST(ArchiveFilterTest, TimeRangeTakesAPrefixAsEveryTimeBeginningWithIt)
{
    CArchiveFilter filter;
    // From and To are the same month prefix, so the range is the whole month from its first second
    // to its last, both ends included.
    filter.m_from = "2024/06";
    filter.m_to = "2024/06";
    EXPECT_TRUE(filter.InTimeRange("2024/06/01 00:00:00"));
    EXPECT_TRUE(filter.InTimeRange("2024/06/30 23:59:59"));
    EXPECT_FALSE(filter.InTimeRange("2024/05/31 23:59:59"));
    EXPECT_FALSE(filter.InTimeRange("2024/07/01 00:00:00"));

    // With full times, both ends are inclusive to the second: 12:00:05 is in, 12:00:06 is out.
    filter.m_from = "2024/06/01 12:00:00";
    filter.m_to = "2024/06/01 12:00:05";
    EXPECT_TRUE(filter.InTimeRange("2024/06/01 12:00:00"));
    EXPECT_TRUE(filter.InTimeRange("2024/06/01 12:00:05"));
    EXPECT_FALSE(filter.InTimeRange("2024/06/01 12:00:06"));
}

TEST(ArchiveFilterTest, AfterPrefixIsTheSmallestTextAboveEveryTextBeginningWithIt)
{
    // The last byte is incremented: '6' becomes '7'.
    EXPECT_EQ(CArchiveFilter::AfterPrefix("2024/06"), "2024/07");
    // '9' becomes ':', the next byte value, with no carry into the tens digit; "2024/0:" is still
    // above every time starting "2024/09".
    EXPECT_EQ(CArchiveFilter::AfterPrefix("2024/09"), "2024/0:");
    // Trailing 0xFF bytes cannot be incremented, so they are dropped and the byte before them is
    // incremented: 'a' becomes 'b'.
    EXPECT_EQ(CArchiveFilter::AfterPrefix(std::string("a\xFF\xFF")), "b");
    // With no byte left to increment, the result is empty, the same as for an empty prefix.
    EXPECT_EQ(CArchiveFilter::AfterPrefix(std::string("\xFF")), "");
    EXPECT_EQ(CArchiveFilter::AfterPrefix(""), "");
}

TEST(ArchiveFilterTest, ModeMaskSendsItemsWithoutAKnownModeToTheFirstFlag)
{
    CArchiveFilter filter;
    // A default filter sets all ten low bits.
    EXPECT_EQ(filter.ModeMask(), 0x3FFu);
    // Clears every flag, so only the two set below count.
    for (int& flag : filter.m_filter.m_modeFlag)
        flag = 0;
    filter.m_filter.m_modeFlag[0] = 1; // ANALOG
    filter.m_filter.m_modeFlag[7] = 1; // DMR
    // Flag 7 sets bit 8, so flag i maps to bit i+1; flag 0 sets bit 0 as well, the bit for items
    // without a known mode.
    EXPECT_EQ(filter.ModeMask(), (1u << 0) | (1u << 1) | (1u << 8));
}

TEST(ArchiveFilterTest, CheckRefusesBadTimesAndALowerLevelAboveTheUpper)
{
    std::string error;
    CArchiveFilter filter;
    // A default filter, with no times and no level limits, passes.
    EXPECT_TRUE(filter.Check(error));
    filter.m_from = "June";
    EXPECT_FALSE(filter.Check(error));
    EXPECT_NE(error.find("--from"), std::string::npos);
    // The message quotes the rejected value as well as naming the option.
    EXPECT_NE(error.find("\"June\""), std::string::npos) << error;
    filter.m_from.clear();
    // A one-digit month is rejected, as in the MonthOneDigit prefix case.
    filter.m_to = "2024/6/1";
    EXPECT_FALSE(filter.Check(error));
    EXPECT_NE(error.find("--to"), std::string::npos);
    filter.m_to.clear();
    // A lower level above the upper one fails even with valid times.
    filter.m_filter.m_levelL = 10;
    filter.m_filter.m_levelH = 5;
    EXPECT_FALSE(filter.Check(error));
}

} // namespace
