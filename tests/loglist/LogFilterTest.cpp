/*
 * Tests the log filter. Keep decides for one item from the mode flags, the level range and the
 * frequency and information substrings, and writes a message to the console for a mode it does not
 * know. Apply runs that test over a full list, rebuilds the list of kept indexes and reports
 * progress. Each parameterized case starts from ShowAll and changes only what its setter sets. A
 * Console built on a string collects what the filter writes, so the exact message text can be
 * compared.
 */
#include "loglist/LogFilter.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/loglist/LogItems.h"
#include "tests/support/CaseName.h"

namespace {

// SetDefault turns on all nine mode flags and level ALL and empties both text filters, as the
// SetDefault test below checks, so a fresh filter keeps every item.
CLogFilter ShowAll()
{
    CLogFilter filter;
    filter.SetDefault();
    return filter;
}

// One Keep case: the item, the setter applied after ShowAll, whether Keep should keep the item,
// and the exact console text expected.
struct KeepCase {
    const char* name;
    LogItem item;
    void (*set)(CLogFilter&);
    bool kept;
    const char* console; // what the test writes, with index 7
};

void Nothing(CLogFilter&)
{
}
void AllModesOff(CLogFilter& f)
{
    // Zeroing every flag means only the flag a setter turns on afterwards can let an item through.
    for (int& flag : f.m_modeFlag)
        flag = 0;
}
void OnlyDmr(CLogFilter& f)
{
    AllModesOff(f);
    // Index 7 is the flag that "DMR" items follow in these cases.
    f.m_modeFlag[7] = 1;
}
void OnlyFirstMode(CLogFilter& f)
{
    AllModesOff(f);
    f.m_modeFlag[0] = 1;
}
void FlagTwo(CLogFilter& f)
{
    f.m_modeFlag[7] = 2; // only 1 shows
}
void Level80To60(CLogFilter& f)
{
    // Turning m_levelAll off enables the range test. Both bounds are inclusive: -080 and -060
    // pass, while -081 and -059 drop.
    f.m_levelAll = false;
    f.m_levelL = -80.0;
    f.m_levelH = -60.0;
}
void LevelOff80To60(CLogFilter& f)
{
    Level80To60(f);
    // The bounds stay set, but with level ALL on they are ignored, so -200 still passes.
    f.m_levelAll = true;
}
// A range of 0 to 0 shows that the text "abc" is read as 0 and passes, like "0000".
void LevelZero(CLogFilter& f)
{
    f.m_levelAll = false;
    f.m_levelL = 0.0;
    f.m_levelH = 0.0;
}
void Freq1453(CLogFilter& f)
{
    f.m_freqFilter = "145.3";
}
void Freq1453Blank(CLogFilter& f)
{
    // The trailing blank is part of the searched text, so " 145.300000" does not contain it.
    f.m_freqFilter = "145.3 ";
}
void InfoNac(CLogFilter& f)
{
    f.m_infoFilter = "NAC";
}
void InfoNacSmall(CLogFilter& f)
{
    // Lowercase "nac" misses "NAC:0x293 " because the information match is case-sensitive.
    f.m_infoFilter = "nac";
}
// Every mode is off while the information would match. The item is still dropped, and a known mode
// writes nothing.
void InfoAndModeOff(CLogFilter& f)
{
    AllModesOff(f);
    f.m_infoFilter = "NAC";
}

// Unknown modes ("dmr", blanks, empty) follow flag 0 and write the message even when they are
// dropped. An empty information field never contains "NAC".
const KeepCase kKeepCases[] = {
    {"DefaultKeepsEverything", MakeItem("DMR"), Nothing, true, ""},
    {"ModeFlagOff_Drops", MakeItem("P25"), OnlyDmr, false, ""},
    {"ModeFlagOn_Keeps", MakeItem("DMR"), OnlyDmr, true, ""},
    {"ModeFlagNotOne_Drops", MakeItem("DMR"), FlagTwo, false, ""},
    {"NxdnFollowsFifthFlag", MakeItem("T98/NXDN"),
     [](CLogFilter& f) {
         // "T98/NXDN" follows flag index 4.
         AllModesOff(f);
         f.m_modeFlag[4] = 1;
     },
     true, ""},
    {"TetraFollowsNinthFlag", MakeItem("TETRA"),
     [](CLogFilter& f) {
         // "TETRA" follows flag index 8.
         AllModesOff(f);
         f.m_modeFlag[8] = 1;
     },
     true, ""},
    {"UnknownMode_FollowsFirstFlagAndSays", MakeItem("dmr"), OnlyFirstMode, true, "No.    7:mode no error\n"},
    {"UnknownMode_FirstFlagOff_StillSays", MakeItem("      "), OnlyDmr, false, "No.    7:mode no error\n"},
    {"UnknownMode_SaysEvenWhenTextTestFails", MakeItem(""), InfoNac, false, "No.    7:mode no error\n"},
    {"LevelLowerBound_Inclusive", MakeItem("DMR", "-080"), Level80To60, true, ""},
    {"LevelUpperBound_Inclusive", MakeItem("DMR", "-060"), Level80To60, true, ""},
    {"LevelBelow_Drops", MakeItem("DMR", "-081"), Level80To60, false, ""},
    {"LevelAbove_Drops", MakeItem("DMR", "-059"), Level80To60, false, ""},
    {"LevelAll_IgnoresRange", MakeItem("DMR", "-200"), LevelOff80To60, true, ""},
    {"LevelNotNumber_ReadsZero", MakeItem("DMR", "abc"), LevelZero, true, ""},
    {"LevelZeroText", MakeItem("DMR", "0000"), LevelZero, true, ""},
    {"FreqContainedAnywhere", MakeItem("DMR", "-056", " 145.300000"), Freq1453, true, ""},
    {"FreqNotContained", MakeItem("DMR", "-056", " 145.200000"), Freq1453, false, ""},
    {"FreqTrailingBlankCounts", MakeItem("DMR", "-056", " 145.300000"), Freq1453Blank, false, ""},
    {"InfoContained", MakeItem("P25", "-056", " 145.000000", "NAC:0x293 "), InfoNac, true, ""},
    {"InfoCaseSensitive", MakeItem("P25", "-056", " 145.000000", "NAC:0x293 "), InfoNacSmall, false, ""},
    {"InfoFilterOnEmptyField_Drops", MakeItem("EJ-47"), InfoNac, false, ""},
    {"ModeTestedFirst", MakeItem("P25", "-056", " 145.000000", "NAC:0x293 "), InfoAndModeOff, false, ""},
};

class KeepTest : public testing::TestWithParam<KeepCase> {};

TEST_P(KeepTest, Keep_Item_FollowsFilterState)
{
    const KeepCase& c = GetParam();
    CLogFilter filter = ShowAll();
    // The setter runs after ShowAll, so each case starts from a filter that keeps everything.
    c.set(filter);
    std::string trace;
    Console console(&trace);
    // The index 7 passed here is the number that appears in the message as "No.    7".
    EXPECT_EQ(filter.Keep(c.item, 7, console), c.kept);
    EXPECT_EQ(trace, c.console);
}

// CaseName is passed as the name generator for each instance.
INSTANTIATE_TEST_SUITE_P(LogFilter, KeepTest, testing::ValuesIn(kKeepCases), CaseName());

TEST(LogFilter, Apply_KeepsOrderAndReportsProgress)
{
    // Flags 0 and 1 are off, so P25 and the unknown "XX" drop and only the two DMR items stay.
    // Only XX writes the message, using its full-list index 3.
    const LogList all = {MakeItem("DMR", "-010"), MakeItem("P25", "-020"), MakeItem("DMR", "-030"),
                         MakeItem("XX", "-040")};
    CLogFilter filter = ShowAll();
    filter.m_modeFlag[0] = 0; // hides ANALOG and the unknown mode
    filter.m_modeFlag[1] = 0; // hides P25
    // The stale contents {3, 1} are replaced rather than appended to, giving {0, 2}.
    LogIndexList shown = {3, 1};
    std::string trace;
    Console console(&trace);
    std::vector<std::pair<int, int>> progress;
    // The callback gets one call per item with its index and the list size, then a closing (0, n).
    ASSERT_TRUE(filter.Apply(all, shown, console, [&](int i, int n) { progress.emplace_back(i, n); }));
    EXPECT_EQ(shown, (LogIndexList{0, 2}));
    // ShownLogs reads the kept items through the index list.
    const ShownLogs rows(all, shown);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], all[0]);
    EXPECT_EQ(rows[1], all[2]);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {0, 4}}));
    EXPECT_EQ(trace, "No.    3:mode no error\n");
}

TEST(LogFilter, Apply_EmptyList_ReportsProgressOnce)
{
    CLogFilter filter = ShowAll();
    LogIndexList shown = {0};
    Console console;
    std::vector<std::pair<int, int>> progress;
    // On an empty list, Apply returns true, clears shown and makes one progress call, (0, 0).
    ASSERT_TRUE(filter.Apply({}, shown, console, [&](int i, int n) { progress.emplace_back(i, n); }));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(LogFilter, Apply_LowerAboveUpper_StopsOnlyWhileTheLevelTestIsOn)
{
    const LogList all = {MakeItem("XX")};
    const LogIndexList before = {0, 0};
    for (const bool levelAll : {false, true}) {
        SCOPED_TRACE(levelAll ? "level ALL" : "level test on");
        CLogFilter filter = ShowAll();
        filter.m_levelAll = levelAll;
        filter.m_levelL = 10.0;
        filter.m_levelH = 5.0;
        LogIndexList shown = before;
        std::string trace;
        Console console(&trace);
        int calls = 0;
        // With the test on and lower 10 above upper 5, Apply returns false before any progress
        // call, leaving shown and the trace as they were.
        EXPECT_EQ(filter.Apply(all, shown, console, [&](int, int) { ++calls; }), levelAll);
        if (levelAll) {
            // The bounds are neither checked nor used: the item passes whatever its level.
            EXPECT_EQ(shown, LogIndexList{0});
            // There are two calls: one for the single item, plus the closing one.
            EXPECT_EQ(calls, 2);
            EXPECT_EQ(trace, "No.    0:mode no error\n");
        } else {
            EXPECT_EQ(shown, before);
            EXPECT_EQ(calls, 0);
            EXPECT_EQ(trace, "");
        }
    }
}

TEST(LogFilter, Apply_AfterTheFullListGrew_NamesTheSameItems)
{
    // A pass during a load names items by index; the list grows (and moves) after it, and the rows still read the
    // items the pass kept.
    LogList all = {MakeItem("DMR"), MakeItem("P25"), MakeItem("DMR", "-030")};
    CLogFilter filter = ShowAll();
    filter.m_modeFlag[1] = 0;
    LogIndexList shown;
    Console console;
    // The progress callback is left out here.
    ASSERT_TRUE(filter.Apply(all, shown, console));
    // Growing the vector can move its storage. Since shown holds indexes rather than pointers, the
    // rows stay right.
    for (int i = 0; i < 1000; ++i)
        all.push_back(MakeItem("P25"));
    const ShownLogs rows(all, shown);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][LogMode], "DMR");
    EXPECT_EQ(rows[1][LogLevel], "-030");
    // With two rows, Holds(2) answers false.
    EXPECT_FALSE(rows.Holds(2));
}

TEST(LogFilter, SetDefault_ShowsEverythingKeepsLevelBounds)
{
    CLogFilter filter;
    filter.m_levelL = -50.0;
    filter.m_levelH = -40.0;
    filter.m_infoFilter = "x";
    filter.m_freqFilter = "y";
    // SetDefault resets the flags, level ALL and the text filters, but leaves m_levelL and
    // m_levelH unchanged.
    filter.SetDefault();
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(filter.m_modeFlag[k], 1) << k;
    EXPECT_TRUE(filter.m_levelAll);
    EXPECT_EQ(filter.m_levelL, -50.0);
    EXPECT_EQ(filter.m_levelH, -40.0);
    EXPECT_EQ(filter.m_infoFilter, "");
    EXPECT_EQ(filter.m_freqFilter, "");
}

TEST(LogFilter, CountText_ShownOfAll)
{
    // The text has the form shown/all followed by " log(s)", including for zero.
    EXPECT_EQ(CLogFilter::CountText(0, 0), "0/0 log(s)");
    EXPECT_EQ(CLogFilter::CountText(3, 12), "3/12 log(s)");
}

} // namespace
