/*
 * Tests of a summary that groups log items into rows by frequency, mode and information text,
 * counting them, summing airtime in thousandths, and keeping the earliest start, the latest end
 * and the level range. Each recording goes in through its own Add, and rows merge across Adds.
 * Rows() gives the sorted rows; CsvText writes them, ApplyNames then fills each row's name and
 * group from a channel list, and ByGroup rolls the named rows up by group. AppendCsvField's
 * quoting shows up in every CSV text, and AirtimeText is checked on its own down to the extremes
 * of int64_t.
 */
#include "loglist/ActivitySummary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loglist/ChannelList.h"
#include "loglist/CsvField.h"
#include "tests/loglist/LogItems.h"
#include "tests/support/CaseName.h"

namespace {

// Expected verbatim: every line of every CSV text ends in CR LF, the header included.
const std::string kHeader = "Frequency(MHz),Mode,Information,Count,Airtime(s),First,Last,Level min,Level max\r\n";

// MakeItem's own times give 2024/05/01 12:34:56 to 12:35:01; this copy overrides both so that the
// First and Last columns can be told apart.
LogItem At(LogItem item, const std::string& start, const std::string& end)
{
    item[LogStart] = start;
    item[LogEnd] = end;
    return item;
}

// Three plain MakeItem("DMR") items expect "145.000000,DMR,,3,15.750": the default item is 145 MHz
// at level -056 with 5.250 s of airtime, and 3 × 5.250 = 15.750.
struct SummaryCase {
    const char* name;
    std::vector<LogList> recordings; // each added on its own, as kolvane-cli adds one recording after another
    // Empty means the output is the header alone, as in the first case, where one empty recording
    // adds no row.
    std::string csv;                 // everything after the header
};

// In the blanks case the texts trim to the same key, so all three items, across two Adds, become
// one row with count 3, airtime 15.750, and levels from -70 to -40; the level text "-056" is
// written as -56. In the ordering case DMR leads with count 2, and P25 and EJ-47 tie on count and
// 9.000 s, so the frequency text, 145 before 351, puts P25 first.
const SummaryCase kCases[] = {
    {"Nothing_HeaderAlone", {{}}, ""},
    {"BlanksAroundFieldsStripped_InnerKept_OneRow",
     {{MakeItem("P25", "-056", " 145.000000", "NAC:0x293 "), MakeItem("P25 ", "-070", "145.000000", "NAC:0x293")},
      {MakeItem(" P25", "-040", "  145.000000 ", " NAC:0x293")}},
     "145.000000,P25,NAC:0x293,3,15.750,2024/05/01 12:34:56,2024/05/01 12:35:01,-70,-40\r\n"},
    {"InnerBlanksKept_TwoRows",
     {{MakeItem("D-STAR", "-056", " 438.250000", "CQCQCQ  JE2KLM"),
       MakeItem("D-STAR", "-056", " 438.250000", "CQCQCQ JE2KLM")}},
     "438.250000,D-STAR,CQCQCQ  JE2KLM,1,5.250,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"
     "438.250000,D-STAR,CQCQCQ JE2KLM,1,5.250,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"},
    {"OrderedByCountThenAirtimeThenTextsInByteOrder",
     {{MakeItem("DMR", "-056", " 439.000000", "CC:01", "  1.000"),
       MakeItem("DMR", "-056", " 439.000000", "CC:01", "  1.000"),
       MakeItem("P25", "-056", " 145.000000", "", "  9.000"), MakeItem("EJ-47", "-056", " 351.000000", "", "  9.000"),
       MakeItem("ANALOG", "-056", " 146.000000", "", "  2.000")}},
     "439.000000,DMR,CC:01,2,2.000,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"
     "145.000000,P25,,1,9.000,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"
     "351.000000,EJ-47,,1,9.000,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"
     "146.000000,ANALOG,,1,2.000,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"},
    // 0.1 added ten times is not 1.0 in doubles; in thousandths it is.
    {"AirtimeSummedExactly",
     {LogList(10, MakeItem("YAESU", "-056", " 144.000000", "MODE:DN", "  0.100"))},
     "144.000000,YAESU,MODE:DN,10,1.000,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"},
    {"FirstIsSmallestStartLastIsLargestEnd_AcrossRecordings",
     {{At(MakeItem("DMR"), "2024/05/02 08:00:00", "2024/05/02 08:00:04")},
      {At(MakeItem("DMR"), "2024/05/01 23:59:58", "2024/05/02 00:00:01"),
       At(MakeItem("DMR"), "2024/05/03 10:00:00", "2024/05/03 10:00:09")}},
     "145.000000,DMR,,3,15.750,2024/05/01 23:59:58,2024/05/03 10:00:09,-56,-56\r\n"},
    {"NegativeAirtime_SignInFront",
     {{MakeItem("DMR", "-056", " 439.000000", "CC:01", " -1.000"),
       MakeItem("DMR", "-056", " 439.000000", "CC:01", " -0.500")},
      {MakeItem("P25", "-056", " 145.000000", "", " -0.250")}},
     "439.000000,DMR,CC:01,2,-1.500,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"
     "145.000000,P25,,1,-0.250,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"},
    {"FieldsWithCommaQuoteOrLineBreak_Quoted",
     {{MakeItem("ANALOG", "-056", " 146.000000", "NFM, \"CTCSS\"\nx")}},
     "146.000000,ANALOG,\"NFM, \"\"CTCSS\"\"\nx\",1,5.250,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"},
};

class SummaryTest : public testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTest, CsvText_GroupsOrdersAndSums)
{
    // Each case also shows how the rows are ordered, so a change to the sort shows up as a wrong
    // line order even when the sums are right.
    const SummaryCase& c = GetParam();
    CActivitySummary summary;
    for (const LogList& recording : c.recordings)
        summary.Add(recording);
    // CsvText is static and takes the rows, so the same writer can serve rows that were edited
    // after Rows().
    EXPECT_EQ(CActivitySummary::CsvText(summary.Rows()), kHeader + c.csv);
}

INSTANTIATE_TEST_SUITE_P(ActivitySummary, SummaryTest, testing::ValuesIn(kCases), CaseName());

// The summary's columns with Name and Group added; an unnamed row ends in two empty fields, ",,".
const std::string kNamedHeader = "Frequency(MHz),Mode,Information,Count,Airtime(s),First,Last,Level min,Level max,"
                                 "Name,Group\r\n";
// One line per group; Channels counts the rows merged into it, and Count sums their items.
const std::string kGroupHeader = "Group,Channels,Count,Airtime(s),First,Last,Level min,Level max\r\n";

struct NamesCase {
    const char* name;
    // Empty text stands for having no list at all.
    std::string list; // the channel list's text
    LogList items;
    std::string named;  // CsvTextWithNames after ApplyNames, after the header
    std::string groups; // GroupCsvText of ByGroup, after the header
};

// In the groups case Fire holds 154.1 (1 item, 1.000 s) and 154.2 (2 items, 3.000 s): 2 channels,
// 3 items, 4.000 s, levels -90 to -40. The empty group holds 157.0, named with no group, and the
// unnamed 158.0: 2 channels, 3 items, 3.000 s. Both groups count 3, so the larger airtime puts
// Fire first.
const NamesCase kNamesCases[] = {
    {"NothingCounted_HeadersAlone", "Frequency,Name,Group\n145.0,Pilots,Harbour\n", {}, "", ""},
    // Without a list every row has the empty name and group, and all of them add up to the one row of no group.
    {"EmptyList_NoNames_AllInTheEmptyGroup",
     "",
     {MakeItem("DMR", "-056", " 439.000000", "CC:01"), MakeItem("P25", "-070", " 145.000000", "NAC:0x293")},
     "145.000000,P25,NAC:0x293,1,5.250,2024/05/01 12:34:56,2024/05/01 12:35:01,-70,-70,,\r\n"
     "439.000000,DMR,CC:01,1,5.250,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56,,\r\n",
     ",2,2,10.500,2024/05/01 12:34:56,2024/05/01 12:35:01,-70,-56\r\n"},
    // The rule with the most conditions wins; a rule of a mode or a code the row lacks does not apply; blanks around
    // the row's texts do not count.
    {"MostConditionsWin_NonMatchingRulesSkipped",
     "Frequency,Mode,Match,Name,Group\n"
     "439.0,,,Repeater,Club\n"
     "439.0,DMR,CC:01,Repeater slot,Club\n"
     "439.0,DMR,CC:02,Other code,Elsewhere\n"
     "145.0,P25,,Wrong mode,Elsewhere\n",
     {MakeItem("DMR", "-056", " 439.000000", "CC:01 "), MakeItem("ANALOG", "-056", " 439.000000", "NFM"),
      MakeItem("ANALOG", "-056", " 145.000000", "NFM")},
     "145.000000,ANALOG,NFM,1,5.250,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56,,\r\n"
     "439.000000,ANALOG,NFM,1,5.250,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56,Repeater,Club\r\n"
     "439.000000,DMR,CC:01,1,5.250,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56,Repeater slot,Club\r\n",
     "Club,2,2,10.500,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"
     ",1,1,5.250,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"},
    // A group adds up its channels: counts and airtime summed, the earliest first, the latest last, the widest level
    // range; groups by count, then airtime, then name; a named channel of no group is in the empty group.
    {"GroupsAddUp_OrderedByCountThenAirtimeThenGroup",
     "Frequency,Name,Group\n"
     "154.1,Dispatch north,Fire\n"
     "154.2,Dispatch south,Fire\n"
     "156.8,Channel 16,Marine\n"
     "157.0,Port ops,\n",
     {At(MakeItem("ANALOG", "-040", " 154.100000", "", "  1.000"), "2024/05/01 08:00:00", "2024/05/01 08:00:01"),
      At(MakeItem("ANALOG", "-090", " 154.200000", "", "  2.500"), "2024/05/02 09:00:00", "2024/05/02 09:00:03"),
      At(MakeItem("ANALOG", "-060", " 154.200000", "", "  0.500"), "2024/04/30 23:00:00", "2024/04/30 23:00:01"),
      MakeItem("ANALOG", "-056", " 156.800000", "", "  1.000"),
      MakeItem("ANALOG", "-056", " 156.800000", "", "  1.000"),
      MakeItem("ANALOG", "-056", " 157.000000", "", "  1.000"),
      MakeItem("ANALOG", "-056", " 157.000000", "", "  1.000"),
      MakeItem("ANALOG", "-056", " 158.000000", "", "  1.000")},
     "154.200000,ANALOG,,2,3.000,2024/04/30 23:00:00,2024/05/02 09:00:03,-90,-60,Dispatch south,Fire\r\n"
     "156.800000,ANALOG,,2,2.000,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56,Channel 16,Marine\r\n"
     "157.000000,ANALOG,,2,2.000,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56,Port ops,\r\n"
     "154.100000,ANALOG,,1,1.000,2024/05/01 08:00:00,2024/05/01 08:00:01,-40,-40,Dispatch north,Fire\r\n"
     "158.000000,ANALOG,,1,1.000,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56,,\r\n",
     "Fire,2,3,4.000,2024/04/30 23:00:00,2024/05/02 09:00:03,-90,-40\r\n"
     ",2,3,3.000,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"
     "Marine,1,2,2.000,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"},
    {"NameAndGroupWithCommaOrQuote_Quoted",
     "Frequency,Name,Group\n"
     "145.0,\"Pilots, harbour\",\"The \"\"west\"\" side\"\n",
     {MakeItem("ANALOG")},
     "145.000000,ANALOG,,1,5.250,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56,\"Pilots, harbour\","
     "\"The \"\"west\"\" side\"\r\n",
     "\"The \"\"west\"\" side\",1,1,5.250,2024/05/01 12:34:56,2024/05/01 12:35:01,-56,-56\r\n"},
};

class NamesTest : public testing::TestWithParam<NamesCase> {};

TEST_P(NamesTest, ApplyNamesAndByGroup_CsvOfEach)
{
    const NamesCase& c = GetParam();
    // An empty list is default-built rather than parsed, so the case runs without any list.
    const CChannelList channels = c.list.empty() ? CChannelList() : CChannelList::Parse(c.list);
    // Stops at once if the list text failed to parse, so a bad fixture cannot pass as the names
    // simply not applying.
    ASSERT_FALSE(channels.Damaged());
    CActivitySummary summary;
    summary.Add(c.items);
    std::vector<CActivitySummary::Row> rows = summary.Rows();
    // Taken before ApplyNames so that the last check can compare against it.
    const std::string plain = CActivitySummary::CsvText(rows);
    // Changes the rows in place; both the named CSV and ByGroup read the names stored in them.
    CActivitySummary::ApplyNames(rows, channels);
    EXPECT_EQ(CActivitySummary::CsvTextWithNames(rows), kNamedHeader + c.named);
    EXPECT_EQ(CActivitySummary::GroupCsvText(CActivitySummary::ByGroup(rows)), kGroupHeader + c.groups);
    // The names change nothing of the summary's own CSV.
    EXPECT_EQ(CActivitySummary::CsvText(rows), plain);
}

INSTANTIATE_TEST_SUITE_P(ActivitySummary, NamesTest, testing::ValuesIn(kNamesCases), CaseName());

// Names are looked up again from the list of the moment: a row named by an earlier list and not by the current one
// loses its name.
TEST(ActivitySummaryNames, ApplyNames_AgainWithAnotherList_NamesOfTheNewList)
{
    // Both rows tie on count and airtime, so the frequency text orders them: 145 first, then 439.
    CActivitySummary summary;
    summary.Add(LogList{MakeItem("DMR", "-056", " 439.000000", "CC:01"), MakeItem("P25", "-056", " 145.000000")});
    std::vector<CActivitySummary::Row> rows = summary.Rows();
    // After the first list the rows are named Old/Club and Gone/X.
    CActivitySummary::ApplyNames(rows, CChannelList::Parse("Frequency,Name,Group\n439.0,Old,Club\n145.0,Gone,X\n"));
    // The second list names only 439.0 and gives it no group, so this call must clear the 145 row
    // and the old group rather than keep them.
    CActivitySummary::ApplyNames(rows, CChannelList::Parse("Frequency,Name,Group\n439.0,New,\n"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].m_frequency, "145.000000");
    EXPECT_EQ(rows[0].m_name, "");
    EXPECT_EQ(rows[0].m_group, "");
    EXPECT_EQ(rows[1].m_name, "New");
    EXPECT_EQ(rows[1].m_group, "");
}

struct AirtimeCase {
    const char* name;
    // Thousandths of a second; 15750 is written as 15.750.
    int64_t airtimeMs;
    const char* text;
};

// A receiver's Audio Length is never negative, but a damaged recording's may read so; the sum keeps its sign.
const AirtimeCase kAirtimeCases[] = {
    {"Zero", 0, "0.000"},
    {"Thousandth", 1, "0.001"},
    {"WholeAndPart", 15750, "15.750"},
    {"WholeSecondsOnly", 3000, "3.000"},
    {"NegativeBelowASecond", -500, "-0.500"},
    {"NegativeThousandth", -1, "-0.001"},
    {"NegativeWithWholeSeconds", -1500, "-1.500"},
    {"Largest", INT64_MAX, "9223372036854775.807"},
    {"Smallest", INT64_MIN, "-9223372036854775.808"},
};

class AirtimeTest : public testing::TestWithParam<AirtimeCase> {};

// The CSV and the Summary window both write airtime through AirtimeText.
TEST_P(AirtimeTest, AirtimeText_Thousandths_SecondsWithThreeDecimalsSignInFront)
{
    // At INT64_MIN the magnitude 9223372036854775808 has no positive int64_t, so the expected text
    // shows the value is written whole, with every digit and the sign in front.
    EXPECT_EQ(CActivitySummary::AirtimeText(GetParam().airtimeMs), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(ActivitySummary, AirtimeTest, testing::ValuesIn(kAirtimeCases), CaseName());

// Each case gives a field and the exact text it must become when appended.
struct FieldCase {
    const char* name;
    std::string field;
    std::string written;
};

// Only a comma, a double quote, a CR or an LF makes a field quoted, and each quote inside is
// doubled: say "hi" becomes "say ""hi""". Blanks alone and an empty field stay as they are.
const FieldCase kFieldCases[] = {
    {"Plain_AsItStands", "CC:01 RAN 3", "CC:01 RAN 3"},
    {"Empty_Empty", "", ""},
    {"Comma_Quoted", "a,b", "\"a,b\""},
    {"Quote_QuotedAndDoubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
    {"CarriageReturn_Quoted", "a\rb", "\"a\rb\""},
    {"LineFeed_Quoted", "a\nb", "\"a\nb\""},
};

class FieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldTest, AppendCsvField_QuotesOnlyWhatNeedsIt)
{
    // The line already holds text, so the check also shows that the field is added after it and
    // that nothing before it changes.
    std::string line = "x,";
    AppendCsvField(line, GetParam().field);
    EXPECT_EQ(line, "x," + GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(CsvField, FieldTest, testing::ValuesIn(kFieldCases), CaseName());

} // namespace
