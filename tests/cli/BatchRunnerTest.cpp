/*
 * Runs CBatchRunner end to end and checks what reaches standard output, standard error, the exit
 * code and the files around it. RunWith parses the arguments into CCliOptions, builds a runner
 * with a number of loading threads, an optional watcher and a file system, and captures both
 * streams through RunOnStreams. Most tests make demo recordings on disk in a TempDir. The rest run
 * on a MemoryFileSystem that can fail reads, run out of space or hold links and permission bits.
 * Cases cover batch-versus-single output, export and clip refusals, escaping of control bytes,
 * clashing outputs, the window of held loads, trace spilling, the summary and the clips folder.
 */
#include "cli/BatchRunner.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decode/ClipStart.h"
#include "cli/CliLoadView.h"
#include "fileio/MemoryFileSystem.h"
#include "loglist/CsvWriter.h"
#include "tests/load/LoadFixtures.h"
#include "tests/support/ProgramRun.h"
#include "tools/Demo.h"
#include "tests/support/CaseName.h"

namespace {

using Args = std::vector<std::string>;

// Runs the batch as kolvane-cli would with args, collecting both streams; workers loading threads (0: one per
// hardware thread), watched by watcher when given.
ProgramRun RunWith(const Args& args, std::size_t workers, CBatchRunner::IWatcher* watcher,
                   IFileSystem& files = IFileSystem::Native())
{
    CCliOptions options;
    std::string error;
    // The arguments must parse to a run; on failure the parser's message is attached to the test
    // failure.
    EXPECT_EQ(options.Parse(args, error), CCliOptions::ParseResult::Run) << error;
    // The runner is built inside the callback so that it writes to the two streams RunOnStreams
    // captures; the callback's bool parameter is not used here.
    return RunOnStreams([&](std::FILE* out, std::FILE* err, bool&) {
        CBatchRunner runner(options, workers, watcher, files);
        return runner.Run(out, err);
    });
}

ProgramRun RunCli(const Args& args)
{
    // Zero threads, no watcher and the native file system: the same setup the command line gets.
    return RunWith(args, 0, nullptr);
}

// Makes a half-minute demo recording at dir/name. Tests that compare two recordings made from one
// seed, such as the two-receiver clip test, rely on a seed giving the same bytes each time.
std::string Demo(const TempDir& dir, const std::string& name, uint64_t seed, int transmissions = 8)
{
    const std::string path = dir.File(name);
    DemoOptions options;
    options.minutes = 0.5;
    options.transmissions = transmissions;
    options.seed = seed;
    EXPECT_TRUE(MakeDemo(path, options));
    return path;
}

// A recording whose trace runs to well over a mebibyte: frame after frame with a bad checksum.
std::string Noisy(const TempDir& dir)
{
    const std::string path = dir.File("noisy.wav");
    CRecordingWriter writer(path);
    writer.Signature();
    // The zero byte clears the reader's memory of the last header, so every frame is read from its start.
    std::vector<uint8_t> bad = CorruptChecksum(EncodeFrame('-', {1}));
    bad.insert(bad.begin(), 0);
    // 200000 copies of the same bad frame, enough to push the load trace past a mebibyte and so
    // past the spill threshold the spill test checks.
    for (int i = 0; i < 200000; ++i)
        writer.Frame(bad);
    EXPECT_TRUE(writer.Finish());
    return path;
}

// Counts the lines after the first that begin with start: it searches for a newline followed by
// start, so the text's first line is never counted. For example, "b\nb\nbx" with start "b" gives
// 2. Moving one past each match lets the next search find the following line.
int CountLines(const std::string& text, const std::string& start)
{
    int count = 0;
    for (std::size_t at = 0; (at = text.find("\n" + start, at)) != std::string::npos; ++at)
        ++count;
    return count;
}

// The batch run over all paths must print exactly what running each path alone prints, in argument
// order, for both output formats.
TEST(BatchRunner, Run_ManyRecordings_SameBytesAsOneByOne)
{
    TempDir dir;
    Args paths;
    for (int i = 0; i < 6; ++i)
        paths.push_back(Demo(dir, "r" + std::to_string(i) + ".wav", 10 + static_cast<uint64_t>(i)));
    // The inserts shift later positions. The final order is r0, noisy, r1, missing, r2,
    // other-recorder, r3, r4, r5, and last the folder itself. Failures are mixed in among good
    // loads and a long trace.
    paths.insert(paths.begin() + 2, dir.File("missing.wav"));
    paths.insert(paths.begin() + 4, OtherRecorderFile(dir));
    paths.push_back(dir.Path());
    paths.insert(paths.begin() + 1, Noisy(dir));

    for (const char* format : {"csv", "table"}) {
        Args args = {"--trace", "--format", format};
        args.insert(args.end(), paths.begin(), paths.end());
        // The trace is on, so standard error holds each recording's trace as well as its messages.
        const ProgramRun all = RunCli(args);

        std::string out;
        std::string err;
        bool tablePrinted = false;
        for (const std::string& path : paths) {
            const ProgramRun one = RunCli({"--trace", "--format", format, path});
            // In table form the batch puts a blank line between the tables of recordings that
            // printed something. Failed recordings print nothing to standard output, so they add
            // no separator.
            if (std::string(format) == "table" && !one.out.empty()) {
                out += tablePrinted ? "\n" : "";
                tablePrinted = true;
            }
            out += one.out;
            err += one.err;
        }
        // Some paths fail, so the whole run exits 1 even though the others printed.
        EXPECT_EQ(all.code, 1);
        EXPECT_EQ(all.out, out) << format;
        EXPECT_EQ(all.err, err) << format;
    }
}

// Each failure is a single line on standard error: the recording's path, then the reason. The good
// recording is still listed, and the failures stay in argument order.
TEST(BatchRunner, Run_FailedRecordings_PathPrefixedMessagesOthersGoOn)
{
    TempDir dir;
    const std::string good = Demo(dir, "good.wav", 3);
    const std::string missing = dir.File("missing.wav");
    const std::string other = OtherRecorderFile(dir);
    const std::string empty = dir.File("empty.wav");
    {
        // A writer finished with nothing written gives a recording that loads as "No data".
        CRecordingWriter writer(empty);
        writer.Finish();
    }
    const ProgramRun run = RunCli({missing, good, dir.Path(), other, empty});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, missing + ": can not open wav file\n" + dir.Path() + ": can not open\n" + other +
                           ": Not VORKEN file\n" + empty + ": No data\n");
    // A table starts with the recording's path on a line of its own.
    EXPECT_EQ(run.out.substr(0, good.size() + 1), good + "\n");
    // Opening a missing recording must not create it.
    EXPECT_FALSE(std::filesystem::exists(missing)) << "a recording's path must never be created";
}

TEST(BatchRunner, Run_Table_PathTitlesRowsAndCount)
{
    TempDir dir;
    const std::string path = Demo(dir, "t.wav", 5, 12);
    const ProgramRun run = RunCli({path});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    CCliOptions options;
    // Loading directly with default options gives the rows the table should show, so the test can
    // predict the footer.
    const CBatchRunner::Loaded loaded = CBatchRunner::LoadRecording(path, options);
    ASSERT_TRUE(loaded.m_ok);
    ASSERT_FALSE(loaded.m_shownLogs.empty());
    const std::string count = std::to_string(loaded.m_shownLogs.size());
    // The path line is followed by the header, which begins "No. ".
    EXPECT_EQ(run.out.substr(0, path.size() + 5), path + "\nNo. ");
    // Row 1 appears once; CountLines skips the first line, which here is the path.
    EXPECT_EQ(CountLines(run.out, "  1  "), 1);
    // The footer "shown/total log(s)" takes 2 × digits + 9 characters: the slash plus the 8 of "
    // log(s)\n". For 12 logs, "12/12 log(s)\n" is 13 characters.
    EXPECT_EQ(run.out.substr(run.out.size() - (2 * count.size() + 9)), count + "/" + count + " log(s)\n");
}

TEST(BatchRunner, Run_Filters_ReachTheFilterPass)
{
    TempDir dir;
    const std::string path = Demo(dir, "f.wav", 7, 24);
    CCliOptions everything;
    const CBatchRunner::Loaded all = CBatchRunner::LoadRecording(path, everything);
    ASSERT_TRUE(all.m_ok);
    std::size_t dmr = 0;
    for (const LogItem& item : all.m_allLogs)
        dmr += item[LogMode] == "DMR" ? 1 : 0;
    ASSERT_GT(dmr, 0u);

    const ProgramRun run = RunCli({"--format", "csv", "--modes", "DMR", path});
    EXPECT_EQ(run.code, 0);
    // Each CSV row is taken to be a line starting with "2". The header line is never counted,
    // because it is not preceded by a newline.
    EXPECT_EQ(CountLines(run.out, "2"), static_cast<int>(dmr));
    EXPECT_EQ(run.out.find(",P25,"), std::string::npos);

    // An empty mode list filters every row, yet the footer still gives the unfiltered total.
    const ProgramRun none = RunCli({"--modes", "", path});
    const std::string total = std::to_string(all.m_allLogs.size());
    EXPECT_NE(none.out.find("\n0/" + total + " log(s)\n"), std::string::npos) << none.out;
}

TEST(BatchRunner, Run_WriteCsv_BesideTheRecordingExistingLeftAloneUnlessForced)
{
    TempDir dir;
    // The upper-case extension is still replaced: w.WAV is exported to w.csv.
    const std::string path = Demo(dir, "w.WAV", 9);
    const std::string csv = dir.File("w.csv");
    const CBatchRunner::Loaded loaded = CBatchRunner::LoadRecording(path, CCliOptions());
    // The expected export is the CSV text of the rows a default run shows.
    const std::string expected = CsvText(loaded.Shown());

    const ProgramRun first = RunCli({"--write-csv", path});
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(ReadWholeFile(csv), expected);

    std::ofstream(csv, std::ios::binary) << "keep me";
    // An existing export is left in place with a message on standard error; this is not a failure,
    // so the exit code stays 0.
    const ProgramRun second = RunCli({"--write-csv", path});
    EXPECT_EQ(second.code, 0);
    EXPECT_NE(second.err.find(csv + ": exists"), std::string::npos) << second.err;
    EXPECT_EQ(ReadWholeFile(csv), "keep me");

    // --force replaces the file with the same text the first run wrote.
    const ProgramRun forced = RunCli({"--write-csv", "--force", path});
    EXPECT_EQ(forced.code, 0);
    EXPECT_EQ(ReadWholeFile(csv), expected);
}

TEST(BatchRunner, Run_WriteCsv_NothingShown_NoDataNotAnError)
{
    TempDir dir;
    const std::string path = Demo(dir, "n.wav", 9);
    // Nothing shown means no export file and a "no data" note, but the exit code is still 0.
    const ProgramRun run = RunCli({"--write-csv", "--modes", "", path});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, path + ": no data\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("n.csv")));
}

TEST(BatchRunner, Run_WriteCsv_CannotOpen_ExitsOne)
{
    TempDir dir;
    const std::string path = Demo(dir, "d.wav", 9);
    // A folder at the export path makes opening it fail even with --force. Note that the expected
    // message has no space after the colon.
    std::filesystem::create_directory(dir.File("d.csv"));
    const ProgramRun run = RunCli({"--write-csv", "--force", path});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, dir.File("d.csv") + ":can not open\n");
}

TEST(BatchRunner, Run_WriteCsv_NeverOverwritesARecording)
{
    // A recording named *.csv is its own export path.
    TempDir dir;
    // The export path of rec.csv is rec.csv itself. The runner refuses it even with --force, exits
    // 1 and leaves the recording byte for byte as it was.
    const std::string path = Demo(dir, "rec.csv", 4);
    const std::string before = ReadWholeFile(path);
    const ProgramRun run = RunCli({"--write-csv", "--force", path});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, path + ": is a recording; not overwritten\n");
    EXPECT_EQ(ReadWholeFile(path), before);
}

TEST(BatchRunner, Run_Clip_CutsShownRow)
{
    TempDir dir;
    const std::string path = Demo(dir, "c.wav", 11);
    const std::string clip = dir.File("clip.wav");
    const CBatchRunner::Loaded loaded = CBatchRunner::LoadRecording(path, CCliOptions());
    // At least two rows are needed, since the test clips row 2.
    ASSERT_GE(loaded.m_shownLogs.size(), 2u);
    // Row 2 on the command line is Shown()[1]: the command line counts rows from 1.
    const double length = std::atof(loaded.Shown()[1][LogAudioLength].c_str());

    const ProgramRun run = RunCli({"--clip", "2", clip, path});
    EXPECT_EQ(run.code, 0) << run.err;
    ASSERT_TRUE(std::filesystem::exists(clip));
    // Samples are taken as the bytes past the first 44, two per sample. At 19200 per second, a row
    // of 1.5 s should give 28800 samples, within two.
    const auto samples = static_cast<double>((std::filesystem::file_size(clip) - 44) / 2);
    EXPECT_NEAR(samples, length * 19200.0, 2.0);
}

// The Audio Start text keeps the hours within a day, so a transmission 25 hours into a recording reads 01:00:...;
// its clip must still come from the 25th hour and not the first, where the recording is silence.
TEST(BatchRunner, Run_Clip_PastOneDay_CutsFromTheTransmissionsOwnDay)
{
    TempDir dir;
    const std::string path = dir.File("day.wav");
    const std::string clip = dir.File("clip.wav");
    constexpr int64_t kRate = 19200;
    // 19200 × (86400 + 3600) + 960 samples: 960 / 19200 = 0.05 s, so the transmission starts 25 h
    // 0.05 s into the recording.
    ASSERT_TRUE(WriteSparseDayRecording(path, kRate * (86400 + 3600) + 960)); // 25 hours and 5 hundredths

    const ProgramRun run = RunCli({"--format", "csv", "--clip", "1", clip, path});
    ASSERT_EQ(run.code, 0) << run.err;
    // The list and the export keep the designed text.
    EXPECT_NE(run.out.find(",01:00:00:05,"), std::string::npos) << run.out;
    // The clip starts at the sample that text names within the transmission's own day (at the rate times 90000.05
    // s, which a double may put a hair below the whole sample).
    const auto first = static_cast<int64_t>(static_cast<double>(kRate) * (AudioStartSeconds("01:00:00:05") + 86400));
    EXPECT_NEAR(static_cast<double>(first), static_cast<double>(kRate * (86400 + 3600) + 960), 1.0);
    // The clip must equal the recording's own samples from that point on.
    EXPECT_TRUE(ClipIsRecordingFrom(clip, path, first));
}

// Where --clip is told to write: a new file, the recording the run cuts from, or another recording of the receiver
// that the run was not given.
enum class ClipTarget { NewFile, ThisRecording, OtherRecording };

struct ClipRefusalCase {
    const char* name;
    const char* row;
    ClipTarget target;
    const char* message; // after the path of the recording or the clip
};

const ClipRefusalCase kClipRefusalCases[] = {
    {"RowBeyondShown", "999", ClipTarget::NewFile, ": no row 999 to clip"},
    {"ClipOverRecording", "1", ClipTarget::ThisRecording, ": is a recording; not overwritten"},
    {"ClipOverAnotherRecording", "1", ClipTarget::OtherRecording, ": is a recording; not overwritten"},
};

class ClipRefusalTest : public testing::TestWithParam<ClipRefusalCase> {};

TEST_P(ClipRefusalTest, Run_Clip_Refused_ExitsOneRecordingIntact)
{
    const ClipRefusalCase& c = GetParam();
    TempDir dir;
    const std::string path = Demo(dir, "c.wav", 11);
    // "./c.wav" is the recording under another spelling, so the refusal has to come from comparing
    // the files, not the path text.
    std::string clip = dir.File("clip.wav");
    if (c.target == ClipTarget::ThisRecording)
        clip = dir.File("./c.wav");
    else if (c.target == ClipTarget::OtherRecording)
        clip = Demo(dir, "other.wav", 3);
    const bool clipNamed = c.target != ClipTarget::NewFile;
    const std::string before = ReadWholeFile(path);
    // A named target is read beforehand so the test can prove it was left unchanged.
    const std::string clipBefore = clipNamed ? ReadWholeFile(clip) : std::string();
    const ProgramRun run = RunCli({"--clip", c.row, clip, path});
    EXPECT_EQ(run.code, 1);
    // Only the prefix is compared, since a message may go on past the given text; the "no row"
    // message, for one, continues with "(". It begins with the clip's path when a file was named
    // and with the recording's path otherwise.
    EXPECT_EQ(run.err.substr(0, (clipNamed ? clip : path).size() + std::strlen(c.message)),
              (clipNamed ? clip : path) + c.message);
    EXPECT_EQ(ReadWholeFile(path), before);
    if (clipNamed)
        EXPECT_EQ(ReadWholeFile(clip), clipBefore);
    else
        EXPECT_FALSE(std::filesystem::exists(clip));
}

INSTANTIATE_TEST_SUITE_P(BatchRunner, ClipRefusalTest, testing::ValuesIn(kClipRefusalCases), CaseName());

// One analog transmission whose tone text would clear the screen and ring the bell.
std::string ControlBytes(const TempDir& dir)
{
    const std::string path = dir.File("esc.wav");
    EXPECT_TRUE(WriteRecording(path, [](CRecordingWriter& writer) {
        writer.Audio(100);
        // The analog information text carries ESC [2J and BEL, bytes that would act on a terminal
        // if printed raw.
        writer.Transmission(Start(kModeAnalog), Term(56, AnalogInfo(1, "\x1b[2J\a")), 2 * 19200);
        writer.Audio(100);
    }));
    return path;
}

struct ControlBytesCase {
    const char* name;
    Args args;
    bool onErr; // where the text goes: standard error (the trace) or standard output
    const char* text;
    bool outHoldsControls;
};

// The table escapes the bytes as upper-case \x1B and \x07. CSV keeps them raw and ends the line
// with CRLF. The trace on standard error also keeps them raw, followed by ", ".
const ControlBytesCase kControlBytesCases[] = {
    {"Table_Escaped", {}, false, "NFM CTCSS:\\x1B[2J\\x07\n", false},
    {"Csv_ByteExact", {"--format", "csv"}, false, ",NFM CTCSS:\x1b[2J\a\r\n", true},
    {"Trace_ByteExact", {"--trace", "--format", "csv"}, true, "NFM CTCSS:\x1b[2J\a, ", true},
};

class ControlBytesTest : public testing::TestWithParam<ControlBytesCase> {};

TEST_P(ControlBytesTest, Run_ControlBytesInInformation_EscapedInTheTableOnly)
{
    const ControlBytesCase& c = GetParam();
    TempDir dir;
    Args args = c.args;
    args.push_back(ControlBytes(dir));
    const ProgramRun run = RunCli(args);
    EXPECT_EQ(run.code, 0);
    const std::string& stream = c.onErr ? run.err : run.out;
    EXPECT_NE(stream.find(c.text), std::string::npos) << stream;
    // Raw control bytes may reach standard output only in CSV form; the trace case shows them on
    // standard error alone.
    EXPECT_EQ(run.out.find('\x1b') != std::string::npos, c.outHoldsControls);
    EXPECT_EQ(run.out.find('\a') != std::string::npos, c.outHoldsControls);
}

INSTANTIATE_TEST_SUITE_P(BatchRunner, ControlBytesTest, testing::ValuesIn(kControlBytesCases), CaseName());

#ifndef _WIN32
// These run on Linux only: Windows takes no control bytes in file names, its names ignore letter case, and its
// symbolic links need rights a test does not have.
std::string InFolder(const std::string& text, const std::string& folder)
{
    // Replaces each '@' with folder and copies other characters as they are. "@/b.csv" with folder
    // "/t" gives "/t/b.csv".
    std::string out;
    for (const char c : text)
        out += c == '@' ? folder : std::string(1, c);
    return out;
}

struct MessageCase {
    const char* name;
    Args args;           // "@" stands for the test's folder, "R" for the recording "@/r\x1b[2J\a.wav"
    const char* message; // the line on standard error, after the folder
};

// The setup below makes each message occur. r\x1b[2J\a.csv already exists, "folder\n.csv" is a
// folder, d\a/clips.csv already exists, and no "gone" recording is there. In each case the path's
// bytes show as \xHH, with a newline as \x0A.
const MessageCase kMessageCases[] = {
    {"LoadMessage", {"@/gone\x1b[2J\a.wav"}, "/gone\\x1B[2J\\x07.wav: can not open wav file\n"},
    {"ExportLeftAlone", {"--write-csv", "R"}, "/r\\x1B[2J\\x07.csv: exists; left alone (--force replaces it)\n"},
    {"ExportNoData", {"--write-csv", "--modes", "", "R"}, "/r\\x1B[2J\\x07.wav: no data\n"},
    {"ExportCannotOpen", {"--write-csv", "--force", "@/folder\n.wav"}, "/folder\\x0A.csv:can not open\n"},
    {"NoRowToClip", {"--clip", "99", "@/c.wav", "R"}, "/r\\x1B[2J\\x07.wav: no row 99 to clip ("},
    {"ClipListLeftAlone", {"--clips", "@/d\a", "R"}, "/d\\x07/clips.csv: exists; left alone (--force replaces it)\n"},
};

class MessageTest : public testing::TestWithParam<MessageCase> {};

// A path with control bytes is shown in messages as the table shows it: it cannot clear the terminal, ring its bell
// or break a message into two lines.
TEST_P(MessageTest, Run_ControlBytesInAPath_ShownAsHexInMessages)
{
    const MessageCase& c = GetParam();
    TempDir dir;
    // The recording's own name holds ESC and BEL, so messages about it or its export carry those
    // bytes.
    const std::string recording = Demo(dir, "r\x1b[2J\a.wav", 9);
    std::ofstream(dir.File("r\x1b[2J\a.csv"), std::ios::binary) << "keep";
    // A copy of the recording whose name has a newline; its export path is a folder, so opening
    // that export fails.
    std::filesystem::copy_file(recording, dir.File("folder\n.wav"));
    std::filesystem::create_directory(dir.File("folder\n.csv"));
    std::filesystem::create_directory(dir.File("d\a"));
    std::ofstream(dir.File("d\a/clips.csv"), std::ios::binary) << "keep";
    Args args;
    for (const std::string& arg : c.args)
        args.push_back(arg == "R" ? recording : InFolder(arg, dir.Path()));

    const ProgramRun run = RunCli(args);
    // The message must follow the folder path in full; only the part after the folder differs
    // between cases.
    EXPECT_NE(run.err.find(dir.Path() + c.message), std::string::npos) << run.err;
    // Counts bytes below 0x20 other than newline, and DEL. The b >= 0 test leaves out bytes of
    // 0x80 and above where char is signed. No such byte may reach standard error.
    EXPECT_EQ(std::count_if(run.err.begin(), run.err.end(),
                            [](char b) { return (b >= 0 && b < 0x20 && b != '\n') || b == 0x7F; }),
              0)
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(BatchRunner, MessageTest, testing::ValuesIn(kMessageCases), CaseName());

struct OutputClashCase {
    const char* name;
    Args args;         // "@" stands for the test's folder; the recordings b.wav and d/clips.wav are there
    const char* first; // the two outputs the usage error names, after "@/"; both empty: no clash, the run goes on
    const char* second;
};

// Each pair names one file through two outputs: an export beside a recording, the --clip target or
// the --clips list. The two may be spelled differently, through "./", through a folder link, or as
// a recording copied under an upper-case extension. The last two cases are not clashes: a
// recording given twice exports once, and c.csv is a different file from b.csv.
const OutputClashCase kOutputClashCases[] = {
    {"ExportAndClip",
     {"--write-csv", "--clip", "1", "@/b.csv", "@/b.wav"},
     "b.csv (the export of @/b.wav)",
     "b.csv (the clip of --clip)"},
    {"ExportAndClipByAnotherPath",
     {"--write-csv", "--clip", "1", "@/./b.csv", "@/b.wav"},
     "b.csv (the export of @/b.wav)",
     "./b.csv (the clip of --clip)"},
    {"ExportAndClipThroughAFolderLink",
     {"--write-csv", "--clip", "1", "@/link/b.csv", "@/b.wav"},
     "b.csv (the export of @/b.wav)",
     "link/b.csv (the clip of --clip)"},
    {"ExportAndClipList",
     {"--write-csv", "--clips", "@/d", "@/d/clips.wav"},
     "d/clips.csv (the export of @/d/clips.wav)",
     "d/clips.csv (the list of --clips)"},
    {"ClipAndClipList",
     {"--clip", "1", "@/d/clips.csv", "--clips", "@/d", "@/b.wav"},
     "d/clips.csv (the clip of --clip)",
     "d/clips.csv (the list of --clips)"},
    {"ExportsOfTwoRecordings",
     {"--write-csv", "@/b.wav", "@/b.WAV"},
     "b.csv (the export of @/b.wav)",
     "b.csv (the export of @/b.WAV)"},
    {"SameRecordingTwice", {"--write-csv", "@/b.wav", "@/b.wav"}, "", ""},
    {"ClipBesideExport", {"--write-csv", "--clip", "1", "@/c.csv", "@/b.wav"}, "", ""},
};

std::vector<std::string> FilesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    // recursive_directory_iterator does not descend into directory symlinks by default, so the
    // "link" entry back to the folder is listed but not followed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.push_back(entry.path().string());
    // Sorted, so the listings taken before and after can be compared directly.
    std::sort(files.begin(), files.end());
    return files;
}

class OutputClashTest : public testing::TestWithParam<OutputClashCase> {};

// A file this run writes is never replaced by another output of the same run: two outputs at one file are a usage
// error before anything is written.
TEST_P(OutputClashTest, Run_TwoOutputsAtOneFile_UsageErrorNamingBoth)
{
    const OutputClashCase& c = GetParam();
    TempDir dir;
    Demo(dir, "b.wav", 9);
    std::filesystem::copy_file(dir.File("b.wav"), dir.File("b.WAV"));
    std::filesystem::create_directory(dir.File("d"));
    Demo(dir, "d/clips.wav", 9);
    // "link" points back at the test folder, so link/b.csv and b.csv are one file.
    std::filesystem::create_directory_symlink(dir.Path(), dir.File("link"));
    const std::vector<std::string> before = FilesUnder(dir.Path());
    Args args;
    for (const std::string& arg : c.args)
        args.push_back(InFolder(arg, dir.Path()));

    const ProgramRun run = RunCli(args);
    // A case with no expected names must run through; its outputs are not checked.
    if (std::string(c.first).empty()) {
        EXPECT_EQ(run.code, 0) << run.err;
        return;
    }
    // A clash is a usage error (exit 2), reported before any output is printed.
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    // Each name is shown as it was written, such as ./b.csv or link/b.csv, with the folder joined
    // in front; the comparison itself sees that the two are the same file.
    EXPECT_EQ(run.err, "kolvane-cli: " + dir.File(InFolder(c.first, dir.Path())) + " and " +
                           dir.File(InFolder(c.second, dir.Path())) +
                           " are one file: a run never writes a file twice (see kolvane-cli --help)\n");
    // The folder tree must be the same as before the run.
    EXPECT_EQ(FilesUnder(dir.Path()), before) << "nothing is written";
}

INSTANTIATE_TEST_SUITE_P(BatchRunner, OutputClashTest, testing::ValuesIn(kOutputClashCases), CaseName());
#endif

// Holds the load of recording 0 until the runner can go no further without it, and keeps the most finished loads
// that ever waited to be reported.
class HoldFirstWatcher : public CBatchRunner::IWatcher {
public:
    // recordings is the number of recordings in the run; once all but the first have finished, the
    // hold ends.
    explicit HoldFirstWatcher(std::size_t recordings) : m_recordings(recordings) {}

    // Called before each load. Only index 0 waits, on m_changed, until Release sets m_released. If
    // neither Finished nor Waiting ever released it, this call would block for good.
    void Loading(std::size_t index) override
    {
        if (index != 0)
            return;
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this]() { return m_released; });
    }
    // held is the count of finished loads waiting to be reported; its peak is what the test
    // bounds.
    void Finished(std::size_t, std::size_t held) override
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_mostHeld = std::max(m_mostHeld, held);
        // Every other recording loaded: nothing held them back, so recording 0 may go.
        if (++m_finished == m_recordings - 1)
            Release();
    }
    // Reported when the runner must wait for recording 0 before it can go on. That is the point
    // the hold was made to reach, so recording 0 is let go.
    void Waiting(std::size_t) override
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_waited = true;
        Release();
    }

    std::size_t MostHeld()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_mostHeld;
    }
    bool Waited()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_waited;
    }

private:
    // Called with m_lock held, so m_released and the wake-up cannot race the waiting thread's
    // check.
    void Release()
    {
        m_released = true;
        m_changed.notify_all();
    }

    // Fixed at construction and read under no lock.
    const std::size_t m_recordings;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_released = false;
    bool m_waited = false;
    std::size_t m_finished = 0;
    std::size_t m_mostHeld = 0;
};

TEST(BatchRunner, Run_FirstRecordingSlow_FinishedLoadsHeldWithinTheWindow)
{
    // The first recording is held back while the others are loaded: the loads finished behind it must wait in a
    // window of twice the loading threads, not pile up one per recording.
    TempDir dir;
    // "--trace" is part of args, so the recording count passed to the watcher below is args.size()
    // - 1 = 24.
    Args args = {"--trace"};
    for (int i = 0; i < 24; ++i) {
        const std::string path = dir.File("junk" + std::to_string(i) + ".wav");
        EXPECT_TRUE(WriteRecording(path, [](CRecordingWriter& writer) {
            for (int f = 0; f < 20; ++f)
                writer.Frame(CorruptChecksum(EncodeFrame('-', {1})));
        }));
        args.push_back(path);
    }
    constexpr std::size_t kWorkers = 3;
    HoldFirstWatcher watcher(args.size() - 1);
    const ProgramRun held = RunWith(args, kWorkers, &watcher);
    // The window filled before all the others finished, so the runner had to wait on recording 0.
    EXPECT_TRUE(watcher.Waited());
    // Finished loads held back never exceed kWindowPerWorker per loading thread.
    EXPECT_LE(watcher.MostHeld(), CBatchRunner::kWindowPerWorker * kWorkers);
    EXPECT_GE(watcher.MostHeld(), 1u);

    // Nothing lost or reordered on the way.
    const ProgramRun serial = RunWith(args, 1, nullptr);
    EXPECT_EQ(held.code, serial.code);
    EXPECT_EQ(held.out, serial.out);
    EXPECT_EQ(held.err, serial.err);
    // One END line per recording shows that each trace was printed once.
    EXPECT_EQ(CountLines(serial.err, "------------------------------ END"), 24);
}

TEST(BatchRunner, LoadRecording_LargeTrace_SpilledBetweenBlocksNothingLost)
{
    TempDir dir;
    const std::string path = Noisy(dir);
    CCliOptions options;
    options.m_trace = true;
    const CBatchRunner::Loaded whole = CBatchRunner::LoadRecording(path, options);
    // The whole trace is over twice the threshold, so at least one spill must happen.
    ASSERT_GT(whole.m_report.size(), 2 * CCliLoadView::kReportSpillBytes);

    std::string spilled;
    int spills = 0;
    // The callback receives the report once it grows past kReportSpillBytes. It must empty the
    // string; what it keeps is what it was handed.
    const CBatchRunner::Loaded loaded = CBatchRunner::LoadRecording(path, options, [&](std::string& report) {
        EXPECT_GT(report.size(), CCliLoadView::kReportSpillBytes);
        // Each spill is cut before the report reaches twice the threshold.
        EXPECT_LT(report.size(), 2 * CCliLoadView::kReportSpillBytes);
        spilled += report;
        report.clear();
        ++spills;
    });
    EXPECT_GE(spills, 1);
    EXPECT_LT(loaded.m_report.size(), 2 * CCliLoadView::kReportSpillBytes);
    // The spilled pieces, in order, plus the remainder make up exactly the unspilled trace.
    EXPECT_EQ(spilled + loaded.m_report, whole.m_report);
}

TEST(BatchRunner, LoadRecording_Trace_ExactlyTheLoadTrace)
{
    // The trace of --trace is the driver's, with the messages in their place: nothing added, nothing lost.
    TempDir dir;
    const std::string path = Demo(dir, "trace.wav", 2);
    CCliOptions options;
    options.m_trace = true;
    const CBatchRunner::Loaded loaded = CBatchRunner::LoadRecording(path, options);
    ASSERT_TRUE(loaded.m_ok);
    // 36 characters: a newline, a line of dashes and its newline.
    EXPECT_EQ(loaded.m_report.substr(0, 36), "\n----------------------------------\n");
    const std::string end = "------------------------------ END --------------------------------------------\n";
    EXPECT_EQ(loaded.m_report.substr(loaded.m_report.size() - end.size()), end);
    // The number of lines beginning "20" must equal the logs plus the "delete:" lines, so the
    // trace holds no extra or missing entry lines.
    EXPECT_EQ(CountLines(loaded.m_report, "delete:") + static_cast<int>(loaded.m_allLogs.size()),
              CountLines(loaded.m_report, "20"));
}

// ---- Nothing lost: exports, clips and read errors, on files in memory that fail where a case says -----------------

// A demo recording's bytes, made on disk by our recording maker and read back.
std::string DemoBytes(uint64_t seed)
{
    TempDir dir;
    // The bytes are read out before the temporary folder goes out of scope at the end of the
    // function.
    std::ifstream in(Demo(dir, "rec.wav", seed), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t TableRows(const std::string& out)
{
    // Counts newlines, so the path and header lines of a table count too.
    return static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
}

TEST(BatchRunnerFiles, ReadError_PrintsWhatWasReadWritesNoExportAndFails)
{
    const std::string bytes = DemoBytes(5);
    MemoryFileSystem whole;
    whole.AddFile("rec.wav", bytes);
    // The same bytes read with no fault give the full row count to compare against.
    const ProgramRun full = RunWith({"rec.wav"}, 1, nullptr, whole);
    ASSERT_EQ(full.code, 0) << full.err;

    MemoryFileSystem files;
    files.AddFile("rec.wav", bytes);
    files.AddFile("rec.csv", "GOOD");
    MemoryFileSystem::Faults faults;
    // The read fails three quarters of the way in; for a 1000-byte file, at byte 750.
    faults.readErrorAt = static_cast<int64_t>(bytes.size() * 3 / 4);
    files.SetFaults("rec.wav", faults);
    const ProgramRun run = RunWith({"--write-csv", "--force", "rec.wav"}, 1, nullptr, files);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("rec.wav: read error\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.rfind("rec.wav\n", 0), 0u) << "what was read is still printed";
    // Fewer rows than the full load, but more than the path and header lines alone.
    EXPECT_LT(TableRows(run.out), TableRows(full.out));
    EXPECT_GT(TableRows(run.out), 2u);
    // Even with --force, a load that ended in a read error writes no export.
    EXPECT_EQ(files.Contents("rec.csv"), "GOOD") << "a short list must not replace an export";
}

// One in-memory case: setup adds files, modes, links or a space limit after rec.wav exists; check
// inspects the files after the run.
struct KeepCase {
    const char* name;
    std::function<void(MemoryFileSystem&)> setup;
    Args args;
    int code;
    std::string err;
    std::function<void(MemoryFileSystem&)> check;
};

const KeepCase kKeepCases[] = {
    {"ExportOnFullDisk_OldOneKeptNothingLeft",
     [](MemoryFileSystem& f) {
         f.AddFile("rec.csv", "GOOD");
         // Ten bytes of space cannot hold the export, so writing it fails.
         f.SetSpaceLeft(10);
     },
     {"--write-csv", "--force", "rec.wav"},
     1,
     "rec.csv:can not write\n",
     [](MemoryFileSystem& f) {
         EXPECT_EQ(f.Contents("rec.csv"), "GOOD");
         // Only the two starting files remain: no partial or temporary file is left behind.
         EXPECT_EQ(f.Paths(), (std::vector<std::string>{"rec.csv", "rec.wav"}));
     }},
    {"ExportReplaced_KeepsItsPermissionBits",
     [](MemoryFileSystem& f) {
         f.AddFile("rec.csv", "OLD");
         f.SetMode("rec.csv", 0640);
     },
     {"--write-csv", "--force", "rec.wav"},
     0,
     "",
     [](MemoryFileSystem& f) {
         EXPECT_EQ(f.Contents("rec.csv").rfind("Start,End,", 0), 0u);
         // A replaced export keeps the permission bits of the file it replaced.
         EXPECT_EQ(f.Mode("rec.csv"), 0640u);
         EXPECT_EQ(f.Paths(), (std::vector<std::string>{"rec.csv", "rec.wav"}));
     }},
    {"UnreadableExport_CountsAsExisting",
     [](MemoryFileSystem& f) {
         f.AddFile("rec.csv", "SECRET");
         // 0200 allows writing but not reading; the export still counts as existing.
         f.SetMode("rec.csv", 0200);
     },
     {"--write-csv", "rec.wav"},
     0,
     "rec.csv: exists; left alone (--force replaces it)\n",
     [](MemoryFileSystem& f) {
         // The mode is set to 0600 again before reading, so the contents can be checked.
         f.SetMode("rec.csv", 0600);
         EXPECT_EQ(f.Contents("rec.csv"), "SECRET");
     }},
    {"DanglingLink_CountsAsExistingAndCreatesNothing",
     [](MemoryFileSystem& f) { f.AddLink("rec.csv", "gone.csv"); },
     {"--write-csv", "rec.wav"},
     0,
     "rec.csv: exists; left alone (--force replaces it)\n",
     [](MemoryFileSystem& f) { EXPECT_FALSE(f.Exists("gone.csv")); }},
    {"LinkReplacedItself_TargetUntouched",
     [](MemoryFileSystem& f) {
         f.AddFile("elsewhere.csv", "THEIRS");
         f.AddLink("rec.csv", "elsewhere.csv");
     },
     {"--write-csv", "--force", "rec.wav"},
     0,
     "",
     [](MemoryFileSystem& f) {
         EXPECT_EQ(f.Contents("elsewhere.csv"), "THEIRS");
         // With --force the link itself is replaced by a regular file, and the file it pointed to
         // keeps its text.
         EXPECT_EQ(f.Stat("rec.csv", false).kind, PathKind::Regular);
     }},
    {"ClipOnFullDisk_FailsAndLeavesNoClip",
     [](MemoryFileSystem& f) { f.SetSpaceLeft(100); },
     {"--format", "csv", "--clip", "1", "clip.wav", "rec.wav"},
     1,
     "clip.wav: can not write: No space left on device\n",
     [](MemoryFileSystem& f) { EXPECT_FALSE(f.Exists("clip.wav")); }},
};

class KeepTest : public testing::TestWithParam<KeepCase> {};

TEST_P(KeepTest, Run_FailureOrRefusal_LosesNothingAndSaysSo)
{
    const KeepCase& c = GetParam();
    MemoryFileSystem files;
    // Seed 9 gives each case the same recording before setup runs.
    files.AddFile("rec.wav", DemoBytes(9));
    c.setup(files);
    // One thread keeps the order of file operations fixed.
    const ProgramRun run = RunWith(c.args, 1, nullptr, files);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.err, c.err);
    c.check(files);
}

INSTANTIATE_TEST_SUITE_P(BatchRunnerFiles, KeepTest, testing::ValuesIn(kKeepCases), CaseName());

// ---- The activity summary over several recordings ------------------------------------------------------------------

TEST(BatchRunnerSummary, Summary_CountsTheShownRowsOfEveryRecordingThatLoaded)
{
    TempDir dir;
    const std::string a = Demo(dir, "a.wav", 11, 12);
    const std::string b = Demo(dir, "b.wav", 12, 12);
    const std::string missing = dir.File("missing.wav");

    // The summary must count exactly the rows the CSV lists of the same run would show.
    const ProgramRun lists = RunCli({"--format", "csv", "--modes", "DMR,P25,ANALOG", a, b});
    ASSERT_EQ(lists.code, 0) << lists.err;
    std::size_t listed = 0;
    // Counts each CRLF-ended line, stepping past the two bytes of every match.
    for (std::size_t at = 0; (at = lists.out.find("\r\n", at)) != std::string::npos; at += 2)
        ++listed;
    // One header line per recording, since each CSV list has its own.
    listed -= 2; // the two header lines

    // The missing recording sits between a and b, and the summary must still count the rows of
    // both.
    const ProgramRun run = RunCli({"--summary", "--modes", "DMR,P25,ANALOG", a, missing, b});
    EXPECT_EQ(run.code, 1) << "a recording that fails to load fails the run";
    EXPECT_NE(run.err.find("missing.wav"), std::string::npos) << run.err;
    ASSERT_EQ(run.out.rfind("Frequency(MHz),Mode,Information,Count,Airtime(s),First,Last,Level min,Level max\r\n", 0),
              0u);
    std::size_t counted = 0;
    long lastCount = -1;
    std::size_t lineStart = run.out.find("\r\n") + 2;
    while (lineStart < run.out.size()) {
        const std::size_t lineEnd = run.out.find("\r\n", lineStart);
        ASSERT_NE(lineEnd, std::string::npos);
        const std::string line = run.out.substr(lineStart, lineEnd - lineStart);
        // Mode is the second field; the demo's texts hold no commas, so no field is quoted.
        const std::size_t c1 = line.find(','), c2 = line.find(',', c1 + 1), c3 = line.find(',', c2 + 1),
                          c4 = line.find(',', c3 + 1);
        const std::string mode = line.substr(c1 + 1, c2 - c1 - 1);
        EXPECT_TRUE(mode == "DMR" || mode == "P25" || mode == "ANALOG") << line;
        const long count = std::stol(line.substr(c3 + 1, c4 - c3 - 1));
        // Rows must not increase in count from one line to the next.
        if (lastCount >= 0) {
            EXPECT_LE(count, lastCount) << "rows are ordered by count";
        }
        lastCount = count;
        counted += static_cast<std::size_t>(count);
        lineStart = lineEnd + 2;
    }
    // The summary's counts add up to the rows of the CSV lists.
    EXPECT_EQ(counted, listed);
    EXPECT_GT(counted, 0u);
}

TEST(BatchRunnerSummary, Summary_NothingShown_HeaderAlone)
{
    TempDir dir;
    const std::string a = Demo(dir, "a.wav", 11, 4);
    const ProgramRun run = RunCli({"--summary", "--modes", "", a});
    EXPECT_EQ(run.code, 0) << run.err;
    // With no rows shown, the summary is just the CRLF-ended header, and the run succeeds.
    EXPECT_EQ(run.out, "Frequency(MHz),Mode,Information,Count,Airtime(s),First,Last,Level min,Level max\r\n");
}

// ---- Clips of every shown row into a folder -------------------------------------------------------------------------

TEST(BatchRunnerClips, Clips_EachLikeClipOfItsRow_ListedInOrder_ExistingFilesLeftAlone)
{
    MemoryFileSystem files;
    files.AddFile("rec/a.wav", DemoBytes(21));
    files.AddFile("rec/b.wav", DemoBytes(22));
    const ProgramRun run = RunWith(
        {"--format", "csv", "--modes", "DMR,P25", "--clips", "out", "rec/a.wav", "rec/b.wav"}, 1, nullptr, files);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // The rows of both recordings as the CSV output listed them, in order.
    std::vector<std::string> rows;
    for (std::size_t at = 0, end; (end = run.out.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = run.out.substr(at, end - at);
        // Lines starting "Start," are each recording's CSV header; all other lines are rows.
        if (line.rfind("Start,", 0) != 0)
            rows.push_back(line);
    }
    ASSERT_GT(rows.size(), 2u);

    const std::string list = files.Contents("out/clips.csv");
    // The list's header is the CSV header with a "Clip" column in front.
    ASSERT_EQ(list.rfind("Clip,Start,End,", 0), 0u);
    std::vector<std::string> listed;
    for (std::size_t at = list.find("\r\n") + 2, end; (end = list.find("\r\n", at)) != std::string::npos; at = end + 2)
        listed.push_back(list.substr(at, end - at));
    ASSERT_EQ(listed.size(), rows.size());
    std::size_t fromA = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const std::string name = listed[i].substr(0, listed[i].find(','));
        // Each listed line is the clip's file name, then a comma, then the row exactly as the CSV
        // output printed it.
        EXPECT_EQ(listed[i].substr(name.size() + 1), rows[i]) << "the clip's row follows its name";
        fromA += name.rfind("a_", 0) == 0 ? 1 : 0;
        // Byte for byte what --clip cuts for that row.
        const bool inA = name.rfind("a_", 0) == 0;
        // The name starts with a two-character prefix, then the row number up to the next '_'.
        // Going through stoul drops leading zeros: "a_03_..." gives "3".
        const std::string row = std::to_string(std::stoul(name.substr(2, name.find('_', 2) - 2)));
        MemoryFileSystem alone;
        // The recording is copied alone into a fresh file system, so --clip cuts that row with
        // nothing else around it.
        alone.AddFile("rec/x.wav", files.Contents(inA ? "rec/a.wav" : "rec/b.wav"));
        const ProgramRun one =
            RunWith({"--format", "csv", "--modes", "DMR,P25", "--clip", row, "c.wav", "rec/x.wav"}, 1, nullptr, alone);
        ASSERT_EQ(one.code, 0) << one.err;
        EXPECT_EQ(files.Contents("out/" + name), alone.Contents("c.wav")) << name;
    }
    EXPECT_GT(fromA, 0u);
    // Both recordings contributed clips, a's listed first, matching the order of the CSV rows.
    EXPECT_LT(fromA, listed.size()) << "recordings in the order given, rows in list order";

    // Again: every file is there, so nothing is written and each is named; with --force all are replaced.
    const std::string firstClip = "out/" + listed[0].substr(0, listed[0].find(','));
    // Files planted where the run would write. The run still exits 0, names each file it left, and
    // changes neither.
    files.AddFile(firstClip, "MINE");
    files.AddFile("out/clips.csv", "MINE TOO");
    const ProgramRun again =
        RunWith({"--modes", "DMR,P25", "--clips", "out", "rec/a.wav", "rec/b.wav"}, 1, nullptr, files);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.err.find(firstClip + ": exists; left alone (--force replaces it)\n"), std::string::npos);
    EXPECT_NE(again.err.find("out/clips.csv: exists; left alone (--force replaces it)\n"), std::string::npos);
    EXPECT_EQ(files.Contents(firstClip), "MINE");
    EXPECT_EQ(files.Contents("out/clips.csv"), "MINE TOO");

    const ProgramRun forced =
        RunWith({"--modes", "DMR,P25", "--force", "--clips", "out", "rec/a.wav", "rec/b.wav"}, 1, nullptr, files);
    EXPECT_EQ(forced.code, 0) << forced.err;
    EXPECT_NE(files.Contents(firstClip), "MINE");
    // With --force every file is written again, and the list comes out identical to the first
    // run's.
    EXPECT_EQ(files.Contents("out/clips.csv"), list);
}

TEST(BatchRunnerClips, Clips_FolderCannotBeMade_FailsAndSaysSo)
{
    MemoryFileSystem files;
    files.AddFile("rec/a.wav", DemoBytes(21));
    // The folder's parent folders do not exist either, so the clips folder cannot be made.
    const ProgramRun run = RunWith({"--clips", "no/such/folder", "rec/a.wav"}, 1, nullptr, files);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("no/such/folder: can not make the folder\n"), std::string::npos) << run.err;
}

// Two receivers on one channel record the same second into files of the same name: every row gets a clip of its own,
// the second recording's named with "-2", and clips.csv lists each clip once.
TEST(BatchRunnerClips, Clips_TwoRecordingsOfOneName_KeepTheirClipsApart)
{
    MemoryFileSystem files;
    files.AddFile("rx1/scan.wav", DemoBytes(21));
    // Same seed, so the two recordings are byte for byte alike and give the same rows and clips.
    files.AddFile("rx2/scan.wav", DemoBytes(21));
    const ProgramRun run =
        RunWith({"--format", "csv", "--modes", "DMR,P25", "--clips", "out", "--force", "rx1/scan.wav", "rx2/scan.wav"},
                1, nullptr, files);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const std::string list = files.Contents("out/clips.csv");
    std::vector<std::string> names;
    for (std::size_t at = list.find("\r\n") + 2, end; (end = list.find("\r\n", at)) != std::string::npos; at = end + 2)
        names.push_back(list.substr(at, list.find(',', at) - at));
    ASSERT_GT(names.size(), 2u);
    // The rows of rx1 are listed first, then those of rx2, so the list holds two equal halves.
    ASSERT_EQ(names.size() % 2, 0u);
    const std::size_t rows = names.size() / 2;
    for (std::size_t i = 0; i < rows; ++i) {
        // rx2's clip name is rx1's with "-2" before the ".wav" (the last four characters).
        const std::string second = names[i].substr(0, names[i].size() - 4) + "-2.wav";
        EXPECT_EQ(names[rows + i], second) << "rx2's row " << i + 1;
        // More than 44 bytes, so each clip holds audio and not just the leading bytes.
        EXPECT_GT(files.Contents("out/" + names[i]).size(), 44u);
        EXPECT_EQ(files.Contents("out/" + second), files.Contents("out/" + names[i]));
    }
    std::vector<std::string> inFolder;
    FileError error = FileError::None;
    ASSERT_TRUE(files.ListDir("out", inFolder, error));
    // Every listed name is its own file, plus clips.csv: no clip overwrote another.
    EXPECT_EQ(inFolder.size(), names.size() + 1);
}

} // namespace
