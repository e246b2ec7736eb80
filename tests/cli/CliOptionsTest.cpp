/*
 * Tests CCliOptions::Parse from the outside. A table of bad command lines must each give
 * UsageError with a one-line reason that holds a telling piece. Good command lines are checked for
 * the defaults and values they put into the options and their filter. The file also checks that
 * --help and --version are found even on lines that hold errors, but not after "--". Finally it
 * reads HelpText and the manual page at KOLVANE_MAN_PAGE and checks that both document exactly the
 * options LongOptions lists. The archive's cases and its time texts are compiled only with
 * KOLVANE_ARCHIVE.
 */
#include "cli/CliOptions.h"
#include "lang/Version.h"
#include "tests/archive/TimeTexts.h"
#include "tests/support/CaseName.h"

#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// One bad command line. Options may come before or after the recording. errorPart is matched as a
// substring, so it names only what identifies the fault: the option, or the bad value in double
// quotes.
struct UsageCase {
    const char* name;
    Args args;
    const char* errorPart; // a piece the one-line reason must hold
};

const UsageCase kUsageCases[] = {
    {"NoRecording", {}, "RECORDING"},
    {"OnlyOptions", {"--trace", "--force"}, "RECORDING"},
    {"OnlyOptionEndMark", {"--"}, "RECORDING"},
    {"UnknownOption", {"--verbose", "a.wav"}, "--verbose"},
    {"UnknownShortOption", {"-x", "a.wav"}, "-x"},
    {"FormatMissingValue", {"a.wav", "--format"}, "--format"},
    {"FormatUnknown", {"--format", "xml", "a.wav"}, "table or csv"},
    {"ModesUnknownName", {"--modes", "DMR,FM", "a.wav"}, "FM"},
    {"ModesEmptyElement", {"--modes", "DMR,,P25", "a.wav"}, "unknown mode"},
    {"LevelNoColon", {"--level", "-80", "a.wav"}, "L:H"},
    {"LevelTwoColons", {"--level", "1:2:3", "a.wav"}, "L:H"},
    {"LevelLowAboveHigh", {"--level", "10:5", "a.wav"}, "above"},
    // Each side of --level is a whole number, or the filter would silently read it as 0.
    {"LevelLetters", {"--level", "a:b", "a.wav"}, "\"a:b\""},
    {"LevelColonAlone", {"--level", ":", "a.wav"}, "\":\""},
    {"LevelHighMissing", {"--level", "-80:", "a.wav"}, "\"-80:\""},
    {"LevelUnitAfterNumber", {"--level", "-80dB:-60", "a.wav"}, "\"-80dB:-60\""},
    {"LevelBlankAfterNumber", {"--level", "-80 :-60", "a.wav"}, "\"-80 :-60\""},
    {"LevelExponentWithoutDigits", {"--level", "-80:1e", "a.wav"}, "\"-80:1e\""},
#ifdef KOLVANE_ARCHIVE
    // --from and --to end after a whole field of YYYY/MM/DD hh:mm:ss, each field in range.
    {"FromMonthOneDigit", {"--archive", "a.db", "--from", "2024/6"}, "\"2024/6\""},
    {"FromMonth13", {"--archive", "a.db", "--from", "2024/13"}, "\"2024/13\""},
    {"ToInsideAField", {"--archive", "a.db", "--to", "2024/0"}, "\"2024/0\""},
    {"ToHour24", {"--archive", "a.db", "--to", "2024/06/01 24"}, "--to"},
    {"FromEmpty", {"--archive", "a.db", "--from="}, "--from"},
#endif
    {"ClipMissingOut", {"a.wav", "--clip", "1"}, "--clip"},
    {"ClipRowZero", {"--clip", "0", "o.wav", "a.wav"}, "ROW"},
    {"ClipRowNotNumber", {"--clip", "x1", "o.wav", "a.wav"}, "ROW"},
    {"ClipRowNegative", {"--clip", "-1", "o.wav", "a.wav"}, "ROW"},
    {"ClipTwoRecordings", {"--clip", "1", "o.wav", "a.wav", "b.wav"}, "one recording"},
    {"FlagWithValue", {"--trace=yes", "a.wav"}, "trace"},
    {"FlagWithFalse", {"--force=false", "a.wav"}, "force"},
    // An empty value given with "=" is the value, not a reason to take the next argument instead.
    {"ClipsEmptyFolder", {"--clips=", "a.wav"}, "--clips"},
    {"ClipEmptyRow", {"--clip=", "o.wav", "a.wav"}, "ROW"},
    {"SummaryWithFormat", {"--summary", "--format", "table", "a.wav"}, "--summary"},
    {"SummaryWithWriteCsv", {"--write-csv", "--summary", "a.wav"}, "--summary"},
    {"SummaryWithClip", {"--summary", "--clip", "1", "o.wav", "a.wav"}, "--summary"},
    {"SummaryWithClips", {"--summary", "--clips", "out", "a.wav"}, "--summary"},
    {"ClipsMissingFolder", {"a.wav", "--clips"}, "--clips"},
    {"ChannelsEmptyFile", {"--channels=", "a.wav"}, "--channels"},
    {"ChannelsMissingFile", {"a.wav", "--channels"}, "--channels"},
    {"NameMissingText", {"a.wav", "--name"}, "--name"},
#ifdef KOLVANE_ARCHIVE
    // Indexing shows nothing, so it takes no filter and no list to name what it shows.
    {"IndexWithName", {"--index", "a.kolvane", "--name", "Fire", "r.wav"}, "--name"},
    {"IndexWithGroup", {"--index", "a.kolvane", "--group=", "r.wav"}, "--group"},
    {"IndexWithChannels", {"--index", "a.kolvane", "--channels", "c.csv", "r.wav"}, "--channels"},
#endif
};

class UsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, Parse_BadCommandLine_UsageErrorWithReason)
{
    CCliOptions options;
    std::string error;
    // The result must be UsageError, not Help or Version. Only then is the reason searched for
    // errorPart and checked for newlines.
    EXPECT_EQ(options.Parse(GetParam().args, error), CCliOptions::ParseResult::UsageError);
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(CliOptions, UsageTest, testing::ValuesIn(kUsageCases), CaseName());

#ifdef KOLVANE_ARCHIVE
class TimeTextTest : public testing::TestWithParam<TimeTextCase> {};

// --from and --to take what the archive window's From and To take (tests/app/ArchiveWindowTest.cpp runs the same
// table through the window).
TEST_P(TimeTextTest, Parse_FromAndTo_TakeATimeAndNothingElse)
{
    const TimeTextCase& c = GetParam();
    // Each text is tried as the value of both options, each time with a fresh CCliOptions, so one
    // case proves the rule for --from and --to alike.
    for (const std::string name : {"--from", "--to"}) {
        CCliOptions options;
        std::string error;
        const CCliOptions::ParseResult result = options.Parse({"--archive", "a.kolvane", name, c.text}, error);
        EXPECT_EQ(result, c.accepted ? CCliOptions::ParseResult::Run : CCliOptions::ParseResult::UsageError)
            << name << " " << error;
        if (c.accepted) {
            // An accepted text is stored exactly as given in m_from or m_to, with no reformatting.
            EXPECT_EQ(name == "--from" ? options.m_from : options.m_to, c.text);
        } else {
            // A rejected text gives a reason that names the option, in the form "--from wants a
            // time" or "--to wants a time".
            EXPECT_NE(error.find(name + " wants a time"), std::string::npos) << error;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CliOptions, TimeTextTest, testing::ValuesIn(TimeTextCases()), CaseName());
#endif

// Parses args that must succeed. A failure is reported with the error text, but because this is
// EXPECT and not ASSERT the test goes on with whatever the options hold.
CCliOptions Parsed(const Args& args)
{
    CCliOptions options;
    std::string error;
    EXPECT_EQ(options.Parse(args, error), CCliOptions::ParseResult::Run) << error;
    return options;
}

TEST(CliOptions, Parse_Nothing_ShowsEverythingAsAfterALoad)
{
    const CCliOptions o = Parsed({"a.wav", "b.wav"});
    EXPECT_EQ(o.m_recordings, (Args{"a.wav", "b.wav"}));
    EXPECT_EQ(o.m_format, CCliOptions::Format::Table);
    EXPECT_FALSE(o.m_writeCsv || o.m_force || o.m_trace);
    EXPECT_EQ(o.m_clipRow, 0);
    // With no --modes, all nine mode flags are 1, so every mode is shown.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(o.m_filter.m_modeFlag[k], 1) << k;
    EXPECT_TRUE(o.m_filter.m_levelAll);
    EXPECT_EQ(o.m_filter.m_infoFilter, "");
    EXPECT_EQ(o.m_filter.m_freqFilter, "");
}

TEST(CliOptions, Parse_Modes_CaptionsInAnyCaseOthersOff)
{
    // Captions match in any case, including one written with '/'. Every mode not named is turned
    // off; these three names set exactly indices 4, 7 and 8.
    const CCliOptions o = Parsed({"--modes", "dcr/nxdn,DMR,tetra", "a.wav"});
    const int expected[9] = {0, 0, 0, 0, 1, 0, 0, 1, 1};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(o.m_filter.m_modeFlag[k], expected[k]) << k;
    // An empty --modes list turns all nine flags off; it does not bring back the default.
    const CCliOptions none = Parsed({"--modes=", "a.wav"});
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(none.m_filter.m_modeFlag[k], 0) << k;
}

TEST(CliOptions, Parse_LevelAndTexts)
{
    // --freq and --info keep their text byte for byte, trailing blank included. Any --level L:H
    // clears m_levelAll.
    const CCliOptions o = Parsed({"--level", "-80:-60", "--freq", "145.3 ", "--info=NAC", "a.wav"});
    EXPECT_FALSE(o.m_filter.m_levelAll);
    EXPECT_EQ(o.m_filter.m_levelL, -80.0);
    EXPECT_EQ(o.m_filter.m_levelH, -60.0);
    EXPECT_EQ(o.m_filter.m_freqFilter, "145.3 ");
    EXPECT_EQ(o.m_filter.m_infoFilter, "NAC");
    // Every form of number the dialog's edits read.
    const CCliOptions forms = Parsed({"--level", "-1e400:+5e1", "a.wav"});
    EXPECT_EQ(forms.m_filter.m_levelL, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(forms.m_filter.m_levelH, 50.0);
    // Equal ends are accepted. Only a low end above the high end is refused (see the
    // LevelLowAboveHigh case).
    const CCliOptions equal = Parsed({"--level=-56:-56", "a.wav"});
    EXPECT_EQ(equal.m_filter.m_levelL, equal.m_filter.m_levelH);
    // A value is taken as it is, even when it starts with '-' or is empty.
    const CCliOptions dashes = Parsed({"--info", "-x", "--freq", "", "a.wav"});
    EXPECT_EQ(dashes.m_filter.m_infoFilter, "-x");
    EXPECT_EQ(dashes.m_filter.m_freqFilter, "");
    EXPECT_EQ(dashes.m_recordings, Args{"a.wav"});
}

TEST(CliOptions, Parse_ChannelOptions_FillTheFilterAndThePath)
{
    const CCliOptions none = Parsed({"a.wav"});
    EXPECT_EQ(none.m_channelsPath, "");
    EXPECT_EQ(none.m_filter.m_nameFilter, "");
    EXPECT_FALSE(none.m_filter.m_group.has_value()) << "no --group: every group";
    EXPECT_EQ(none.m_filter.m_channels, nullptr) << "the run loads the list, not the parser";

    // Values are stored as given: the blank inside the path and the trailing blank of the name are
    // both kept.
    const CCliOptions o = Parsed({"--channels", "my list.csv", "--name", "Fire ", "--group", "Marine", "a.wav"});
    EXPECT_EQ(o.m_channelsPath, "my list.csv");
    EXPECT_EQ(o.m_filter.m_nameFilter, "Fire ");
    ASSERT_TRUE(o.m_filter.m_group.has_value());
    EXPECT_EQ(*o.m_filter.m_group, "Marine");

    // An empty group is a group: the items of none. Both spellings of an empty value give it.
    for (const Args& args : {Args{"--group", "", "a.wav"}, Args{"--group=", "a.wav"}}) {
        const CCliOptions empty = Parsed(args);
        ASSERT_TRUE(empty.m_filter.m_group.has_value()) << args[0];
        EXPECT_EQ(*empty.m_filter.m_group, "");
        // Both spellings take exactly their value, so a.wav stays the only recording.
        EXPECT_EQ(empty.m_recordings, Args{"a.wav"});
    }
#ifdef KOLVANE_ARCHIVE
    // With --archive no recording is needed, and "-x" is read as the value of --group rather than
    // as an option.
    const CCliOptions archive = Parsed({"--archive", "a.kolvane", "--channels=c.csv", "--group", "-x"});
    EXPECT_EQ(archive.m_channelsPath, "c.csv");
    EXPECT_EQ(*archive.m_filter.m_group, "-x");
#endif
}

TEST(CliOptions, Parse_FilesAndRest)
{
    // --write-csv, --force and --trace are bare flags. --clip takes a row and then an output path.
    // After "--", an argument that starts with '-' is a recording.
    const CCliOptions o =
        Parsed({"--format=csv", "--write-csv", "--force", "--trace", "--clip", "12", "out.wav", "--", "-odd.wav"});
    EXPECT_EQ(o.m_format, CCliOptions::Format::Csv);
    EXPECT_TRUE(o.m_writeCsv && o.m_force && o.m_trace);
    EXPECT_EQ(o.m_clipRow, 12);
    EXPECT_EQ(o.m_clipPath, "out.wav");
    EXPECT_EQ(o.m_recordings, Args{"-odd.wav"});
    // "-" alone is a name, and a repeated option counts with its last value.
    const CCliOptions again = Parsed({"--format", "csv", "-", "--clip", "1", "a.wav", "--format=table", "--clip", "2",
                                      "b.wav", "--modes", "DMR", "--modes", "P25"});
    EXPECT_EQ(again.m_format, CCliOptions::Format::Table);
    EXPECT_EQ(again.m_clipRow, 2);
    EXPECT_EQ(again.m_clipPath, "b.wav");
    EXPECT_EQ(again.m_recordings, Args{"-"});
    const int p25Only[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(again.m_filter.m_modeFlag[k], p25Only[k]) << k;
}

TEST(CliOptions, Parse_HelpThenVersion_WinBeforeTheEndMark)
{
    CCliOptions options;
    std::string error;
    // Help is found before any error is reported: an unknown option or format still gives Help.
    // When both help and version appear, Help wins whatever their order.
    EXPECT_EQ(options.Parse({"--bogus", "--help"}, error), CCliOptions::ParseResult::Help);
    EXPECT_EQ(options.Parse({"--format", "xml", "-h", "a.wav"}, error), CCliOptions::ParseResult::Help);
    EXPECT_EQ(options.Parse({"-h"}, error), CCliOptions::ParseResult::Help);
    EXPECT_EQ(options.Parse({"--version", "--help"}, error), CCliOptions::ParseResult::Help);
    // Version is returned, despite the bad format, only when no help option is on the line.
    EXPECT_EQ(options.Parse({"--format", "xml", "--version"}, error), CCliOptions::ParseResult::Version);
    EXPECT_EQ(CCliOptions::VersionText(), std::string("kolvane-cli ") + KolvaneVersion() + "\n");
    CCliOptions rest;
    // After "--", both options are plain recording names, so a fresh object parses to Run.
    EXPECT_EQ(rest.Parse({"--", "--help", "--version"}, error), CCliOptions::ParseResult::Run);
    EXPECT_EQ(rest.m_recordings, (Args{"--help", "--version"}));
}

// The long options a text names: each "--name" in lower case, whole (so "--clips" is not "--clip").
std::set<std::string> NamedOptions(const std::string& text)
{
    std::set<std::string> names;
    // The match must end in a letter or digit, so a hyphen that ends a prose word is not taken.
    // Greedy matching takes whole names, so "--clips" is found as itself.
    const std::regex option("--[a-z][a-z0-9-]*[a-z0-9]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        names.insert(it->str());
    return names;
}

std::string ManPage()
{
    // A file that cannot be opened gives an empty string, which the test asserts against before
    // reading anything from it.
    std::ifstream in(KOLVANE_MAN_PAGE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CliOptions, HelpAndManPage_DocumentEveryOptionAndNoOther)
{
    // LongOptions must hold each of these sixteen options. The set comparisons below then require
    // the help and the manual page to name exactly the options LongOptions returns.
    const std::vector<std::string> known = CCliOptions::LongOptions();
    const std::set<std::string> knownSet(known.begin(), known.end());
    for (const char* option :
         {"--format", "--summary", "--write-csv", "--clips", "--force", "--clip", "--channels", "--modes", "--level",
          "--freq", "--info", "--name", "--group", "--trace", "--version", "--help"})
        EXPECT_EQ(knownSet.count(option), 1u) << option;

    const std::string help = CCliOptions::HelpText();
    EXPECT_NE(help.find("Exit status"), std::string::npos);
    EXPECT_NE(help.find("Usage: kolvane-cli [options] RECORDING.wav..."), std::string::npos) << help;
    // Each option has its entry: a line that starts with it, after the indent (and after "-h, " for --help).
    std::set<std::string> entries;
    // An entry line is two blanks, an optional short form such as "-h, ", and then the long name,
    // which is captured as group 2.
    const std::regex helpEntry("^  (-[a-z], )?(--[a-z][a-z0-9-]*)");
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // Every line of the help, entries and prose alike, must be at most 100 characters.
        EXPECT_LE(line.size(), 100u) << line;
        std::smatch match;
        if (std::regex_search(line, match, helpEntry))
            entries.insert(match[2].str());
    }
    EXPECT_EQ(entries, knownSet) << help;
    // Besides one entry per option, every "--name" mentioned anywhere in the help must be a known
    // option.
    EXPECT_EQ(NamedOptions(help), knownSet) << help;

    // The manual page, roff's "\-" read as '-': an entry (".TP", then a bold line naming it) for each option.
    std::string man = ManPage();
    ASSERT_FALSE(man.empty()) << "cannot read " << KOLVANE_MAN_PAGE;
    // The installed page shows the build's version, the one --version shows.
    EXPECT_NE(man.find(std::string("\"Kolvane ") + KolvaneVersion() + "\""), std::string::npos) << man.substr(0, 80);
    EXPECT_EQ(man.find('@'), std::string::npos) << "a name left unfilled";
    // Each search restarts at the replaced position, which now holds a single '-', so each "\-"
    // pair in the page is turned into '-' in turn.
    for (std::size_t at = man.find("\\-"); at != std::string::npos; at = man.find("\\-", at))
        man.replace(at, 2, "-");
    std::set<std::string> manEntries;
    // An entry is ".TP" on its own line, then ".B", ".BI" or ".BR". An optional short form,
    // written as -h ", " in roff, may come before the long name, which is captured as group 2.
    const std::regex entry("\\n\\.TP\\n\\.B[IR]? (-[a-z] \", \" )?(--[a-z][a-z0-9-]*)");
    for (auto it = std::sregex_iterator(man.begin(), man.end(), entry); it != std::sregex_iterator(); ++it)
        manEntries.insert((*it)[2].str());
    EXPECT_EQ(manEntries, knownSet);
    EXPECT_EQ(NamedOptions(man), knownSet);

#ifdef KOLVANE_ARCHIVE
    // Both name an archive as the archive window's chooser shows it first.
    for (const std::string* text : std::initializer_list<const std::string*>{&help, &man}) {
        // Each text must show the .kolvane form of an archive's name and never the .db form.
        EXPECT_NE(text->find("ARCHIVE.kolvane"), std::string::npos) << *text;
        EXPECT_EQ(text->find("ARCHIVE.db"), std::string::npos) << *text;
    }
#endif
}

} // namespace
