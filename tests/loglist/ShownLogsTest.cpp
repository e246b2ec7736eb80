/*
 * Tests how ShownLogs maps display rows to item indexes and back. Built with an index list, row r
 * shows item kRows[r]. Built with the full list alone, a row is its own item. RowItem gives -1 for
 * a negative row or a row past the end. ItemRow gives -1 for a hidden, negative or out-of-range
 * item.
 */
#include "loglist/ShownLogs.h"

#include <gtest/gtest.h>

#include "tests/loglist/LogItems.h"
#include "tests/support/CaseName.h"

namespace {

// Five items, of which a filter pass kept 1, 3 and 4.
const LogList kAll = {MakeItem("DMR"), MakeItem("P25"), MakeItem("DMR"), MakeItem("P25"), MakeItem("NXDN")};
// Row 0 shows item 1, row 1 shows item 3 and row 2 shows item 4.
const LogIndexList kRows = {1, 3, 4};

struct MappingCase {
    const char* name;
    bool filtered; // through kRows, or every item of kAll
    int row;
    int expectedItem; // RowItem(row)
    int item;
    int expectedRow; // ItemRow(item)
};

// For example, item 2 is not in kRows, so ItemRow(2) is -1. There are only three rows, so
// RowItem(3) is -1.
const MappingCase kMappingCases[] = {
    {"FirstRowShowsFirstKeptItem", true, 0, 1, 1, 0}, {"LastRowShowsLastKeptItem", true, 2, 4, 4, 2},
    {"HiddenItemHasNoRow", true, 1, 3, 2, -1},        {"RowPastTheEndShowsNothing", true, 3, -1, 0, -1},
    {"NegativesMeanNone", true, -1, -1, -1, -1},      {"ItemPastTheFullListHasNoRow", true, 0, 1, 5, -1},
    {"UnfilteredRowIsItsItem", false, 3, 3, 4, 4},    {"UnfilteredPastTheEnd", false, 5, -1, 5, -1},
    {"UnfilteredNegatives", false, -1, -1, -1, -1},
};

class ShownLogsMappingTest : public testing::TestWithParam<MappingCase> {};

TEST_P(ShownLogsMappingTest, RowItemAndItemRow_MapRowsToItemsAndBack)
{
    const MappingCase& c = GetParam();
    // Both forms are checked with the same calls, since only the constructor differs.
    const ShownLogs shown = c.filtered ? ShownLogs(kAll, kRows) : ShownLogs(kAll);
    EXPECT_EQ(shown.RowItem(c.row), c.expectedItem);
    EXPECT_EQ(shown.ItemRow(c.item), c.expectedRow);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownLogsMappingTest, testing::ValuesIn(kMappingCases), CaseName());

} // namespace
