#include "cli/LogTable.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/loglist/LogItems.h"

namespace {

const std::string kTitles =
    "No.  Start                End                  Frequency(MHz)  Level  Mode      Audio Start  Audio Length  "
    "Infomation\n";

TEST(LogTable, FormatLogTable_Nothing_TitlesAndCount)
{
    const std::string titles = "No.  Start  End  Frequency(MHz)  Level  Mode  Audio Start  Audio Length  Infomation\n";
    EXPECT_EQ(FormatLogTable({}, 7), titles + "0/7 log(s)\n");
}

TEST(LogTable, FormatLogTable_Items_AlignedInListColumnOrder)
{
    const LogList shown = {MakeItem("P25", "-056", " 145.000000", "NAC:0x293 ", "  5.250"),
                           MakeItem("T98/NXDN", "0000", "3000.000000", "", " 61.000")};
    EXPECT_EQ(FormatLogTable(shown, 3),
              kTitles + "  1  2024/05/01 12:34:56  2024/05/01 12:35:01   145.000000     -056   P25       00:00:04:87  "
                        "  5.250       NAC:0x293 \n"
                        "  2  2024/05/01 12:34:56  2024/05/01 12:35:01  3000.000000     0000   T98/NXDN  00:00:04:87  "
                        " 61.000       \n"
                        "2/3 log(s)\n");
}

TEST(LogTable, FormatLogTable_ManyRows_NumberColumnWidens)
{
    LogList shown(1000, MakeItem("DMR", "-056", " 145.000000", "CC:01 ", "  5.250"));
    const std::string table = FormatLogTable(shown, 1000);
    EXPECT_EQ(table.substr(0, 6), " No.  ");
    EXPECT_NE(table.find("\n   1  2024"), std::string::npos);
    EXPECT_NE(table.find("\n1000  2024"), std::string::npos);
}

} // namespace
