// Runs the kolvane-cli program itself: exit codes, and what goes to standard output and to standard error.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/load/LoadFixtures.h"
#include "tools/Demo.h"

namespace {

struct ProgramRun {
    int code = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ProgramRun RunProgram(const CTempDir& dir, const std::vector<std::string>& args)
{
    std::string command = Quoted(KOLVANE_CLI_PROGRAM);
    for (const std::string& arg : args)
        command += " " + Quoted(arg);
    command += " >" + Quoted(dir / "stdout") + " 2>" + Quoted(dir / "stderr") + " </dev/null";
    ProgramRun run;
    const int status = std::system(command.c_str());
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(dir / "stdout");
    run.err = ReadAll(dir / "stderr");
    return run;
}

std::string Demo(const CTempDir& dir, const std::string& name)
{
    DemoOptions options;
    options.minutes = 0.4;
    options.transmissions = 6;
    EXPECT_TRUE(MakeDemo(dir / name, options));
    return dir / name;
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
    CTempDir dir;
    const ProgramRun run = RunProgram(dir, GetParam().args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(CliProgram, ProgramUsageTest, testing::ValuesIn(kUsageCases),
                         [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST(CliProgram, Program_Help_ExitsZeroOnStandardOutput)
{
    CTempDir dir;
    const ProgramRun run = RunProgram(dir, {"--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.rfind("Usage: kolvane-cli", 0), 0u);
    EXPECT_EQ(run.err, "");
}

TEST(CliProgram, Program_CsvAndTrace_SplitOverTheStreams)
{
    CTempDir dir;
    const std::string path = Demo(dir, "demo.wav");
    const ProgramRun run = RunProgram(dir, {"--format", "csv", "--trace", path});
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
    CTempDir dir;
    const std::string good = Demo(dir, "good.wav");
    const std::string missing = dir / "missing.wav";
    const ProgramRun run = RunProgram(dir, {missing, good});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, missing + ": can not open wav file\n");
    EXPECT_EQ(run.out.rfind(good + "\n", 0), 0u);
    EXPECT_NE(run.out.find(" log(s)\n"), std::string::npos);
}

TEST(CliProgram, Program_WriteCsvToFullDevice_ExitsOne)
{
    // The recording "fullwav" exports to "fullcsv", here a link to /dev/full: the write fails after the open and
    // must not pass as success.
    CTempDir dir;
    const std::string path = Demo(dir, "x.wav");
    const std::string recording = dir / "fullwav";
    const std::string csv = dir / "fullcsv";
    if (::access("/dev/full", W_OK) != 0 || ::symlink(path.c_str(), recording.c_str()) != 0 ||
        ::symlink("/dev/full", csv.c_str()) != 0)
        GTEST_SKIP() << "cannot set up an export path on /dev/full";
    const ProgramRun run = RunProgram(dir, {"--write-csv", "--force", recording});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, csv + ":can not write\n");
}

} // namespace
