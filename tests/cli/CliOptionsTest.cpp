#include "cli/CliOptions.h"
#include "tests/support/CaseName.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

struct UsageCase {
    const char* name;
    Args args;
    const char* errorPart; // a piece the one-line reason must hold
};

const UsageCase kUsageCases[] = {
    {"NoRecording", {}, "no recording"},
    {"OnlyOptions", {"--trace", "--force"}, "no recording"},
    {"UnknownOption", {"--verbose", "a.wav"}, "--verbose"},
    {"UnknownShortOption", {"-x", "a.wav"}, "-x"},
    {"FormatMissingValue", {"a.wav", "--format"}, "--format"},
    {"FormatUnknown", {"--format", "xml", "a.wav"}, "table or csv"},
    {"ModesUnknownName", {"--modes", "DMR,FM", "a.wav"}, "FM"},
    {"ModesEmptyElement", {"--modes", "DMR,,P25", "a.wav"}, "unknown mode"},
    {"LevelNoColon", {"--level", "-80", "a.wav"}, "L:H"},
    {"LevelTwoColons", {"--level", "1:2:3", "a.wav"}, "L:H"},
    {"LevelLowAboveHigh", {"--level", "10:5", "a.wav"}, "above"},
    {"ClipMissingOut", {"a.wav", "--clip", "1"}, "--clip"},
    {"ClipRowZero", {"--clip", "0", "o.wav", "a.wav"}, "ROW"},
    {"ClipRowNotNumber", {"--clip", "x1", "o.wav", "a.wav"}, "ROW"},
    {"ClipRowNegative", {"--clip", "-1", "o.wav", "a.wav"}, "ROW"},
    {"ClipTwoRecordings", {"--clip", "1", "o.wav", "a.wav", "b.wav"}, "one recording"},
    {"FlagWithValue", {"--trace=yes", "a.wav"}, "takes no value"},
    {"SummaryWithFormat", {"--summary", "--format", "table", "a.wav"}, "--summary"},
    {"SummaryWithWriteCsv", {"--write-csv", "--summary", "a.wav"}, "--summary"},
    {"SummaryWithClip", {"--summary", "--clip", "1", "o.wav", "a.wav"}, "--summary"},
    {"SummaryWithClips", {"--summary", "--clips", "out", "a.wav"}, "--summary"},
    {"ClipsEmptyFolder", {"--clips=", "a.wav"}, "--clips"},
    {"ClipsMissingFolder", {"a.wav", "--clips"}, "--clips"},
};

class UsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, Parse_BadCommandLine_UsageErrorWithReason)
{
    CCliOptions options;
    std::string error;
    EXPECT_EQ(options.Parse(GetParam().args, error), CCliOptions::ParseResult::UsageError);
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(CliOptions, UsageTest, testing::ValuesIn(kUsageCases), CaseName());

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
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(o.m_filter.m_modeFlag[k], 1) << k;
    EXPECT_TRUE(o.m_filter.m_levelAll);
    EXPECT_EQ(o.m_filter.m_infoFilter, "");
    EXPECT_EQ(o.m_filter.m_freqFilter, "");
}

TEST(CliOptions, Parse_Modes_CaptionsInAnyCaseOthersOff)
{
    const CCliOptions o = Parsed({"--modes", "dcr/nxdn,DMR,tetra", "a.wav"});
    const int expected[9] = {0, 0, 0, 0, 1, 0, 0, 1, 1};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(o.m_filter.m_modeFlag[k], expected[k]) << k;
    const CCliOptions none = Parsed({"--modes=", "a.wav"});
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(none.m_filter.m_modeFlag[k], 0) << k;
}

TEST(CliOptions, Parse_LevelAndTexts)
{
    const CCliOptions o = Parsed({"--level", "-80:-60", "--freq", "145.3 ", "--info=NAC", "a.wav"});
    EXPECT_FALSE(o.m_filter.m_levelAll);
    EXPECT_EQ(o.m_filter.m_levelL, -80.0);
    EXPECT_EQ(o.m_filter.m_levelH, -60.0);
    EXPECT_EQ(o.m_filter.m_freqFilter, "145.3 ");
    EXPECT_EQ(o.m_filter.m_infoFilter, "NAC");
    // Read as the dialog reads its edits: a text that is no number is 0.0.
    const CCliOptions zero = Parsed({"--level", "abc:5e1", "a.wav"});
    EXPECT_EQ(zero.m_filter.m_levelL, 0.0);
    EXPECT_EQ(zero.m_filter.m_levelH, 50.0);
    const CCliOptions equal = Parsed({"--level=-56:-56", "a.wav"});
    EXPECT_EQ(equal.m_filter.m_levelL, equal.m_filter.m_levelH);
}

TEST(CliOptions, Parse_FilesAndRest)
{
    const CCliOptions o =
        Parsed({"--format=csv", "--write-csv", "--force", "--trace", "--clip", "12", "out.wav", "--", "-odd.wav"});
    EXPECT_EQ(o.m_format, CCliOptions::Format::Csv);
    EXPECT_TRUE(o.m_writeCsv && o.m_force && o.m_trace);
    EXPECT_EQ(o.m_clipRow, 12);
    EXPECT_EQ(o.m_clipPath, "out.wav");
    EXPECT_EQ(o.m_recordings, Args{"-odd.wav"});
}

TEST(CliOptions, Parse_Help_WinsAndDocumentsEveryOption)
{
    CCliOptions options;
    std::string error;
    EXPECT_EQ(options.Parse({"--bogus", "--help"}, error), CCliOptions::ParseResult::Help);
    EXPECT_EQ(options.Parse({"-h"}, error), CCliOptions::ParseResult::Help);
    EXPECT_EQ(options.Parse({"--", "--help"}, error), CCliOptions::ParseResult::Run);
    const std::string help = CCliOptions::HelpText();
    for (const char* option : {"--format", "--write-csv", "--force", "--trace", "--modes", "--level", "--freq",
                               "--info", "--clip", "--help", "Exit status"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

} // namespace
