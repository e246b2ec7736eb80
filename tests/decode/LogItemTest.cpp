#include "decode/LogItem.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

namespace {

struct ModeNoCase {
    const char* name;
    std::string_view text;
    int expected;
};

const ModeNoCase kModeNoCases[] = {
    {"Analog", "ANALOG", 1},    {"Nxdn", "T98/NXDN", 5},
    {"Dmr", "DMR", 8},          {"Tetra", "TETRA", 9},
    {"SmallLetters", "dmr", 0}, {"TrailingBlank", "ANALOG ", 0},
    {"Prefix", "D-STA", 0},     {"Empty", "", 0},
    {"SixBlanks", "      ", 0}, {"EmbeddedZero", std::string_view("DMR\0", 4), 0},
};

class GetModeNoTest : public testing::TestWithParam<ModeNoCase> {};

TEST_P(GetModeNoTest, GetModeNo_Text_GivesWholeTextMatch)
{
    EXPECT_EQ(GetModeNo(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(LogItem, GetModeNoTest, testing::ValuesIn(kModeNoCases), CaseName());

TEST(LogItem, LogItem_EveryModeName_FindsItsOwnNumber)
{
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(GetModeNo(ModeTable[i]), i) << ModeTable[i];
}

TEST(LogItem, LogItem_ColumnOrder_IsAPermutationWithInformationLast)
{
    bool seen[kLogFieldCount] = {};
    for (int field : kColumnOrder) {
        ASSERT_TRUE(field >= 0 && field < kLogFieldCount);
        EXPECT_FALSE(seen[field]) << field;
        seen[field] = true;
    }
    EXPECT_EQ(kColumnOrder[kLogFieldCount - 1], LogInformation);
    EXPECT_STREQ(kColumnTitles[kLogFieldCount - 1], "Infomation");
}

} // namespace
