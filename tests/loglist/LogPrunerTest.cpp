/*
 * Tests MergeLog, which drops each item whose Audio Length reads below one second and keeps the
 * rest in order. It writes a banner, then one delete line per dropped item listing every field in
 * brackets. The parameterized test builds the expected list and trace from the kept indexes, so
 * the output order is checked along with the count.
 */
#include "loglist/LogPruner.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/loglist/LogItems.h"
#include "tests/support/CaseName.h"

namespace {

// Every MergeLog call writes this banner first, even on an empty list.
const std::string kBanner = "==================== merge ===========================\n";

struct MergeCase {
    const char* name;
    std::vector<std::string> lengths; // Audio Length of each item, in list order
    std::vector<int> kept;            // indexes of the items that stay
};

// The length is read as a number prefix: "1.5s" reads as 1.5 and "0.99e1" as 9.9. Empty text,
// "abc" and " x2" read as 0 and drop, as do negatives.
const MergeCase kMergeCases[] = {
    {"EmptyList", {}, {}},
    {"ExactlyOneSecond_Stays", {"  1.000"}, {0}},
    {"JustUnderOneSecond_Goes", {"  0.999"}, {}},
    {"ShortFirstAndLast", {"  0.100", "  2.000", "  3.000", "  0.500"}, {1, 2}},
    {"ShortRunInTheMiddle", {"  5.000", "  0.100", "  0.200", "  0.300", "  6.000"}, {0, 4}},
    {"EveryItemShort", {"  0.100", "  0.200", "  0.300"}, {}},
    {"EmptyOrNotNumber_ReadsZero", {"", "abc", "  1.500", " x2"}, {2}},
    {"NegativeLength_Goes", {" -3.000", "  1.000"}, {1}},
    {"NumberPrefixIsRead", {"1.5s", "0.99e1"}, {0, 1}},
};

class MergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, MergeLog_Lengths_DropsUnderOneSecondInOrder)
{
    const MergeCase& c = GetParam();
    LogList logs;
    for (std::size_t i = 0; i < c.lengths.size(); ++i) {
        // A distinct information text per item keeps otherwise equal items distinguishable when
        // the lists are compared.
        LogItem item = MakeItem("DMR", "-056", " 145.000000", "CC:0" + std::to_string(i) + " ", c.lengths[i]);
        logs.push_back(item);
    }
    const LogList before = logs;
    std::string trace;
    Console console(&trace);
    MergeLog(logs, console);

    LogList expected;
    std::string expectedTrace = kBanner;
    // k walks the ascending kept indexes. An item that does not match the next kept index is
    // expected to have been deleted.
    for (std::size_t i = 0, k = 0; i < before.size(); ++i) {
        if (k < c.kept.size() && c.kept[k] == static_cast<int>(i)) {
            expected.push_back(before[i]);
            ++k;
            continue;
        }
        expectedTrace += "delete:";
        // Every field, including the last, is followed by ", ", and then the line ends.
        for (int f = 0; f < kLogFieldCount; ++f)
            expectedTrace += "[" + before[i][f] + "], ";
        expectedTrace += "\n";
    }
    EXPECT_EQ(logs, expected);
    EXPECT_EQ(trace, expectedTrace);
}

INSTANTIATE_TEST_SUITE_P(LogPruner, MergeTest, testing::ValuesIn(kMergeCases), CaseName());

TEST(LogPruner, MergeLog_DeleteLine_ExactBytes)
{
    LogList logs = {MakeItem("P25", "-056", " 145.000000", "NAC:0x293 ", "  0.353")};
    std::string trace;
    Console console(&trace);
    MergeLog(logs, console);
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(trace, kBanner + "delete:[2024/05/01 12:34:56], [2024/05/01 12:35:01], [ 145.000000], [-056], [P25], "
                               "[NAC:0x293 ], [00:00:04:87], [  0.353], \n");
}

TEST(LogPruner, MergeLog_PercentInField_WrittenAsIs)
{
    LogList logs = {MakeItem("ANALOG", "-056", " 145.000000", "NFM CTCSS:%s%d", "  0.100")};
    std::string trace;
    Console console(&trace);
    MergeLog(logs, console);
    // Percent signs in a field appear literally, so field text is not used as a format string.
    EXPECT_NE(trace.find("[NFM CTCSS:%s%d], "), std::string::npos) << trace;
}

} // namespace
