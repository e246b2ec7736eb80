/*
 * Tests CopyText, which writes the titles and then each row with cells joined by tabs and every
 * line ending in a line feed, leaving commas and quotes as they are.
 */
#include "loglist/CopyText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CaseName.h"

namespace {

struct CopyCase {
    const char* name;
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;
    std::string expected;
};

// An empty cell still takes its tab, so "", "x", "" gives a tab, x and a tab.
const CopyCase kCopyCases[] = {
    {"NoRowsGiveTheTitlesAlone", {"Start", "End"}, {}, "Start\tEnd\n"},
    {"RowsFollowTheTitlesInOrder",
     {"Start", "Mode", "Information"},
     {{"2024/05/01 12:00:00", "DMR", "TG 1"}, {"2024/05/01 12:01:00", "P25", "NAC 293"}},
     "Start\tMode\tInformation\n2024/05/01 12:00:00\tDMR\tTG 1\n2024/05/01 12:01:00\tP25\tNAC 293\n"},
    {"EmptyCellsKeepTheirTabs", {"A", "B", "C"}, {{"", "x", ""}}, "A\tB\tC\n\tx\t\n"},
    {"CommasAndQuotesStayAsShown", {"Information"}, {{"a,\"b\""}}, "Information\na,\"b\"\n"},
};

class CopyTextTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyTextTest, CopyText_GivesTitlesThenRowsTabSeparated)
{
    const CopyCase& c = GetParam();
    EXPECT_EQ(CopyText(c.titles, c.rows), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyTextTest, testing::ValuesIn(kCopyCases), CaseName());

} // namespace
