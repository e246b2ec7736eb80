/*
 * Tests the channel list, a CSV text whose rules give names and groups to logged transmissions by
 * frequency, mode and match condition. The tests start with the parts of a rule: megahertz text,
 * mode words and match words. They then parse whole lists in several column layouts and check
 * which rule wins when several fit. They also cover the per-item rule cache and the log filter by
 * name and group. Edits must rewrite only the lines they touch, and loading and saving go through
 * a file system in memory. Parse is the way in for every list, and each edited text is parsed
 * again to check the change.
 */
#include "loglist/ChannelList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/MemoryFileSystem.h"
#include "lang/Language.h"
#include "loglist/ChannelFile.h"
#include "loglist/LogFilter.h"

#include "tests/loglist/LogItems.h"
#include "tests/support/CaseName.h"

namespace {

// --- Reading the parts of a rule -------------------------------------------------------------------------------

struct ChannelMegahertzCase {
    const char* name;
    const char* text;
    // ok is what ReadMegahertz must return; hz is checked only when ok is true.
    bool ok;
    int64_t hz;
};

// Whole hertz come from up to six decimals of megahertz, rounded at the seventh. 145.1234565 is
// 145123456.5 Hz and becomes 145123457, while 145.1234564 becomes 145123456. A minus sign, units,
// a comma, a second point and a million megahertz are all refused.
const ChannelMegahertzCase kMegahertzCases[] = {
    {"AsTheListShowsIt", "  145.300000", true, 145300000},
    {"FewDecimals", "145.3", true, 145300000},
    {"NoDecimals", "446", true, 446000000},
    {"LeadingPoint", ".5", true, 500000},
    {"TrailingPoint", "27.", true, 27000000},
    {"SeventhDecimalRoundsUp", "145.1234565", true, 145123457},
    {"SeventhDecimalRoundsDown", "145.1234564", true, 145123456},
    {"Plus", "+12.5", true, 12500000},
    {"Empty", "", false, 0},
    {"PointAlone", ".", false, 0},
    {"Negative", "-145.3", false, 0},
    {"Letters", "145.3 MHz", false, 0},
    {"Comma", "145,3", false, 0},
    {"AMillionMegahertz", "1000000", false, 0},
    {"TwoPoints", "1.2.3", false, 0},
};

class ChannelMegahertzTest : public testing::TestWithParam<ChannelMegahertzCase> {};

TEST_P(ChannelMegahertzTest, ReadsWholeHertz)
{
    const ChannelMegahertzCase& c = GetParam();
    // hz starts at -1, and every expected value is zero or more, so a result the call never wrote
    // cannot pass.
    int64_t hz = -1;
    EXPECT_EQ(CChannelList::ReadMegahertz(c.text, hz), c.ok);
    if (c.ok) {
        EXPECT_EQ(hz, c.hz);
        int64_t again = -1;
        // Round trip: the text MegahertzText writes must read back to the same hertz, because
        // edited lists are written with it and parsed again.
        ASSERT_TRUE(CChannelList::ReadMegahertz(CChannelList::MegahertzText(hz), again));
        EXPECT_EQ(again, hz);
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelMegahertzTest, testing::ValuesIn(kMegahertzCases), CaseName());

struct ChannelWordCase {
    const char* name;
    // Picks which of the three readers the case runs.
    enum { Mode, Match, MatchOfInformation } what;
    const char* text;
    const char* expected;
};

// ModeOf maps the words lists use to the log's mode names in any case, and gives an empty string
// for a mode it does not know. MatchOf rewrites tone and code words into the log's form: "3F1 NAC"
// becomes "NAC:0x3f1", "CC1" becomes "CC:01" and "RAN 1" becomes "RAN:001". Squelch words such as
// CSQ and TSQL give no condition, and other text is kept, trimmed. MatchOfInformation takes the
// first known condition from a logged field. It skips WC:367, which MatchOf keeps, and gives
// RAN:044.
const ChannelWordCase kWordCases[] = {
    {"ModeAsTheListNamesIt", ChannelWordCase::Mode, "T98/NXDN", "T98/NXDN"},
    {"ModeInAnyCase", ChannelWordCase::Mode, "dmr", "DMR"},
    {"ModeNarrowFm", ChannelWordCase::Mode, "FMN", "ANALOG"},
    {"ModeAm", ChannelWordCase::Mode, "AM", "ANALOG"},
    {"ModeP25PhaseTwo", ChannelWordCase::Mode, "P25 Phase II", "P25"},
    {"ModeNxdn", ChannelWordCase::Mode, "NXDN48", "T98/NXDN"},
    {"ModeFusion", ChannelWordCase::Mode, "C4FM", "YAESU"},
    {"ModeDstarWithoutDash", ChannelWordCase::Mode, "DSTAR", "D-STAR"},
    {"ModeDpmr", ChannelWordCase::Mode, "DPMR", "dPMR"},
    {"ModeUnknown", ChannelWordCase::Mode, "Telemetry", ""},
    {"MatchCarrierSquelch", ChannelWordCase::Match, "CSQ", ""},
    {"MatchTonePl", ChannelWordCase::Match, "67.0 PL", "CTCSS:67.0"},
    {"MatchToneBare", ChannelWordCase::Match, "156.7", "CTCSS:156.7"},
    {"MatchToneAsLogged", ChannelWordCase::Match, "CTCSS:88.5", "CTCSS:88.5"},
    {"MatchDcsDpl", ChannelWordCase::Match, "023 DPL", "DCS:023"},
    {"MatchDcsNormal", ChannelWordCase::Match, "D023N", "DCS:023"},
    {"MatchNacSpaced", ChannelWordCase::Match, "NAC 293", "NAC:0x293"},
    {"MatchNacAfter", ChannelWordCase::Match, "3F1 NAC", "NAC:0x3f1"},
    {"MatchNacAsLogged", ChannelWordCase::Match, "NAC:0x3f1", "NAC:0x3f1"},
    {"MatchColourCode", ChannelWordCase::Match, "CC1", "CC:01"},
    {"MatchColourCodeAsLogged", ChannelWordCase::Match, "CC:10", "CC:10"},
    {"MatchRan", ChannelWordCase::Match, "RAN 1", "RAN:001"},
    {"MatchToneModeWord", ChannelWordCase::Match, "TSQL", ""},
    {"MatchOtherTextKept", ChannelWordCase::Match, "  WC:367 ", "WC:367"},
    {"InformationTone", ChannelWordCase::MatchOfInformation, "NFM CTCSS:88.5 DCS:023", "CTCSS:88.5"},
    {"InformationDcsOnly", ChannelWordCase::MatchOfInformation, "NFM DCS:023", "DCS:023"},
    {"InformationNxdn", ChannelWordCase::MatchOfInformation, "WC:367 RAN:044 UC:660 ", "RAN:044"},
    {"InformationDmr", ChannelWordCase::MatchOfInformation, "CC:10 ", "CC:10"},
    {"InformationNone", ChannelWordCase::MatchOfInformation, "CQCQCQ  JA1ABC  /ID52", ""},
};

class ChannelWordTest : public testing::TestWithParam<ChannelWordCase> {};

TEST_P(ChannelWordTest, ReadsAsTheLogWritesIt)
{
    const ChannelWordCase& c = GetParam();
    // Each enumerator has its own branch; a new kind of case needs one here too, or it checks
    // nothing.
    switch (c.what) {
    case ChannelWordCase::Mode:
        EXPECT_EQ(CChannelList::ModeOf(c.text), c.expected);
        break;
    case ChannelWordCase::Match:
        EXPECT_EQ(CChannelList::MatchOf(c.text), c.expected);
        break;
    case ChannelWordCase::MatchOfInformation:
        EXPECT_EQ(CChannelList::MatchOfInformation(c.text), c.expected);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelWordTest, testing::ValuesIn(kWordCases), CaseName());

// --- Lists in the shapes users have ----------------------------------------------------------------------------

struct ChannelImportCase {
    const char* name;
    std::string text;
    // What the list names a DMR item on 455.9 MHz with colour code 10, and an analog one on 145.3 MHz with a tone.
    const char* dmrName;
    const char* dmrGroup;
    const char* analogName;
    std::vector<int> problemLines;
};

// Each list holds the same two channels in a different layout. With a header, columns are found by
// their titles. Without one, a line of eight fields reads its fifth as the name and its last as
// the group. Where both Alpha Tag and Description exist, the tag names the channel and the
// description is used only when the tag is empty, as for "Club repeater". In the export case the
// CC1 and CC10 lines share a frequency, and only the colour code picks "PILOTS 10".
const ChannelImportCase kImportCases[] = {
    {"OwnColumns",
     "Frequency,Mode,Match,Name,Group\r\n455.9,DMR,CC:10,Harbour pilots,Marine\r\n145.3,,,Club repeater,\r\n",
     "Harbour pilots",
     "Marine",
     "Club repeater",
     {}},
    {"OwnColumnsInAnotherOrder",
     "Name,Group,Frequency\nHarbour pilots,Marine,455.900000\nClub,Clubs,145.300\n",
     "Harbour pilots",
     "Marine",
     "Club",
     {}},
    {"FrequencyDatabaseExport",
     "\"Frequency\",\"License\",\"Type\",\"Tone\",\"Alpha Tag\",\"Description\",\"Mode\",\"Tag\"\n"
     "\"455.90000\",\"WQAB123\",\"RM\",\"CC1\",\"PILOTS\",\"Harbour pilots\",\"DMR\",\"Marine\"\n"
     "\"455.90000\",\"WQAB123\",\"RM\",\"CC10\",\"PILOTS 10\",\"Harbour pilots\",\"DMR\",\"Marine\"\n"
     "\"145.30000\",\"\",\"BM\",\"88.5 PL\",\"\",\"Club repeater\",\"FMN\",\"Ham\"\n",
     "PILOTS 10",
     "Marine",
     "Club repeater",
     {}},
    {"FrequencyDatabaseWithoutHeader",
     "455.90000,WQAB123,RM,CC10,PILOTS,Harbour pilots,DMR,Marine\n"
     "145.30000,,BM,88.5 PL,CLUB,Club repeater,FM,Ham\n",
     "PILOTS",
     "Marine",
     "CLUB",
     {}},
    {"ScannerProgramColumns",
     "Alpha Tag,Frequency (MHz),Tone,Mode,Description,Category\r\n"
     "Pilots,455.9,CC 10,DMR,,Marine\r\n"
     "Club,145.3,TSQL,NFM,,Ham\r\n",
     "Pilots",
     "Marine",
     "Club",
     {}},
    {"CommentsBlankLinesAndBom",
     "\xEF\xBB\xBF# my channels\n\nFrequency,Mode,Match,Name,Group\n# pilots\n455.9,DMR,,Pilots,Marine\n,,,,\n"
     "145.3,ANALOG,CTCSS:88.5,Club,Ham\n",
     "Pilots",
     "Marine",
     "Club",
     {}},
    {"LinesThatCannotBeUsedAreSkipped",
     "Frequency,Mode,Match,Name,Group\n"
     "4x5.9,DMR,,Broken,\n"      // line 2: no frequency
     "455.9,Telemetry,,Data,\n"  // line 3: no mode we know
     "455.9,DMR,,,\n"            // line 4: neither name nor group
     ",DMR,,Nothing,\n"          // line 5: no frequency
     "455.9,DMR,,Pilots \xFF,\n" // line 6: not UTF-8
     "455.9,DMR,CC:10,Pilots,Marine\n"
     "145.3,,,Club,\n",
     "Pilots",
     "Marine",
     "Club",
     {2, 3, 4, 5, 6}},
    {"QuotedNameWithCommaAndLineBreak",
     "Frequency,Name\n455.9,\"Pilots, harbour\"\n\"145.3\",\"Club\nrepeater\"\n",
     "Pilots, harbour",
     "",
     "Club\nrepeater",
     {}},
};

class ChannelImportTest : public testing::TestWithParam<ChannelImportCase> {};

TEST_P(ChannelImportTest, NamesTransmissions)
{
    SetLanguage(Language::English);
    const ChannelImportCase& c = GetParam();
    // Parse needs only the text; per-line problems leave the list usable.
    const CChannelList list = CChannelList::Parse(c.text);
    EXPECT_FALSE(list.Damaged());
    std::vector<int> lines;
    for (const ChannelProblem& problem : list.Problems())
        lines.push_back(problem.m_line);
    EXPECT_EQ(lines, c.problemLines);
    // Lookups pass frequency, mode and information as the log writes them: a leading blank, six
    // decimals, and a blank after the match words.
    const int dmr = list.FindRule(" 455.900000", "DMR", "CC:10 ");
    EXPECT_EQ(list.NameOf(dmr), c.dmrName);
    EXPECT_EQ(list.GroupOf(dmr), c.dmrGroup);
    // The same lookup must find the analog channel whether its rule names the tone and mode or
    // gives the frequency alone.
    EXPECT_EQ(list.NameOf(list.FindRule(" 145.300000", "ANALOG", "NFM CTCSS:88.5")), c.analogName);
    // No rule exists at 146.3 MHz, so FindRule gives -1.
    EXPECT_EQ(list.FindRule(" 146.300000", "ANALOG", "NFM"), -1);
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelImportTest, testing::ValuesIn(kImportCases), CaseName());

TEST(ChannelListTest, SkippedLinesSayWhyInTheUsersLanguage)
{
    const std::string text = "Frequency,Mode,Name\n145.3,Telemetry,Data\n";
    const struct {
        Language language;
        const char* expected;
    } cases[] = {
        {Language::English, "ch.csv, line 2: \"Telemetry\" is no mode Kolvane knows; the line is skipped"},
        {Language::Japanese, "ch.csv の 2 行目: 「Telemetry」は Kolvane の知らないモードです。この行は飛ばします"},
    };
    // Parse runs again after each SetLanguage, and ChannelProblemText formats the single problem
    // in the language now set; the file name comes from the caller because Parse sees only text.
    for (const auto& c : cases) {
        SetLanguage(c.language);
        const CChannelList list = CChannelList::Parse(text);
        ASSERT_EQ(list.Problems().size(), 1u);
        EXPECT_EQ(ChannelProblemText("ch.csv", list.Problems()[0]), c.expected);
    }
    // SetLanguage changes state that later tests' English messages depend on, so the loop's last
    // language is undone here.
    SetLanguage(Language::English);
}

struct ChannelDamagedCase {
    const char* name;
    std::string text;
    // Physical line of the single problem that refuses the whole list.
    int line;
};

const ChannelDamagedCase kDamagedCases[] = {
    {"QuoteNeverClosed", "Frequency,Name\n455.9,Pilots\n145.3,\"Club\n146.0,Other\n", 3},
    {"NoHeaderAndNoFrequency", "# list\nName,Where\nPilots,harbour\n", 2},
    {"NoColumnForNames", "Frequency,Mode,Tone\n455.9,DMR,CC1\n", 1},
};

class ChannelDamagedTest : public testing::TestWithParam<ChannelDamagedCase> {};

TEST_P(ChannelDamagedTest, GivesNoNamesAndSaysWhere)
{
    const ChannelDamagedCase& c = GetParam();
    const CChannelList list = CChannelList::Parse(c.text);
    EXPECT_TRUE(list.Damaged());
    // Damage gives no rules at all, not the rules read before the fault.
    EXPECT_TRUE(list.Empty());
    ASSERT_EQ(list.Problems().size(), 1u);
    EXPECT_EQ(list.Problems()[0].m_line, c.line);
    EXPECT_EQ(list.FindRule(" 455.900000", "DMR", "CC:01 "), -1);
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelDamagedTest, testing::ValuesIn(kDamagedCases), CaseName());

// --- Which rule names a transmission ---------------------------------------------------------------------------

struct ChannelRuleCase {
    const char* name;
    const char* mode;
    const char* information;
    const char* expected;
};

// Seven rules on one frequency, differing in whether they set a mode, a match, or both. A blank
// mode or match accepts anything, and the rule meeting the most conditions wins, the earliest line
// among equals.
const char* const kRules = "Frequency,Mode,Match,Name\n"
                           "460.025,,,Any mode\n"
                           "460.025,,,Any mode again\n"
                           "460.025,DMR,,DMR\n"
                           "460.025,,CC:01,Colour code 1\n"
                           "460.025,DMR,CC:02,DMR colour code 2\n"
                           "460.025,P25,NAC:0x293,P25 NAC 293\n"
                           "460.025,,NAC:0x293,NAC 293\n";

// For DMR with CC:01, the DMR line and the CC:01 line each meet frequency plus one condition; the
// DMR line is earlier, so it wins. TETRA with CC:01 fails the DMR lines, so the CC:01 line beats
// the frequency-only lines.
const ChannelRuleCase kRuleCases[] = {
    {"FrequencyAloneFirstLineWins", "ANALOG", "NFM", "Any mode"},
    {"ModeBeatsFrequencyAlone", "DMR", "CC:05 ", "DMR"},
    {"TwoConditionsTieEarlierLineWins", "DMR", "CC:01 ", "DMR"},
    {"MatchAloneBeatsFrequencyAlone", "TETRA", "CC:01 ", "Colour code 1"},
    {"AllThreeConditionsWin", "DMR", "CC:02 ", "DMR colour code 2"},
    {"AllThreeBeatsMatchAlone", "P25", "NAC:0x293 ", "P25 NAC 293"},
    {"BlanksAroundTheModeDoNotCount", " P25  ", "NAC:0x293 ", "P25 NAC 293"},
};

class ChannelRuleTest : public testing::TestWithParam<ChannelRuleCase> {};

TEST_P(ChannelRuleTest, MostConditionsThenEarliestLine)
{
    const ChannelRuleCase& c = GetParam();
    const CChannelList list = CChannelList::Parse(kRules);
    EXPECT_EQ(list.NameOf(list.FindRule(" 460.025000", c.mode, c.information)), c.expected);
    // The overload taking an item must agree with the text overload; MakeItem's arguments are
    // mode, level, frequency and information.
    EXPECT_EQ(list.NameOf(list.FindRule(MakeItem(c.mode, "-056", " 460.025000", c.information))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelRuleTest, testing::ValuesIn(kRuleCases), CaseName());

TEST(ChannelListTest, RulesOfItemsAreAppendedAsTheListGrows)
{
    const CChannelList list = CChannelList::Parse("Frequency,Mode,Name,Group\n145.3,,Club,Ham\n455.9,DMR,Pilots,\n");
    // Only the first item has a rule; 27.075 MHz matches none.
    LogList all = {MakeItem("DMR", "-056", " 455.900000"), MakeItem("ANALOG", "-056", " 27.075000")};
    std::vector<int32_t> rules;
    // AppendRulesOf fills entries only for items past rules.size(). The second call therefore adds
    // one entry for the pushed item, giving three entries and not five.
    list.AppendRulesOf(all, rules);
    all.push_back(MakeItem("ANALOG", "-056", " 145.300000"));
    list.AppendRulesOf(all, rules);
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(list.NameOf(rules[0]), "Pilots");
    // An item without a rule is stored as -1.
    EXPECT_EQ(rules[1], -1);
    EXPECT_EQ(list.GroupOf(rules[2]), "Ham");
    // Groups leaves out the empty group, which the Pilots rule has.
    EXPECT_EQ(list.Groups(), std::vector<std::string>{"Ham"});
}

// --- The filter by name and group ------------------------------------------------------------------------------

struct ChannelFilterCase {
    const char* name;
    const char* nameFilter;
    std::optional<std::string> group;
    bool withList;
    std::vector<std::uint32_t> shown;
};

// The items are Pilots (no group), Club and Net (Ham), and 27.075 MHz with no rule. A name filter
// is a case-sensitive substring, and a nullopt group filters nothing. The empty group takes rules
// without a group and items with no rule. Without a list no item has a name, so any name filter
// hides every row, and every item falls in the empty group.
const ChannelFilterCase kFilterCases[] = {
    {"NothingAsked", "", std::nullopt, true, {0, 1, 2, 3}},
    {"NameContains", "ilo", std::nullopt, true, {0}},
    {"NameIsCaseSensitive", "pilots", std::nullopt, true, {}},
    {"Group", "", "Ham", true, {1, 2}},
    {"NoGroupTakesUnnamedToo", "", "", true, {0, 3}},
    {"NameAndGroup", "Club", "Ham", true, {1}},
    {"NoListNoNames", "Club", std::nullopt, false, {}},
    {"NoListEveryItemHasTheEmptyGroup", "", "", false, {0, 1, 2, 3}},
};

class ChannelNameFilterTest : public testing::TestWithParam<ChannelFilterCase> {};

TEST_P(ChannelNameFilterTest, KeepsTheNamedItems)
{
    const ChannelFilterCase& c = GetParam();
    const CChannelList list =
        CChannelList::Parse("Frequency,Mode,Name,Group\n455.9,DMR,Pilots,\n145.3,,Club,Ham\n146.5,,Net,Ham\n");
    const LogList all = {MakeItem("DMR", "-056", " 455.900000"), MakeItem("ANALOG", "-056", " 145.300000"),
                         MakeItem("ANALOG", "-056", " 146.500000"), MakeItem("ANALOG", "-056", " 27.075000")};
    std::vector<int32_t> rules;
    list.AppendRulesOf(all, rules);
    // Each case runs once looking each item's rule up and once with the cached rules from
    // AppendRulesOf; both must show the same rows.
    for (const bool cached : {false, true}) {
        CLogFilter filter;
        filter.SetDefault();
        filter.m_nameFilter = c.nameFilter;
        filter.m_group = c.group;
        // The filter is given addresses, so list and rules are declared outside the loop and
        // outlive every filter.
        filter.m_channels = c.withList ? &list : nullptr;
        filter.m_itemRules = cached ? &rules : nullptr;
        LogIndexList shown;
        Console console;
        ASSERT_TRUE(filter.Apply(all, shown, console));
        EXPECT_EQ(shown, c.shown) << (cached ? "with the rules of the items" : "looked up");
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelNameFilterTest, testing::ValuesIn(kFilterCases), CaseName());

// --- Naming, renaming and removing: the file keeps what it had -------------------------------------------------

ChannelRule Rule(int64_t hz, const char* mode, const char* match, const char* name, const char* group)
{
    // The key holds hertz, mode and match as the list keeps them after reading, e.g. "CTCSS:88.5"
    // rather than "88.5 PL".
    ChannelRule rule;
    rule.m_key = {hz, mode, match};
    rule.m_name = name;
    rule.m_group = group;
    return rule;
}

struct ChannelEditCase {
    const char* name;
    std::string before;
    bool removeOld;
    // Read only when removeOld is set.
    ChannelKey old;
    // nullopt removes the old key without adding a rule.
    std::optional<ChannelRule> set;
    std::string after;
};

const ChannelEditCase kEditCases[] = {
    {"FirstChannelOfAnEmptyList",
     "",
     false,
     {},
     Rule(455900000, "DMR", "CC:10", "Pilots", "Marine"),
     "Frequency,Mode,Match,Name,Group\r\n455.900000,DMR,CC:10,Pilots,Marine\r\n"},
    {"AfterComments",
     "# mine\n",
     false,
     {},
     Rule(145300000, "", "", "Club", ""),
     "# mine\nFrequency,Mode,Match,Name,Group\n145.300000,,,Club,\n"},
    {"AddedAtTheEndInTheFilesColumns",
     "\xEF\xBB\xBF"
     "Frequency,License,Tone,Alpha Tag,Mode\r\n145.30000,WQ1,88.5 PL,CLUB,FMN\r\n",
     false,
     {},
     Rule(455900000, "DMR", "CC:01", "Pilots, harbour", ""),
     "\xEF\xBB\xBF"
     "Frequency,License,Tone,Alpha Tag,Mode\r\n145.30000,WQ1,88.5 PL,CLUB,FMN\r\n"
     "455.900000,,CC:01,\"Pilots, harbour\",DMR\r\n"},
    {"RenameKeepsTheOtherColumnsAndTheListsOwnWords",
     "Frequency,License,Tone,Alpha Tag,Mode,Tag\n145.30000,WQ1,88.5 PL,CLUB,FMN,Ham\n",
     false,
     {},
     Rule(145300000, "ANALOG", "CTCSS:88.5", "Club repeater", "Clubs"),
     "Frequency,License,Tone,Alpha Tag,Mode,Tag\n145.30000,WQ1,88.5 PL,Club repeater,FMN,Clubs\n"},
    {"NewKeyTakesThePlaceOfTheOld",
     "Frequency,Mode,Match,Name\n145.3,,,Club\n446.0,,,Other\n",
     true,
     {145300000, "", ""},
     Rule(145300000, "ANALOG", "CTCSS:88.5", "Club", ""),
     "Frequency,Mode,Match,Name\n145.3,ANALOG,CTCSS:88.5,Club\n446.0,,,Other\n"},
    {"MissingGroupColumnIsAdded",
     "Frequency,Name\n145.3,Club\n",
     false,
     {},
     Rule(145300000, "", "", "Club", "Ham"),
     "Frequency,Name,Group\n145.3,Club,Ham\n"},
    {"RemoveTakesEveryLineOfTheKeyAndKeepsTheRest",
     "Frequency,Name\n# comment\n145.3,Club\nbad,Line\n145.300,Club again\n446.0,Other\n",
     true,
     {145300000, "", ""},
     std::nullopt,
     "Frequency,Name\n# comment\nbad,Line\n446.0,Other\n"},
    {"HeaderlessWhoseFirstChannelGoesGetsTheHeaderOfItsColumns",
     "455.9,DMR,,Pilots,Marine\nbad line\n",
     true,
     {455900000, "DMR", ""},
     std::nullopt,
     "Frequency,Mode,Match,Name,Group\nbad line\n"},
    {"HeaderlessKeepsItsShapeWhenTheFirstLineGoes",
     "455.9,WQ1,RM,CC10,PILOTS,Pilots,DMR,Marine\n146.0,WQ2,,CC1,Net\n",
     true,
     {455900000, "DMR", "CC:10"},
     std::nullopt,
     "Frequency,,,Match,Name,Description,Mode,Group\n146.0,WQ2,,CC1,Net\n"},
    {"HeaderlessStaysHeaderless",
     "455.9,DMR,,Pilots,Marine\n",
     false,
     {},
     Rule(145300000, "", "", "Club", ""),
     "455.9,DMR,,Pilots,Marine\n145.300000,,,Club,\n"},
};

class ChannelEditTest : public testing::TestWithParam<ChannelEditCase> {};

TEST_P(ChannelEditTest, WritesTheChangeAlone)
{
    const ChannelEditCase& c = GetParam();
    const CChannelList list = CChannelList::Parse(c.before);
    ASSERT_FALSE(list.Damaged());
    // Edited takes the old key and the new rule as pointers, each null when the case has none.
    const std::string after = list.Edited(c.removeOld ? &c.old : nullptr, c.set ? &*c.set : nullptr);
    EXPECT_EQ(after, c.after);
    // What was written reads back as the change asked.
    const CChannelList reread = CChannelList::Parse(after);
    if (c.set) {
        const int rule = reread.RuleOfKey(c.set->m_key);
        ASSERT_GE(rule, 0);
        EXPECT_EQ(reread.NameOf(rule), c.set->m_name);
        EXPECT_EQ(reread.GroupOf(rule), c.set->m_group);
    }
    // The old key must be gone unless the new rule reuses it.
    if (c.removeOld && !(c.set && c.set->m_key == c.old)) {
        EXPECT_EQ(reread.RuleOfKey(c.old), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelEditTest, testing::ValuesIn(kEditCases), CaseName());

// --- The file on the disk --------------------------------------------------------------------------------------

TEST(ChannelFileTest, ReadsWhatIsThereAndTellsWhatIsNot)
{
    SetLanguage(Language::English);
    MemoryFileSystem files;
    EXPECT_FALSE(LoadChannelList(files, "cfg/channels.csv", false).Damaged());
    const CChannelList named = LoadChannelList(files, "cfg/channels.csv", true);
    EXPECT_TRUE(named.Damaged());
    ASSERT_EQ(named.Problems().size(), 1u);
    EXPECT_EQ(named.Problems()[0].m_line, 0);

    files.AddFile("cfg/channels.csv", "Frequency,Name\n145.3,Club\n");
    // A read error at byte 10 leaves the list damaged and empty rather than holding what was read
    // before it.
    files.SetFaults("cfg/channels.csv", {.readErrorAt = 10});
    const CChannelList failing = LoadChannelList(files, "cfg/channels.csv", false);
    EXPECT_TRUE(failing.Damaged());
    EXPECT_TRUE(failing.Empty());

    files.SetFaults("cfg/channels.csv", {});
    // With the fault cleared, the same file gives its one rule, so the fault alone caused the
    // damage.
    EXPECT_EQ(LoadChannelList(files, "cfg/channels.csv", false).Rules().size(), 1u);
}

TEST(ChannelFileTest, EditMakesTheFolderAndKeepsChangesMadeMeanwhile)
{
    MemoryFileSystem files;
    std::string message;
    const ChannelRule club = Rule(145300000, "", "", "Club", "");
    // None of the folders exist yet in the empty file system; the edit must create them.
    ASSERT_TRUE(EditChannelList(files, "home/.config/Kolvane/channels.csv", nullptr, &club, message)) << message;
    // The user adds a line in an editor; the next edit reads the file again and keeps it.
    files.AddFile("home/.config/Kolvane/channels.csv",
                  files.Contents("home/.config/Kolvane/channels.csv") + "446.0,,,Mine,\r\n");
    const ChannelRule renamed = Rule(145300000, "", "", "Club repeater", "Ham");
    ASSERT_TRUE(EditChannelList(files, "home/.config/Kolvane/channels.csv", nullptr, &renamed, message)) << message;
    // The rename rewrites the Club line and keeps the line added in between, under the CRLF header
    // the first edit wrote.
    EXPECT_EQ(files.Contents("home/.config/Kolvane/channels.csv"),
              "Frequency,Mode,Match,Name,Group\r\n145.300000,,,Club repeater,Ham\r\n446.0,,,Mine,\r\n");
}

TEST(ChannelFileTest, EditLeavesADamagedOrUnwritableListAlone)
{
    SetLanguage(Language::English);
    MemoryFileSystem files;
    const std::string damaged = "Frequency,Name\n145.3,\"Club\n";
    files.AddFile("channels.csv", damaged);
    std::string message;
    const ChannelRule club = Rule(145300000, "", "", "Club", "");
    EXPECT_FALSE(EditChannelList(files, "channels.csv", nullptr, &club, message));
    EXPECT_NE(message.find("line 2"), std::string::npos) << message;
    EXPECT_EQ(files.Contents("channels.csv"), damaged);

    const std::string sound = "Frequency,Name\n145.3,Club\n";
    files.AddFile("channels.csv", sound);
    // Four bytes cannot hold the new text: the edit fails with a message, and the old file stays
    // whole instead of being cut short.
    files.SetSpaceLeft(4);
    message.clear();
    const ChannelRule renamed = Rule(145300000, "", "", "Club repeater", "");
    EXPECT_FALSE(EditChannelList(files, "channels.csv", nullptr, &renamed, message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(files.Contents("channels.csv"), sound);
}

struct ChannelPlaceCase {
    const char* name;
    const char* xdg;
    const char* home;
    const char* expected;
};

// XDG_CONFIG_HOME is used only when it is an absolute path; otherwise HOME with .config is used,
// and with neither the path is empty. On Windows the one case expects an empty path when every
// lookup gives an empty string.
const ChannelPlaceCase kPlaceCases[] = {
#ifdef _WIN32
    {"AppData", "", "", ""},
#else
    {"XdgConfigHome", "/cfg", "/home/u", "/cfg/Kolvane/channels.csv"},
    {"RelativeXdgIsIgnored", "cfg", "/home/u", "/home/u/.config/Kolvane/channels.csv"},
    {"Home", "", "/home/u", "/home/u/.config/Kolvane/channels.csv"},
    {"Nothing", "", "", ""},
#endif
};

class ChannelPlaceTest : public testing::TestWithParam<ChannelPlaceCase> {};

TEST_P(ChannelPlaceTest, FollowsTheDesktopsRules)
{
    const ChannelPlaceCase& c = GetParam();
    // The lambda answers lookups of XDG_CONFIG_HOME and HOME from the case, and any other name
    // with an empty string.
    const std::string path = DefaultChannelListPath([&c](const char* name) -> std::string {
        if (std::string(name) == "XDG_CONFIG_HOME")
            return c.xdg;
        if (std::string(name) == "HOME")
            return c.home;
        return "";
    });
    EXPECT_EQ(path, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelPlaceTest, testing::ValuesIn(kPlaceCases), CaseName());

} // namespace
