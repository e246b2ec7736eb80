#include "loglist/ActivitySummary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loglist/CsvField.h"
#include "tests/loglist/LogItems.h"
#include "tests/support/CaseName.h"

namespace {

const std::string kHeader = "Frequency(MHz),Mode,Information,Count,Airtime(s),First,Last,Level min,Level max\r\n";

LogItem At(LogItem item, const std::string& start, const std::string& end)
{
    item[LogStart] = start;
    item[LogEnd] = end;
    return item;
}

struct SummaryCase {
    const char* name;
    std::vector<LogList> recordings; // each added on its own, as kolvane-cli adds one recording after another
    std::string csv;                 // everything after the header
};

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
    const SummaryCase& c = GetParam();
    CActivitySummary summary;
    for (const LogList& recording : c.recordings)
        summary.Add(recording);
    EXPECT_EQ(CActivitySummary::CsvText(summary.Rows()), kHeader + c.csv);
}

INSTANTIATE_TEST_SUITE_P(ActivitySummary, SummaryTest, testing::ValuesIn(kCases), CaseName());

struct AirtimeCase {
    const char* name;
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
    EXPECT_EQ(CActivitySummary::AirtimeText(GetParam().airtimeMs), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(ActivitySummary, AirtimeTest, testing::ValuesIn(kAirtimeCases), CaseName());

struct FieldCase {
    const char* name;
    std::string field;
    std::string written;
};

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
    std::string line = "x,";
    AppendCsvField(line, GetParam().field);
    EXPECT_EQ(line, "x," + GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(CsvField, FieldTest, testing::ValuesIn(kFieldCases), CaseName());

} // namespace
