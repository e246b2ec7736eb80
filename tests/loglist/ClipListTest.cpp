/*
 * Tests the clip list, a CSV that names clip files after a recording. It covers how each clip's
 * file name is built from the recording, row and log item, and how the header and each line are
 * written with the export columns after the clip name. It also covers how ReadClipList reads an
 * earlier list back. Reading keeps whole rows as written with their clip name, numbers damaged
 * rows by physical line, and refuses text that does not begin with the exact header.
 */
#include "loglist/ClipList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loglist/CsvWriter.h"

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

// The start time is set because the clip name is built from it.
LogItem Item(const std::string& mode, const std::string& freq, const std::string& start)
{
    LogItem item = MakeItem(mode, "-056", freq);
    item[LogStart] = start;
    return item;
}

// A name joins several parts with underscores. They are the recording's stem without folders or
// its last extension, the row padded to four digits, and the start as date digits and time digits
// around a dash. Then come the frequency without leading blanks and the mode with slashes made
// dashes, ending in .wav. So "my.rec.of.monday" loses only ".monday", and row 12345 keeps all five
// digits.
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
    // Unlike CsvText, a clip line quotes a field holding a comma or quote and doubles its quotes,
    // so rows read back field by field.
    EXPECT_EQ(ClipListLine("a.wav", item), "a.wav,2024/05/01 12:34:56,2024/05/01 12:35:01, 146.000000,-056,ANALOG,"
                                           "00:00:04:87,  2.500,\"NFM, \"\"x\"\"\"\r\n");
}

// The rows of an earlier clips.csv as the export reads them back: ours whole, damaged lines dropped and numbered.
struct ReadCase {
    const char* name;
    std::string body; // after the header
    std::vector<std::string> clips;
    std::vector<std::size_t> damaged;
};

const std::string kRowA = ClipListLine("a.wav", MakeItem("ANALOG", "-056", " 146.000000", "NFM, \"x\"\r\nnext"));
const std::string kRowB = ClipListLine("b.wav", MakeItem("DMR", "-060", " 439.000000"));

const ReadCase kReadCases[] = {
    {"RowsAsWrittenEvenWithQuotedLineEnds", kRowA + kRowB, {"a.wav", "b.wav"}, {}},
    {"LineFeedsAloneAndNoLastLineEnd", "b.wav,1,2,3,4,5,6,7,8\nc.wav,1,2,3,4,5,6,7,8", {"b.wav", "c.wav"}, {}},
    {"QuoteLeftOpen_OnlyItsLineDropped", "\"x.wav,1\r\n" + kRowB, {"b.wav"}, {2}},
    {"TextAfterAClosingQuote", "\"x\"y,1,2,3,4,5,6,7,8\r\n" + kRowB, {"b.wav"}, {2}},
    {"BareQuoteOrCr", "x\"y,1,2,3,4,5,6,7,8\r\nx\ry,1,2,3,4,5,6,7,8\r\n" + kRowB, {"b.wav"}, {2, 3}},
    {"TooFewOrTooManyFields", "x.wav,1\r\n" + kRowB + "y.wav,1,2,3,4,5,6,7,8,9\r\n", {"b.wav"}, {2, 4}},
    {"NameThatIsNotAPlainFileName",
     "../x.wav,1,2,3,4,5,6,7,8\r\nd\\x.wav,1,2,3,4,5,6,7,8\r\n,1,2,3,4,5,6,7,8\r\n" + kRowB,
     {"b.wav"},
     {2, 3, 4}},
    {"DamagedRowAfterAQuotedLineEndNumberedByItsLine", kRowA + "x.wav\r\n", {"a.wav"}, {4}},
};

class ReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadTest, ReadClipList_KeepsWholeRows_NumbersDamagedLines)
{
    const ReadCase& c = GetParam();
    std::vector<ClipListRow> rows;
    std::vector<std::size_t> damaged;
    // ReadClipList returns true for text with the exact header even when some rows are damaged.
    ASSERT_TRUE(ReadClipList(ClipListHeader() + c.body, rows, damaged));
    std::vector<std::string> clips;
    for (const ClipListRow& row : rows)
        clips.push_back(row.m_clip);
    EXPECT_EQ(clips, c.clips);
    EXPECT_EQ(damaged, c.damaged);
}

INSTANTIATE_TEST_SUITE_P(ClipList, ReadTest, testing::ValuesIn(kReadCases), CaseName());

TEST(ClipList, ReadClipList_RowsComeBackAsWritten_NotOursIsRefused)
{
    std::vector<ClipListRow> rows;
    std::vector<std::size_t> damaged;
    ASSERT_TRUE(ReadClipList(ClipListHeader() + kRowA + kRowB, rows, damaged));
    // Each row keeps its exact text, line ending included, next to its clip name.
    EXPECT_EQ(rows, (std::vector<ClipListRow>{{"a.wav", kRowA}, {"b.wav", kRowB}}));
    // Refused are empty text, a different first line, a header whose first title is not Clip, and
    // the header without its line end.
    for (const std::string& text :
         {std::string(), std::string("MY LIST\r\n") + kRowA, "Recording," + std::string(kCsvHeader) + "\r\n" + kRowA,
          ClipListHeader().substr(0, ClipListHeader().size() - 2)}) {
        EXPECT_FALSE(ReadClipList(text, rows, damaged)) << text;
        // The vectors still hold two rows from the call above, so this also checks that a refusal
        // empties them.
        EXPECT_TRUE(rows.empty() && damaged.empty());
    }
}

// A list cut off anywhere (a copy, a full disk of another program) reads without harm: every row but the last comes
// back whole, and the last (a cut after a field can look like a row's end) is one of the list's rows.
TEST(ClipList, ReadClipList_CutAnywhere_GivesTheWholeRowsBeforeTheCut)
{
    const std::string whole = ClipListHeader() + kRowA + kRowB;
    // Reads every prefix, from the bare header up to the whole text.
    for (std::size_t size = ClipListHeader().size(); size <= whole.size(); ++size) {
        std::vector<ClipListRow> rows;
        std::vector<std::size_t> damaged;
        ASSERT_TRUE(ReadClipList(whole.substr(0, size), rows, damaged));
        ASSERT_LE(rows.size(), 2u) << size;
        if (rows.size() == 2) {
            EXPECT_EQ(rows[0].m_line, kRowA) << size;
        }
        if (!rows.empty()) {
            EXPECT_TRUE(rows.back().m_clip == "a.wav" || rows.back().m_clip == "b.wav") << size;
        }
    }
}

} // namespace
