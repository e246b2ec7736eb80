// Runs the kolvane-cli program itself: exit codes, and what goes to standard output and to standard error.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/load/LoadFixtures.h"
#include "tests/support/ProgramRun.h"
#include "tools/Demo.h"
#include "tests/support/CaseName.h"

namespace {

ProgramRun RunCli(const TempDir& dir, const std::vector<std::string>& args)
{
    return RunProgram(KOLVANE_CLI_PROGRAM, args, dir.Path());
}

std::string Demo(const TempDir& dir, const std::string& name)
{
    DemoOptions options;
    options.minutes = 0.4;
    options.transmissions = 6;
    EXPECT_TRUE(MakeDemo(dir.File(name), options));
    return dir.File(name);
}

int Lines(const std::string& text)
{
    int lines = 0;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

const UsageCase kUsageCases[] = {
    {"NoArguments", {}},
    {"UnknownOption", {"--nope", "a.wav"}},
    {"LevelLowAboveHigh", {"--level", "-50:-60", "a.wav"}},
    {"ClipWithTwoRecordings", {"--clip", "1", "o.wav", "a.wav", "b.wav"}},
};

class ProgramUsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(ProgramUsageTest, Program_UsageError_ExitsTwoWithOneLineHint)
{
    TempDir dir;
    const ProgramRun run = RunCli(dir, GetParam().args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(CliProgram, ProgramUsageTest, testing::ValuesIn(kUsageCases), CaseName());

TEST(CliProgram, Program_Help_ExitsZeroOnStandardOutput)
{
    TempDir dir;
    const ProgramRun run = RunCli(dir, {"--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.rfind("Usage: kolvane-cli", 0), 0u);
    EXPECT_EQ(run.err, "");
}

TEST(CliProgram, Program_CsvAndTrace_SplitOverTheStreams)
{
    TempDir dir;
    const std::string path = Demo(dir, "demo.wav");
    const ProgramRun run = RunCli(dir, {"--format", "csv", "--trace", path});
    EXPECT_EQ(run.code, 0);
    const std::string header = "Start,End,Frequency(MHz),Level,Mode,Audio start,Audio Length,Infomation\r\n";
    EXPECT_EQ(run.out.substr(0, header.size()), header);
    EXPECT_GT(Lines(run.out), 1);
    EXPECT_EQ(run.out.find("\n\n"), std::string::npos);
    EXPECT_EQ(run.err.substr(0, 36), "\n----------------------------------\n");
    const std::string end = "------------------------------ END --------------------------------------------\n";
    EXPECT_EQ(run.err.substr(run.err.size() - end.size()), end);
}

TEST(CliProgram, Program_BadRecordingAmongGood_ExitsOneAfterReportingAll)
{
    TempDir dir;
    const std::string good = Demo(dir, "good.wav");
    const std::string missing = dir.File("missing.wav");
    const ProgramRun run = RunCli(dir, {missing, good});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, missing + ": can not open wav file\n");
    EXPECT_EQ(run.out.rfind(good + "\n", 0), 0u);
    EXPECT_NE(run.out.find(" log(s)\n"), std::string::npos);
}

TEST(CliProgram, Program_WriteCsvToFullDevice_ExitsOne)
{
    // The recording "fullwav" exports to "fullcsv", here a link to /dev/full: the write fails after the open and
    // must not pass as success.
    TempDir dir;
    const std::string path = Demo(dir, "x.wav");
    const std::string recording = dir.File("fullwav");
    const std::string csv = dir.File("fullcsv");
    if (::access("/dev/full", W_OK) != 0 || ::symlink(path.c_str(), recording.c_str()) != 0 ||
        ::symlink("/dev/full", csv.c_str()) != 0)
        GTEST_SKIP() << "cannot set up an export path on /dev/full";
    const ProgramRun run = RunCli(dir, {"--write-csv", "--force", recording});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, csv + ":can not write\n");
}

} // namespace
