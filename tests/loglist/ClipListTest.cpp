#include "loglist/ClipList.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/loglist/LogItems.h"
#include "tests/support/CaseName.h"

namespace {

struct NameCase {
    const char* name;
    std::string recording;
    std::size_t row;
    LogItem item;
    std::string expected;
};

LogItem Item(const std::string& mode, const std::string& freq, const std::string& start)
{
    LogItem item = MakeItem(mode, "-056", freq);
    item[LogStart] = start;
    return item;
}

const NameCase kNameCases[] = {
    {"Plain", "rec.wav", 1, Item("DMR", " 439.000000", "2024/05/01 12:34:56"),
     "rec_0001_20240501-123456_439.000000_DMR.wav"},
    {"SlashInModeBecomesDash", "/data/day1.WAV", 12, Item("T98/NXDN", " 467.218750", "2024/06/26 11:08:08"),
     "day1_0012_20240626-110808_467.218750_T98-NXDN.wav"},
    {"LeadingBlanksOfFrequencyDropped", "a/b/c.wav", 7, Item("P25", "  45.000000", "2024/01/02 03:04:05"),
     "c_0007_20240102-030405_45.000000_P25.wav"},
    {"RowBeyondFourDigitsKeepsAllItsDigits", "rec.wav", 12345, Item("EJ-47", " 351.281250", "2024/05/01 00:00:00"),
     "rec_12345_20240501-000000_351.281250_EJ-47.wav"},
    {"StemWithoutExtensionAndWithDots", "my.rec.of.monday", 3, Item("YAESU", " 144.000000", "2024/05/01 23:59:59"),
     "my.rec.of_0003_20240501-235959_144.000000_YAESU.wav"},
};

class NameTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameTest, ClipFileName_FollowsTheNamingRule)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(ClipFileName(c.recording, c.row, c.item), c.expected);
}

INSTANTIATE_TEST_SUITE_P(ClipList, NameTest, testing::ValuesIn(kNameCases), CaseName());

TEST(ClipList, HeaderAndLine_ExportColumnsAfterTheClipQuotedAsNeeded)
{
    EXPECT_EQ(ClipListHeader(), "Clip,Start,End,Frequency(MHz),Level,Mode,Audio start,Audio Length,Infomation\r\n");
    LogItem item = MakeItem("ANALOG", "-056", " 146.000000", "NFM, \"x\"", "  2.500");
    EXPECT_EQ(ClipListLine("a.wav", item), "a.wav,2024/05/01 12:34:56,2024/05/01 12:35:01, 146.000000,-056,ANALOG,"
                                           "00:00:04:87,  2.500,\"NFM, \"\"x\"\"\"\r\n");
}

} // namespace
