/*
 * Tests the demo-recording command through RunMkDemo. RunWith builds an argv from a list of
 * arguments, captures both output streams in temporary files and drains them into a CommandRun. A
 * table of cases checks the exit status, the error text, the pointer to --help that every usage
 * error must carry, and whether the output file appeared. Further tests cover help, version and
 * Japanese messages. The last two check that the command writes byte for byte the file MakeDemo
 * writes for the same options, including the defaults.
 */
#include "tools/MkDemoCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/TestFiles.h"
#include "tools/Demo.h"
#include "tests/support/CaseName.h"
#include "tests/support/LanguageScope.h"
#include "lang/Version.h"

namespace {

using fixture_test::ReadFileBytes;
using fixture_test::TempPath;

// Rewinds first, because RunMkDemo leaves the file position at the end of what it wrote. Closes
// the file afterwards, so each FILE can be drained only once.
std::string Drain(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, n);
    std::fclose(file);
    return text;
}

// Exit status plus everything written to each stream.
struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// "OUT" in args stands for a scratch path; "BAD" for one in a folder that does not exist.
CommandRun RunWith(std::vector<std::string> args, const std::string& out, const std::string& bad)
{
    // argv[0] is the program name, so argc counts it too. Pointers into args stay valid because
    // the strings are neither resized nor changed after this loop.
    std::vector<const char*> argv = {"kolvane-mkdemo"};
    for (std::string& a : args) {
        if (a == "OUT")
            a = out;
        else if (a == "BAD")
            a = bad;
        argv.push_back(a.c_str());
    }
    std::FILE* outFile = std::tmpfile();
    std::FILE* errFile = std::tmpfile();
    CommandRun run;
    // outFile and errFile stand in for stdout and stderr, so nothing reaches the real console.
    run.status = RunMkDemo(static_cast<int>(argv.size()), argv.data(), outFile, errFile);
    run.out = Drain(outFile);
    run.err = Drain(errFile);
    return run;
}

// One row: the arguments, the expected exit status, a fragment err must contain, and whether a
// file must be written.
struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* errHas; // "" when nothing must be said on err
    // True when a non-empty output file must exist afterwards and its path must appear on out.
    bool writes;
};

// Status 0 is success, 2 is a usage or value error and 1 is a failed write (UnwritableFolder). The
// rows cover both "--opt value" and "--opt=value" forms, the output given after "--", and rejects
// such as "3m", "0,5", "inf" and an empty "--seed=".
const CommandCase kCommandCases[] = {
    {"SmallDemo", {"OUT", "--minutes", "0.1", "--transmissions", "3", "--seed", "9"}, 0, "", true},
    {"EqualsForms", {"--minutes=0.1", "--transmissions=2", "--rate=8000", "OUT"}, 0, "", true},
    {"OutputAfterDoubleDash", {"--minutes", "0.05", "--transmissions", "1", "--", "OUT"}, 0, "", true},
    {"NoOutput", {"--minutes", "1"}, 2, "no output file", false},
    {"TwoOutputs", {"OUT", "other.wav"}, 2, "only one output file", false},
    {"UnknownOption", {"OUT", "--hours", "2"}, 2, "unknown option '--hours'", false},
    {"MissingValue", {"OUT", "--seed"}, 2, "'--seed' needs a value", false},
    {"MinutesZero", {"OUT", "--minutes", "0"}, 2, "bad value '0' for --minutes", false},
    {"MinutesText", {"OUT", "--minutes", "three"}, 2, "bad value 'three' for --minutes", false},
    {"MinutesTrailingJunk", {"OUT", "--minutes", "3m"}, 2, "bad value '3m'", false},
    {"MinutesDecimalComma", {"OUT", "--minutes", "0,5"}, 2, "bad value '0,5'", false},
    {"MinutesInfinite", {"OUT", "--minutes", "inf"}, 2, "bad value 'inf'", false},
    {"TransmissionsNegative", {"OUT", "--transmissions", "-1"}, 2, "bad value '-1' for --transmissions", false},
    {"TransmissionsOverflow", {"OUT", "--transmissions", "99999999999"}, 2, "bad value", false},
    {"SeedNegative", {"OUT", "--seed", "-3"}, 2, "bad value '-3' for --seed", false},
    {"SeedEmpty", {"OUT", "--seed="}, 2, "bad value '' for --seed", false},
    {"RateTooLow", {"OUT", "--rate", "4000"}, 2, "from 8000 to 192000", false},
    {"TooManyTransmissions", {"OUT", "--minutes", "1", "--transmissions", "100"}, 2, "at most 59 do", false},
    {"TooShortForAKeptOne", {"OUT", "--minutes", "0.01", "--transmissions", "1"}, 2, "too short for any", false},
    {"TooShortForAny", {"OUT", "--minutes", "0.0001", "--transmissions", "1"}, 2, "too short for any", false},
    {"TooLong", {"OUT", "--minutes", "2000"}, 2, "too long or too short", false},
    {"ChannelPlan", {"OUT", "--minutes", "0.1", "--transmissions", "3", "--channels", "300"}, 0, "", true},
    {"ChannelsNegative", {"OUT", "--channels", "-1"}, 2, "bad value '-1' for --channels", false},
    {"ChannelsTooMany", {"OUT", "--channels=100001"}, 2, "from 0 to 100000", false},
    {"ChannelsText", {"OUT", "--channels", "many"}, 2, "bad value 'many' for --channels", false},
    {"UnwritableFolder", {"BAD", "--minutes", "0.05", "--transmissions", "1"}, 1, "cannot write", false},
};

class MkDemoCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(MkDemoCommand, ExitStatusMessageAndFile)
{
    const CommandCase& c = GetParam();
    const std::string out = TempPath("out.wav");
    // A file left over from an earlier case would otherwise count as written.
    std::remove(out.c_str());
    // The "missing" folder is never created, so a BAD output cannot be opened.
    const CommandRun run = RunWith(c.args, out, TempPath("missing") + "/x.wav");
    EXPECT_EQ(run.status, c.status) << run.err;
    // An empty errHas means err must be empty as a whole, not merely contain "".
    if (*c.errHas == '\0') {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
    }
    if (c.status == 2) {
        // Every usage error must point the user at --help.
        EXPECT_NE(run.err.find("--help"), std::string::npos);
    }
    // ReadFileBytes gives an empty vector for a missing file, so empty here means nothing was
    // written.
    const std::vector<uint8_t> file = ReadFileBytes(out);
    EXPECT_EQ(!file.empty(), c.writes);
    if (c.writes) {
        EXPECT_NE(run.out.find(out), std::string::npos) << run.out;
    }
    std::remove(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(MkDemo, MkDemoCommand, ::testing::ValuesIn(kCommandCases), CaseName());

TEST(MkDemo, Help_PrintsUsageAndWritesNothing)
{
    const std::string out = TempPath("out.wav");
    // --help wins even with an output named before it: status 0, usage on out, no file.
    const CommandRun run = RunWith({"OUT", "--help"}, out, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Usage: kolvane-mkdemo OUT.wav"), std::string::npos);
    EXPECT_NE(run.out.find("--transmissions N"), std::string::npos);
    EXPECT_NE(run.out.find("--channels C"), std::string::npos);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(ReadFileBytes(out).empty());
}

TEST(MkDemo, Version_PrintsTheBuildsVersionAndWritesNothing)
{
    const std::string out = TempPath("out.wav");
    const CommandRun run = RunWith({"OUT", "--version"}, out, "");
    EXPECT_EQ(run.status, 0);
    // The whole of out must be exactly this one line.
    EXPECT_EQ(run.out, std::string("kolvane-mkdemo ") + KolvaneVersion() + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(ReadFileBytes(out).empty());
}

// In Japanese the messages are Japanese, with the option and the value as given; the help stays English.
TEST(MkDemo, Japanese_MessagesInJapanese_HelpInEnglish)
{
    // The scope is held for the whole test, so all three runs below use Japanese.
    const LanguageScope japanese(Language::Japanese);
    const std::string out = TempPath("out.wav");
    std::remove(out.c_str());
    const CommandRun bad = RunWith({"OUT", "--minutes", "0"}, out, "");
    EXPECT_EQ(bad.status, 2);
    // The error is exactly two lines: the message, then the hint to run --help.
    EXPECT_EQ(
        bad.err,
        "kolvane-mkdemo: --minutes の値 '0' は使えません: 3 や 0.5 のように 0 より大きい長さ (分) を指定してください\n"
        "詳しくは 'kolvane-mkdemo --help' を実行してください。\n");
    const CommandRun help = RunWith({"--help"}, out, "");
    // rfind at position 0 is a prefix test: help must begin with the English usage line.
    EXPECT_EQ(help.out.rfind("Usage: kolvane-mkdemo OUT.wav", 0), 0u) << help.out;
    const CommandRun made = RunWith({"OUT", "--minutes", "0.05", "--transmissions", "1"}, out, "");
    EXPECT_EQ(made.status, 0) << made.err;
    // The success line shows the default seed 1 and rate 19200 when only minutes and transmissions
    // are given.
    EXPECT_EQ(made.out, out + " を書き込みました: 送信 1 件、0.05 分、19200 Hz (シード 1)\n");
    std::remove(out.c_str());
}

TEST(MkDemo, Command_WritesTheSameFileAsMakeDemo)
{
    const std::string byCommand = TempPath("command.wav");
    const std::string byCall = TempPath("call.wav");
    const CommandRun run =
        RunWith({"OUT", "--minutes", "0.2", "--transmissions", "9", "--seed", "5", "--rate", "22050"}, byCommand, "");
    ASSERT_EQ(run.status, 0) << run.err;
    // The aggregate order matches the command line: minutes 0.2, transmissions 9, seed 5, rate
    // 22050.
    ASSERT_TRUE(MakeDemo(byCall, {0.2, 9, 5, 22050}));
    const std::vector<uint8_t> a = ReadFileBytes(byCommand);
    // 44-byte header plus 2 bytes per mono sample: 0.2 min is 12 s, so 12 × 22050 samples, 529244
    // bytes in all.
    EXPECT_EQ(a.size(), 44u + 2u * 12u * 22050u);
    EXPECT_TRUE(a == ReadFileBytes(byCall));
    const CommandRun planned =
        RunWith({"OUT", "--minutes", "0.2", "--transmissions", "9", "--channels", "12"}, byCommand, "");
    ASSERT_EQ(planned.status, 0) << planned.err;
    // channels is not in the aggregate order and is set separately; seed 1 and rate 19200 are the
    // command's defaults.
    DemoOptions options{0.2, 9, 1, 19200};
    options.channels = 12;
    ASSERT_TRUE(MakeDemo(byCall, options));
    EXPECT_TRUE(ReadFileBytes(byCommand) == ReadFileBytes(byCall));
    ASSERT_TRUE(MakeDemo(byCall, {0.2, 9, 1, 19200}));
    // The same options without channels give a different file, so --channels changes the output.
    EXPECT_FALSE(ReadFileBytes(byCommand) == ReadFileBytes(byCall));
    std::remove(byCommand.c_str());
    std::remove(byCall.c_str());
}

TEST(MkDemo, Defaults_AreThreeMinutesFortyTransmissionsSeedOne)
{
    const std::string byCommand = TempPath("command.wav");
    const std::string byCall = TempPath("call.wav");
    // Only an output path is given, so every option takes its default.
    ASSERT_EQ(RunWith({"OUT"}, byCommand, "").status, 0);
    ASSERT_TRUE(MakeDemo(byCall, {3.0, 40, 1, 19200}));
    EXPECT_TRUE(ReadFileBytes(byCommand) == ReadFileBytes(byCall));
    std::remove(byCommand.c_str());
    std::remove(byCall.c_str());
}

} // namespace
