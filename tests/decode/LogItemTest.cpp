/*
 * Checks the mode-name table and GetModeNo, which turns a mode text back into its number by whole,
 * case-sensitive matching and gives 0 when nothing matches. Also checks which field and title the
 * list shows in each column.
 */
#include "decode/LogItem.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

namespace {

struct ModeNoCase {
    const char* name;
    std::string_view text;
    int expected;
};

// Each refused text differs from a table name only by case, a trailing blank, a cut end or a zero
// byte inside the given length, and each gives 0.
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

struct ModeNameCase {
    const char* name;
    int number;
    std::string_view text;
};

// Every name written out, so a changed table entry shows here rather than passing against itself.
const ModeNameCase kModeNameCases[] = {
    {"Zero", 0, "      "}, {"Analog", 1, "ANALOG"}, {"P25", 2, "P25"},   {"DStar", 3, "D-STAR"},
    {"Ej47", 4, "EJ-47"},  {"Nxdn", 5, "T98/NXDN"}, {"Dpmr", 6, "dPMR"}, {"Yaesu", 7, "YAESU"},
    {"Dmr", 8, "DMR"},     {"Tetra", 9, "TETRA"},
};

class ModeNameTest : public testing::TestWithParam<ModeNameCase> {};

TEST_P(ModeNameTest, ModeTable_Number_HoldsItsNameAndGetModeNoFindsIt)
{
    const ModeNameCase& c = GetParam();
    // The ModeTable entry is read as a string_view, so its exact length is compared too.
    EXPECT_EQ(std::string_view(ModeTable[c.number]), c.text);
    EXPECT_EQ(GetModeNo(c.text), c.number);
}

INSTANTIATE_TEST_SUITE_P(LogItem, ModeNameTest, testing::ValuesIn(kModeNameCases),
                         [](const testing::TestParamInfo<ModeNameCase>& info) { return std::string(info.param.name); });

TEST(LogItem, LogItem_ColumnOrder_FieldsAndTitlesAsTheListShowsThem)
{
    // kColumnOrder[c] is the field shown in column c: columns 5 and 6 show fields 6 and 7, and the
    // last column, titled "Infomation", shows field 5.
    const int order[kLogFieldCount] = {0, 1, 2, 3, 4, 6, 7, 5};
    const std::string_view titles[kLogFieldCount] = {"Start", "End",         "Frequency(MHz)", "Level",
                                                     "Mode",  "Audio Start", "Audio Length",   "Infomation"};
    for (int c = 0; c < kLogFieldCount; ++c) {
        EXPECT_EQ(kColumnOrder[c], order[c]) << "column " << c;
        EXPECT_EQ(std::string_view(kColumnTitles[c]), titles[c]) << "column " << c;
    }
}

} // namespace
