// Runs the kolvane-cli program itself: exit codes, and what goes to standard output and to standard error.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loglist/CsvWriter.h"
#include "tests/load/LoadFixtures.h"
#include "tests/support/ProgramRun.h"
#include "tools/Demo.h"
#include "tools/RecordingWriter.h"
#include "tests/support/CaseName.h"

namespace {

// The configuration folder is one of the test's own, without a channel list: a list the user keeps at the default
// place must not name channels in these runs.
ProgramRun RunCli(const TempDir& dir, const std::vector<std::string>& args, const std::string& stdoutRedirect = "")
{
    // The XDG_CONFIG_HOME setting points at a folder inside the test's own directory, and the
    // redirect text (such as >/dev/full or >&-) is handed to RunProgram unchanged.
    std::vector<std::string> command = {"XDG_CONFIG_HOME=" + dir.File("config"), KOLVANE_CLI_PROGRAM};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgram("env", command, dir.Path(), stdoutRedirect);
}

// The length scales with the count, so the default 6 transmissions last 0.4 minutes and 120 last 8
// minutes. A failed MakeDemo marks the test failed but still returns the path.
std::string Demo(const TempDir& dir, const std::string& name, int transmissions = 6)
{
    DemoOptions options;
    options.minutes = 0.4 * transmissions / 6;
    options.transmissions = transmissions;
    EXPECT_TRUE(MakeDemo(dir.File(name), options));
    return dir.File(name);
}

// Counts newline bytes, so a last line without its newline is not counted: "a\nb" gives 1 and
// "a\n" gives 1.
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

// Each set of arguments must be refused before any recording is read. The last case checks that
// control bytes in a value are not echoed raw into the hint.
const UsageCase kUsageCases[] = {
    {"NoArguments", {}},
    {"UnknownOption", {"--nope", "a.wav"}},
    {"LevelLowAboveHigh", {"--level", "-50:-60", "a.wav"}},
    {"ClipWithTwoRecordings", {"--clip", "1", "o.wav", "a.wav", "b.wav"}},
    {"LevelNotNumbers", {"--level", "a:b", "a.wav"}},
    {"LevelColonAlone", {"--level", ":", "a.wav"}},
    {"ClipOverTheExport", {"--write-csv", "--clip", "1", "b.csv", "b.wav"}},
    {"ControlBytesInAValue", {"--modes", "DMR,\x1b[2J\a\r", "a.wav"}},
};

class ProgramUsageTest : public testing::TestWithParam<UsageCase> {};

// A usage error must give exit code 2, nothing on standard output, and exactly one line on
// standard error that points at --help.
TEST_P(ProgramUsageTest, Program_UsageError_ExitsTwoWithOneLineHint)
{
    TempDir dir;
    const ProgramRun run = RunCli(dir, GetParam().args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    // The last byte is the line's newline and is dropped. Every other byte must be printable,
    // meaning at least 0x20 and not 0x7F; bytes from 0x80 up pass because of the unsigned cast.
    for (const char c : run.err.substr(0, run.err.size() - 1))
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << run.err;
}

INSTANTIATE_TEST_SUITE_P(CliProgram, ProgramUsageTest, testing::ValuesIn(kUsageCases), CaseName());

TEST(CliProgram, Program_Help_ExitsZeroOnStandardOutput)
{
    TempDir dir;
    const ProgramRun run = RunCli(dir, {"--help"});
    EXPECT_EQ(run.code, 0);
    // rfind from position 0 only matches at the start, so this checks that the help text begins
    // with the usage line.
    EXPECT_EQ(run.out.rfind("Usage: kolvane-cli", 0), 0u);
    EXPECT_EQ(run.err, "");
}

TEST(CliProgram, Program_CsvAndTrace_SplitOverTheStreams)
{
    TempDir dir;
    const std::string path = Demo(dir, "demo.wav");
    const ProgramRun run = RunCli(dir, {"--format", "csv", "--trace", path});
    EXPECT_EQ(run.code, 0);
    // The header is CRLF-terminated and spelled "Infomation", exactly as the program writes it.
    const std::string header = "Start,End,Frequency(MHz),Level,Mode,Audio start,Audio Length,Infomation\r\n";
    EXPECT_EQ(run.out.substr(0, header.size()), header);
    // More than one line means at least one data row follows the header.
    EXPECT_GT(Lines(run.out), 1);
    // No blank line on standard output means no trace text went there; the trace belongs on
    // standard error, framed by the dashed start and END lines checked below.
    EXPECT_EQ(run.out.find("\n\n"), std::string::npos);
    EXPECT_EQ(run.err.substr(0, 36), "\n----------------------------------\n");
    const std::string end = "------------------------------ END --------------------------------------------\n";
    EXPECT_EQ(run.err.substr(run.err.size() - end.size()), end);
}

// The missing recording is named first, yet the good one is still loaded and reported: exit code
// 1, one message on standard error, and the good recording's table on standard output.
TEST(CliProgram, Program_BadRecordingAmongGood_ExitsOneAfterReportingAll)
{
    TempDir dir;
    const std::string good = Demo(dir, "good.wav");
    const std::string missing = dir.File("missing.wav");
    const ProgramRun run = RunCli(dir, {missing, good});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, missing + ": can not open wav file\n");
    // Standard output must begin with the good recording's path on its own line, and a count line
    // must follow.
    EXPECT_EQ(run.out.rfind(good + "\n", 0), 0u);
    EXPECT_NE(run.out.find(" log(s)\n"), std::string::npos);
}

TEST(CliProgram, Program_WriteCsvOverALink_ReplacesTheLinkNeverItsTarget)
{
    // The recording "fullwav" exports to "fullcsv", here a link to /dev/full. Writing through the link would fail,
    // and through a link to a file it would change a file somewhere else: the link itself is replaced.
    TempDir dir;
    const std::string path = Demo(dir, "x.wav");
    const std::string recording = dir.File("fullwav");
    const std::string csv = dir.File("fullcsv");
    // The test is skipped unless /dev/full is writable and both links can be made; "fullwav"
    // points at the demo recording.
    if (::access("/dev/full", W_OK) != 0 || ::symlink(path.c_str(), recording.c_str()) != 0 ||
        ::symlink("/dev/full", csv.c_str()) != 0)
        GTEST_SKIP() << "cannot set up an export path on /dev/full";
    // Without --force, an existing export, even a link, is left in place with exit code 0 and a
    // one-line notice.
    const ProgramRun exists = RunCli(dir, {"--write-csv", recording});
    EXPECT_EQ(exists.code, 0);
    EXPECT_EQ(exists.err, csv + ": exists; left alone (--force replaces it)\n") << "a link counts as existing";
    const ProgramRun run = RunCli(dir, {"--write-csv", "--force", recording});
    EXPECT_EQ(run.code, 0) << run.err;
    struct stat st {};
    // lstat inspects the link path itself, so a regular file there shows that the link was
    // replaced. stat on /dev/full shows that the target is still the character device.
    ASSERT_EQ(::lstat(csv.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the link's target is left alone";
}

struct OutputFailureCase {
    const char* name;
    std::vector<std::string> args; // "REC" stands for a recording with a few rows, "LONG" for one whose table
                                   // outgrows the output's buffer, so a write fails before the flush
    const char* redirect;
    // The error text the system reports for the failed write, which the program must pass through.
    const char* reason;
};

// The table case writes 6 transmissions and the LONG case writes 120, which is enough to fail
// before the final flush. The three-recording case checks that the failure is reported only once.
const OutputFailureCase kOutputFailureCases[] = {
    {"TableToFullDevice", {"REC"}, ">/dev/full", "No space left on device"},
    {"LongTableToFullDevice", {"LONG"}, ">/dev/full", "No space left on device"},
    {"CsvToFullDevice", {"--format", "csv", "REC"}, ">/dev/full", "No space left on device"},
    {"ThreeRecordingsToFullDevice_ToldOnce", {"REC", "REC", "LONG"}, ">/dev/full", "No space left on device"},
    {"HelpToFullDevice", {"--help"}, ">/dev/full", "No space left on device"},
    {"TableToClosedOutput", {"REC"}, ">&-", "Bad file descriptor"},
    {"CsvToClosedOutput", {"--format", "csv", "REC"}, ">&-", "Bad file descriptor"},
    {"HelpToClosedOutput", {"--help"}, ">&-", "Bad file descriptor"},
};

class OutputFailureTest : public testing::TestWithParam<OutputFailureCase> {};

TEST_P(OutputFailureTest, Program_OutputCannotBeWritten_ExitsOneWithTheReasonOnce)
{
    const OutputFailureCase& c = GetParam();
    // Only the /dev/full cases depend on that device; the closed-output cases always run.
    if (std::string(c.redirect) == ">/dev/full" && ::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    std::vector<std::string> args;
    // Each placeholder becomes its own demo, named after the current argument count. For example,
    // {"--format", "csv", "REC"} makes r2.wav, so names never clash.
    for (const std::string& arg : c.args) {
        if (arg == "REC" || arg == "LONG")
            args.push_back(Demo(dir, "r" + std::to_string(args.size()) + ".wav", arg == "REC" ? 6 : 120));
        else
            args.push_back(arg);
    }
    const ProgramRun run = RunCli(dir, args, c.redirect);
    EXPECT_EQ(run.code, 1);
    // The exact match allows one line only, however many writes failed.
    EXPECT_EQ(run.err, std::string("standard output: can not write: ") + c.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(CliProgram, OutputFailureTest, testing::ValuesIn(kOutputFailureCases), CaseName());

TEST(CliProgram, Program_ClosedOutputWithWriteCsv_ExportHoldsOnlyTheExport)
{
    // With standard output closed, the next file opened would take its place: the table must not land in it.
    TempDir dir;
    const std::string path = Demo(dir, "x.wav");
    // A first run with CSV on standard output gives the reference bytes that the export file must
    // hold.
    const ProgramRun csv = RunCli(dir, {"--format", "csv", path});
    ASSERT_EQ(csv.code, 0);
    const ProgramRun run = RunCli(dir, {"--write-csv", path}, ">&-");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "standard output: can not write: Bad file descriptor\n");
    // If the table had reached x.csv through a reused descriptor 1, the file would differ from the
    // reference.
    EXPECT_EQ(ReadWholeFile(dir.File("x.csv")), csv.out);
}

struct SameRecordingCase {
    const char* name;
    // A file name relative to the test's directory.
    const char* second; // how the second argument reaches the recording "rec.wav"
};

const SameRecordingCase kSameRecordingCases[] = {
    {"SamePath", "rec.wav"},
    {"HardLink", "hard.wav"},
    {"SymbolicLink", "soft.wav"},
};

class SameRecordingTest : public testing::TestWithParam<SameRecordingCase> {};

// Readers of one recording share it, so the same recording named twice (the loads run at once) loads twice.
TEST_P(SameRecordingTest, Program_SameRecordingTwice_BothLoad)
{
    TempDir dir;
    const std::string path = Demo(dir, "rec.wav");
    // Both links are made in every case even though each case uses only one, so the setup is the
    // same for all three.
    ASSERT_EQ(::link(path.c_str(), dir.File("hard.wav").c_str()), 0);
    ASSERT_EQ(::symlink(path.c_str(), dir.File("soft.wav").c_str()), 0);
    const std::string second = dir.File(GetParam().second);
    const ProgramRun one = RunCli(dir, {path});
    ASSERT_EQ(one.code, 0);
    // Dropping the leading path leaves the table as printed for one recording, on the assumption
    // that the output starts with that path.
    const std::string table = one.out.substr(path.size());

    const ProgramRun run = RunCli(dir, {path, second});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    // Each recording prints its path followed by the same table, with a blank line between the two
    // blocks.
    EXPECT_EQ(run.out, path + table + "\n" + second + table);
}

INSTANTIATE_TEST_SUITE_P(CliProgram, SameRecordingTest, testing::ValuesIn(kSameRecordingCases), CaseName());

// The channel list at the default place, as the program finds it from its environment: $XDG_CONFIG_HOME/Kolvane,
// else $HOME/.config/Kolvane. No list there is no problem and says nothing.
TEST(CliProgram, Program_DefaultChannelList_FoundInTheConfigurationFolder)
{
    TempDir dir;
    const std::string path = Demo(dir, "rec.wav");
    const ProgramRun csv = RunCli(dir, {"--format", "csv", path});
    ASSERT_EQ(csv.code, 0);
    // The first item's frequency, blanks dropped.
    const std::size_t line = csv.out.find("\r\n") + 2;
    std::size_t at = csv.out.find(',', csv.out.find(',', line) + 1) + 1;
    std::string frequency = csv.out.substr(at, csv.out.find(',', at) - at);
    frequency.erase(0, frequency.find_first_not_of(' '));
    // The same one-row list is written to both default places, so each case shows which place was
    // read.
    const std::string list = "Frequency,Name\r\n" + frequency + ",Harbour pilots\r\n";
    std::filesystem::create_directories(dir.File("xdg/Kolvane"));
    std::filesystem::create_directories(dir.File("home/.config/Kolvane"));
    std::ofstream(dir.File("xdg/Kolvane/channels.csv"), std::ios::binary) << list;
    std::ofstream(dir.File("home/.config/Kolvane/channels.csv"), std::ios::binary) << list;

    // "-u XDG_CONFIG_HOME" unsets the variable so that HOME is used. In NoListThere, HOME holds a
    // list but is not consulted, because XDG_CONFIG_HOME is set and has no list.
    const struct {
        const char* name;
        std::vector<std::string> environment;
        bool named;
    } cases[] = {
        {"XdgConfigHome", {"XDG_CONFIG_HOME=" + dir.File("xdg"), "HOME=" + dir.File("nowhere")}, true},
        {"Home", {"-u", "XDG_CONFIG_HOME", "HOME=" + dir.File("home")}, true},
        {"NoListThere", {"XDG_CONFIG_HOME=" + dir.File("nowhere"), "HOME=" + dir.File("home")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> command = c.environment;
        command.insert(command.end(), {KOLVANE_CLI_PROGRAM, path});
        // RunCli is not used here because it would set its own XDG_CONFIG_HOME.
        const ProgramRun run = RunProgram("env", command, dir.Path());
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.err, "");
        // The name appears at the end of a row, after the column gap, only when the list was
        // found.
        EXPECT_EQ(run.out.find("  Harbour pilots\n") != std::string::npos, c.named) << run.out;
    }
}

// The language the program speaks, chosen by the environment as a user's shell sets it. Every language variable the
// program reads is cleared first, so the user's own settings cannot leak in.
struct LanguageEnvironment {
    // One NAME=value argument passed to env after the language variables are unset.
    const char* setting;
    bool japanese;
};

// A LANG setting on its own is enough to select Japanese.
const LanguageEnvironment kLanguageEnvironments[] = {
    {"KOLVANE_LANG=en", false},
    {"KOLVANE_LANG=ja", true},
    {"LANG=ja_JP.UTF-8", true},
};

ProgramRun RunCliIn(const TempDir& dir, const LanguageEnvironment& environment, const std::vector<std::string>& args)
{
    // env applies each -u before the assignments that follow, so only environment.setting remains
    // among these variables.
    std::vector<std::string> command = {"-u",
                                        "KOLVANE_LANG",
                                        "-u",
                                        "LANGUAGE",
                                        "-u",
                                        "LC_ALL",
                                        "-u",
                                        "LC_MESSAGES",
                                        "-u",
                                        "LANG",
                                        environment.setting,
                                        "XDG_CONFIG_HOME=" + dir.File("config"),
                                        KOLVANE_CLI_PROGRAM};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgram("env", command, dir.Path());
}

std::string MissingWav(const TempDir& dir)
{
    return dir.File("missing.wav");
}

std::string TheFolder(const TempDir& dir)
{
    return dir.Path();
}

std::string MissingArchive(const TempDir& dir)
{
    return dir.File("none.kolvane");
}

std::string MissingChannelList(const TempDir& dir)
{
    return dir.File("none.csv");
}

std::string ChannelListFile(const TempDir& dir, const std::string& name, const std::string& text)
{
    std::ofstream(dir.File(name), std::ios::binary) << text;
    return dir.File(name);
}

std::string DamagedChannelList(const TempDir& dir)
{
    return ChannelListFile(dir, "damaged.csv", "Frequency,Name\r\n145.3,\"Harbour pilots\r\n");
}

std::string ChannelListWithBadLine(const TempDir& dir)
{
    return ChannelListFile(dir, "bad line.csv", "Frequency,Name\r\nabc,Nobody\r\n145.3,Harbour pilots\r\n");
}

// A failing command in each language. %R stands for a recording that loads, %X for the path the message names.
// The load's designed texts ("can not open wav file", "Not VORKEN file") read the same in both.
struct LanguageCase {
    const char* name;
    // Creates whatever %X stands for, or simply returns a path that does not exist.
    std::string (*named)(const TempDir& dir); // makes what %X names
    std::vector<std::string> args;
    // The expected exit code: 1 when a recording fails, 0 when only the channel list fails, 2 for
    // a usage error.
    int code;
    const char* english; // standard error
    const char* japanese;
};

// LevelLowAboveHigh has no %X in its arguments, so its named folder never reaches the program.
const LanguageCase kLanguageCases[] = {
    {"MissingRecording",
     MissingWav,
     {"--format", "csv", "%R", "%X"},
     1,
     "%X: can not open wav file\n",
     "%X: can not open wav file\n"},
    {"FolderForARecording", TheFolder, {"--format", "csv", "%R", "%X"}, 1, "%X: can not open\n", "%X: can not open\n"},
    {"NotAVorkenRecording",
     OtherRecorderFile,
     {"--format", "csv", "%R", "%X"},
     1,
     "%X: Not VORKEN file\n",
     "%X: Not VORKEN file\n"},
#ifdef KOLVANE_ARCHIVE
    {"MissingArchive",
     MissingArchive,
     {"--archive", "%X"},
     1,
     "%X: no such archive (kolvane-cli --index makes one)\n",
     "%X: アーカイブが見つかりません (kolvane-cli --index で作成できます)\n"},
#endif
    // A channel list that cannot be used is named and the run goes on, its exit status and its output unchanged.
    {"ChannelListMissing",
     MissingChannelList,
     {"--format", "csv", "--channels", "%X", "%R"},
     0,
     "%X: can not read: No such file or directory; the channel list is not used\n",
     "%X: 読み込めません: そのようなファイルやディレクトリはありません。チャンネル一覧は使われません\n"},
    {"ChannelListDamaged",
     DamagedChannelList,
     {"--format", "csv", "--channels", "%X", "%R"},
     0,
     "%X, line 2: a quoted text is never closed; the channel list is not used\n",
     "%X の 2 行目: 引用符で始まる文字列が閉じていません。チャンネル一覧は使われません\n"},
    {"ChannelListLineSkipped",
     ChannelListWithBadLine,
     {"--format", "csv", "--channels", "%X", "%R"},
     0,
     "%X, line 2: \"abc\" is no frequency in MHz; the line is skipped\n",
     "%X の 2 行目: 「abc」は MHz の周波数ではありません。この行は飛ばします\n"},
    {"LevelLowAboveHigh",
     TheFolder,
     {"--level", "-50:-60", "%R"},
     2,
     "kolvane-cli: --level: L is above H (see kolvane-cli --help)\n",
     "kolvane-cli: --level: L が H より大きくなっています (kolvane-cli --help を参照してください)\n"},
};

class ProgramLanguageTest : public testing::TestWithParam<LanguageCase> {};

TEST_P(ProgramLanguageTest, Program_Failing_SpeaksTheLanguageAndKeepsTheCsv)
{
    const LanguageCase& c = GetParam();
    TempDir dir;
    const std::string recording = Demo(dir, "rec.wav");
    const std::string named = c.named(dir);
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(arg == "%R" ? recording : arg == "%X" ? named : arg);
    const auto filled = [&named](std::string text) {
        // The search resumes after the inserted path, so a path that itself contains "%X" is not
        // scanned again.
        for (std::size_t at = text.find("%X"); at != std::string::npos; at = text.find("%X", at + named.size()))
            text.replace(at, 2, named);
        return text;
    };

    std::string firstOut;
    // Every case runs once per language setting, all in the same directory.
    for (const LanguageEnvironment& environment : kLanguageEnvironments) {
        SCOPED_TRACE(environment.setting);
        const ProgramRun run = RunCliIn(dir, environment, args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err, filled(environment.japanese ? c.japanese : c.english));
        // What goes to standard output is data: the same bytes in every language.
        if (&environment == &kLanguageEnvironments[0])
            firstOut = run.out;
        EXPECT_EQ(run.out, firstOut);
    }
    // The CSV cases still list the recording that loaded, so their output must start with the
    // header even when the run fails.
    if (c.args.front() == "--format") {
        EXPECT_EQ(firstOut.rfind(kCsvHeader, 0), 0u) << firstOut;
    }
}

INSTANTIATE_TEST_SUITE_P(CliProgram, ProgramLanguageTest, testing::ValuesIn(kLanguageCases), CaseName());

} // namespace
