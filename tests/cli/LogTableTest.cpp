/*
 * Checks the text table that FormatLogTable builds from a LogList and the PrintableText escaping
 * it uses. A table is a title row, one row per item with a right-aligned number, columns padded to
 * their widest entry with two blanks between them, and a closing "shown/total log(s)" line. When a
 * channel list is given, a Name column follows the padded Information. Every control byte, below
 * 0x20 or 0x7F, is shown as \x and two uppercase hex digits, and the columns are sized to the
 * escaped text.
 */
#include "cli/LogTable.h"

#include <string>

#include <gtest/gtest.h>

#include "loglist/ChannelList.h"
#include "tests/loglist/LogItems.h"
#include "tests/support/CaseName.h"

namespace {

// Titles padded to the widths of the rows in the two-row test below.
const std::string kTitles =
    "No.  Start                End                  Frequency(MHz)  Level  Mode      Audio Start  Audio Length  "
    "Infomation  Name\n";

TEST(LogTable, FormatLogTable_Nothing_TitlesAndCount)
{
    const std::string titles =
        "No.  Start  End  Frequency(MHz)  Level  Mode  Audio Start  Audio Length  Infomation  Name\n";
    // With no rows, each title is only as wide as itself. The second argument is the total, so the
    // count reads 0/7.
    EXPECT_EQ(FormatLogTable(LogList{}, 7), titles + "0/7 log(s)\n");
}

TEST(LogTable, FormatLogTable_Items_AlignedInListColumnOrder)
{
    const LogList shown = {MakeItem("P25", "-056", " 145.000000", "NAC:0x293 ", "  5.250"),
                           MakeItem("T98/NXDN", "0000", "3000.000000", "", " 61.000")};
    // Frequencies are right-aligned to "3000.000000", and stored values keep their own blanks,
    // such as the trailing one in "NAC:0x293 ".
    EXPECT_EQ(FormatLogTable(shown, 3),
              kTitles + "  1  2024/05/01 12:34:56  2024/05/01 12:35:01   145.000000     -056   P25       00:00:04:87  "
                        "  5.250       NAC:0x293 \n"
                        "  2  2024/05/01 12:34:56  2024/05/01 12:35:01  3000.000000     0000   T98/NXDN  00:00:04:87  "
                        " 61.000       \n"
                        "2/3 log(s)\n");
}

// The Name column: the name the list gives each row, Information padded so that names line up; a row the list does
// not name ends after its Information, as stored.
TEST(LogTable, FormatLogTable_Names_LastColumnAfterThePaddedInformation)
{
    // The 145 MHz row names any mode, while the 439.5 row needs DMR and a match on CC:01. That
    // makes "CC:01 TG:9" named and "CC:02" unnamed.
    const CChannelList channels = CChannelList::Parse("Frequency,Mode,Match,Name,Group\n"
                                                      "145.000000,,,Harbour pilots,Marine\n"
                                                      "439.5,DMR,CC:01,Club \x1b[2J repeater,\n");
    ASSERT_TRUE(channels.Problems().empty());
    const LogList shown = {MakeItem("P25", "-056", " 145.000000", "NAC:0x293", "  5.250"),
                           MakeItem("DMR", "-056", " 439.500000", "CC:01 TG:9", "  5.250"),
                           MakeItem("DMR", "-056", " 439.500000", "CC:02", "  5.250"),
                           MakeItem("NFM", "-056", " 145.000000", "", "  5.250")};
    const std::string table = FormatLogTable(shown, 4, &channels);
    EXPECT_NE(table.find("Infomation  Name\n"), std::string::npos) << table;
    // Information is padded to the longest value, "CC:01 TG:9" at 10 characters, plus two blanks,
    // so "NAC:0x293" gets three blanks before its name.
    EXPECT_NE(table.find("  P25   00:00:04:87    5.250       NAC:0x293   Harbour pilots\n"), std::string::npos)
        << table;
    // Control bytes of a name are shown as those of a field are.
    EXPECT_NE(table.find("  CC:01 TG:9  Club \\x1B[2J repeater\n"), std::string::npos) << table;
    EXPECT_NE(table.find("  DMR   00:00:04:87    5.250       CC:02\n"), std::string::npos) << table;
    EXPECT_NE(table.find("  NFM   00:00:04:87    5.250                   Harbour pilots\n"), std::string::npos)
        << table;
    // Without a list the same rows carry no names.
    const std::string plain = FormatLogTable(shown, 4);
    EXPECT_EQ(plain.find("pilots"), std::string::npos);
    EXPECT_NE(plain.find("  CC:01 TG:9\n"), std::string::npos) << plain;
}

TEST(LogTable, FormatLogTable_ManyRows_NumberColumnWidens)
{
    // One thousand identical rows make "1000" the widest number, so the number column is 4 wide
    // and "No." is right-aligned within it.
    LogList shown(1000, MakeItem("DMR", "-056", " 145.000000", "CC:01 ", "  5.250"));
    const std::string table = FormatLogTable(shown, 1000);
    EXPECT_EQ(table.substr(0, 6), " No.  ");
    EXPECT_NE(table.find("\n   1  2024"), std::string::npos);
    EXPECT_NE(table.find("\n1000  2024"), std::string::npos);
}

struct PrintableCase {
    const char* name;
    std::string text;
    std::string printed;
};

// Only bytes below 0x20 and 0x7F are escaped. Bytes from 0x80 up and the backslash itself stay
// unchanged.
const PrintableCase kPrintableCases[] = {
    {"Plain_Unchanged", "NFM CTCSS:88.5", "NFM CTCSS:88.5"},
    {"ClearScreen", "\x1b[2J\x1b[H", "\\x1B[2J\\x1B[H"},
    {"Bell", "CTCSS:\a", "CTCSS:\\x07"},
    {"LineBreaksAndTab", "a\r\nb\tc", "a\\x0D\\x0Ab\\x09c"},
    {"ZeroByte", std::string("a\0b", 3), "a\\x00b"},
    {"LastControlBelowBlank", "\x1f ", "\\x1F "},
    {"Delete", "x\x7f", "x\\x7F"},
    {"HighBytes_Unchanged", "\xe3\x81\x82\x80\xff~", "\xe3\x81\x82\x80\xff~"},
    {"Backslash_Unchanged", "\\x41", "\\x41"},
    {"Empty", "", ""},
};

class PrintableTest : public testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableTest, PrintableText_ControlBytesAsHexEscapes)
{
    EXPECT_EQ(PrintableText(GetParam().text), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(LogTable, PrintableTest, testing::ValuesIn(kPrintableCases), CaseName());

TEST(LogTable, FormatLogTable_ControlBytes_EscapedAndColumnsSizedToTheEscapes)
{
    const LogList shown = {MakeItem("\x1b[2J", "-056", " 145.000000", "NFM CTCSS:\a"), MakeItem("DMR")};
    const std::string table = FormatLogTable(shown, 2);
    for (const char c : table) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7F)) << static_cast<int>(byte);
    }
    // "\x1B[2J" is escaped to 7 characters, so the Mode column is 7 wide and "DMR" is followed by
    // 6 blanks including the gap.
    EXPECT_NE(table.find("  -056   \\x1B[2J  00:00:04:87  "), std::string::npos) << table;
    EXPECT_NE(table.find("  -056   DMR      00:00:04:87  "), std::string::npos) << table;
    EXPECT_NE(table.find("  NFM CTCSS:\\x07\n"), std::string::npos) << table;
}

} // namespace
