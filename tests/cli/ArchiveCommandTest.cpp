/*
 * Runs kolvane-cli's --index and --archive commands end to end on memory streams, through the same
 * parse-then-dispatch step main uses. A fixture indexes three demo recordings and a copy in a
 * subfolder. The search output (CSV, table, summary, clips) is then checked against what the batch
 * commands make from each recording alone with the same filters. Other tests cover the index run's
 * progress, its counts and failures, its refusals to touch what it must keep, the hex escaping of
 * control bytes in paths, and held recordings and unreadable folders (these last two POSIX only).
 * A parameterized table checks which option combinations the parser accepts and what it says about
 * the others.
 */
#include "cli/ArchiveCommand.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "archive/ArchiveQuery.h"
#include "cli/BatchRunner.h"
#include "loglist/ClipList.h"
#include "loglist/CsvWriter.h"
#ifndef _WIN32
#include "tests/support/AsOrdinaryUser.h"
#endif
#include "tests/support/CaseName.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tools/Demo.h"
#include "tools/RecordingWriter.h"

namespace {

using Args = std::vector<std::string>;

// Runs kolvane-cli's parser and then the batch or the archive command on memory streams, as main does.
ProgramRun RunCli(const Args& args)
{
    // A failed parse runs nothing: exit 2 with the parser's error as stderr.
    CCliOptions options;
    std::string error;
    ProgramRun run;
    if (options.Parse(args, error) != CCliOptions::ParseResult::Run) {
        run.code = 2;
        run.err = error;
        return run;
    }
    return RunOnStreams([&](std::FILE* out, std::FILE* err, bool& outClosed) {
        // Options without --archive or --index go to the batch runner, the path every
        // per-recording expectation below is made with.
        if (!CArchiveCommand::Wanted(options)) {
            CBatchRunner runner(options);
            return runner.Run(out, err);
        }
        // The archive command writes through CCheckedOutput and closes it itself; outClosed tells
        // RunOnStreams not to close it again. A failed close turns any exit code into 1.
        CCheckedOutput checked(out, err);
        CArchiveCommand command(options, false);
        const int code = command.Run(checked, err);
        outClosed = true;
        return checked.Close() ? code : 1;
    });
}

// Three demo recordings and a copy of one in a folder below, indexed into an archive.
class ArchiveCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.Ok());
        // The subfolder holds the copy, so the index run has to walk below rx.
        std::filesystem::create_directories(m_dir.File("rx/sub"));
        for (int i = 0; i < 3; ++i) {
            DemoOptions options;
            options.minutes = 0.5;
            options.transmissions = 10;
            // Seeds 40, 41 and 42 make three different recordings.
            options.seed = static_cast<uint64_t>(40 + i);
            m_paths.push_back(m_dir.File("rx/r" + std::to_string(i) + ".wav"));
            ASSERT_TRUE(MakeDemo(m_paths.back(), options));
        }
        m_paths.push_back(m_dir.File("rx/sub/COPY.WAV"));
        // Same bytes as r0 under a second path and an upper-case name, so the archive must keep it
        // as a recording of its own; it is the fourth entry of m_paths.
        std::filesystem::copy_file(m_paths[0], m_paths.back());
        m_db = m_dir.File("archive.db");
        const ProgramRun index = RunCli({"--index", m_db, m_dir.File("rx")});
        ASSERT_EQ(index.code, 0) << index.err;
    }

    // What --archive --format csv should print for the filter args and the Start range: each recording's own CSV
    // export as kolvane-cli makes it with the same filters, its lines prefixed by the recording's path, in Start,
    // path and row order.
    std::string ExpectedCsv(const Args& filters, const std::string& from, const std::string& to) const
    {
        // Each tuple is (Start, path, row in its own export, output line). Sorting the tuples
        // orders by Start, then path, then row.
        std::vector<std::tuple<std::string, std::string, std::size_t, std::string>> rows;
        for (const std::string& path : m_paths) {
            Args args = filters;
            args.insert(args.end(), {"--format", "csv", path});
            const ProgramRun run = RunCli(args);
            EXPECT_EQ(run.code, 0) << run.err;
            const std::vector<std::string> lines = SplitLines(run.out, "\r\n");
            for (std::size_t row = 1; row < lines.size(); ++row) {
                const std::string start = lines[row].substr(0, lines[row].find(','));
                // The bounds are compared with Start cut to the bound's length, so a bound matches
                // a whole prefix. For example, from "2025" keeps Start "2025/01/03 10:00" because
                // "2025" is not less than "2025". With to "2025/06", every Start whose first seven
                // characters are "2025/06" or earlier is kept.
                if (start.substr(0, from.size()) < from || (!to.empty() && start.substr(0, to.size()) > to))
                    continue;
                rows.emplace_back(start, path, row, path + "," + lines[row] + "\r\n");
            }
        }
        std::sort(rows.begin(), rows.end());
        // The archive's CSV header is the export's header with a leading Recording column.
        std::string text = "Recording," + std::string(kCsvHeader) + "\r\n";
        for (const auto& row : rows)
            text += std::get<3>(row);
        return text;
    }

    TempDir m_dir;
    std::vector<std::string> m_paths;
    std::string m_db;
};

TEST_F(ArchiveCommandTest, CsvIsEachRecordingsExportWithItsPathInStartOrder)
{
    // Each case is a set of filters and a Start range; an empty bound means that side is open.
    const struct {
        Args filters;
        std::string from;
        std::string to;
    } cases[] = {
        {{}, "", ""},     {{"--modes", "DMR,P25,analog"}, "", ""}, {{"--freq", "4", "--level", "-90:-30"}, "", ""},
        {{}, "2025", ""}, {{"--info", "NAC"}, "2024", "2025/06"},
    };
    for (const auto& c : cases) {
        Args args = {"--archive", m_db, "--format", "csv"};
        args.insert(args.end(), c.filters.begin(), c.filters.end());
        if (!c.from.empty())
            args.insert(args.end(), {"--from", c.from});
        if (!c.to.empty())
            args.insert(args.end(), {"--to", c.to});
        const ProgramRun run = RunCli(args);
        EXPECT_EQ(run.code, 0) << run.err;
        // The case's own options (args[4] and on; the first case has none).
        std::string options;
        for (std::size_t i = 4; i < args.size(); ++i)
            options += " " + args[i];
        // The case's options go into the failure message so a mismatch names its case.
        EXPECT_EQ(run.out, ExpectedCsv(c.filters, c.from, c.to)) << options;
    }
}

TEST_F(ArchiveCommandTest, TableHasTheRecordingFirstAndCountsTheShownOfAllItems)
{
    const ProgramRun all = RunCli({"--archive", m_db, "--format", "csv"});
    // Every item in the archive: CSV lines minus the header.
    const std::size_t items = SplitLines(all.out, "\r\n").size() - 1;
    ASSERT_GT(items, 10u);

    const ProgramRun run = RunCli({"--archive", m_db, "--modes", "DMR"});
    EXPECT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = SplitLines(run.out, "\n");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Recording", 0), 0u);
    EXPECT_NE(lines[0].find("  Row  Start  "), std::string::npos) << lines[0];
    // Table lines minus the title and the closing count line.
    const std::size_t shown = lines.size() - 2;
    EXPECT_EQ(lines.back(), std::to_string(shown) + "/" + std::to_string(items) + " log(s)");
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_NE(lines[i].find(" DMR "), std::string::npos) << lines[i];
        // Each row starts with its recording's path, which lies under the temporary folder.
        EXPECT_EQ(lines[i].find(m_dir.Path()), 0u) << lines[i];
        // Every row is as wide as the title row up to the last column.
        EXPECT_EQ(lines[i].find("  DMR  "), lines[0].find("  Mode  ")) << lines[i];
    }
}

TEST_F(ArchiveCommandTest, SummaryIsTheSummaryOfTheRecordingsWithTheSameFilters)
{
    // The batch summary over all four recordings with the same level filter must match the
    // archive's summary byte for byte.
    Args batch = {"--summary", "--level", "-100:-20"};
    batch.insert(batch.end(), m_paths.begin(), m_paths.end());
    const ProgramRun expected = RunCli(batch);
    ASSERT_EQ(expected.code, 0) << expected.err;
    const ProgramRun run = RunCli({"--archive", m_db, "--summary", "--level", "-100:-20"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, expected.out);
}

// Each matching item's clip is cut from its own recording, named by its row there: the same file --clip of that
// row cuts from the recording. A recording gone or changed since the index run is named, its clips skipped.
TEST_F(ArchiveCommandTest, ClipsComeFromEachItemsOwnRecording)
{
    const std::string clips = m_dir.File("clips");
    const ProgramRun run = RunCli({"--archive", m_db, "--format", "csv", "--modes", "DMR,P25", "--clips", clips});
    EXPECT_EQ(run.code, 0) << run.err;

    std::string error;
    // Queries the archive directly for the items the clip run selected, to know which clip files
    // to expect.
    std::unique_ptr<CArchive> archive = CArchive::Open(m_db, CArchive::Access::Search, error);
    ASSERT_TRUE(archive) << error;
    CArchiveFilter filter;
    for (int& flag : filter.m_filter.m_modeFlag)
        flag = 0;
    filter.m_filter.m_modeFlag[1] = filter.m_filter.m_modeFlag[7] = 1;
    CArchiveQuery query(*archive, filter);
    std::vector<ArchiveRow> rows;
    // Up to 1000 rows, well above what three half-minute demos hold.
    query.Fetch(1000, rows);
    ASSERT_GT(rows.size(), 2u);
    for (const ArchiveRow& row : rows) {
        const std::string clip =
            clips + "/" + ClipFileName(row.m_recording, static_cast<std::size_t>(row.m_row), row.m_item);
        const std::string single = m_dir.File("single.wav");
        // Cuts the same row from the recording alone with --clip. --force lets single.wav be
        // replaced on every pass, and both cuts must be identical.
        const ProgramRun cut = RunCli({"--force", "--clip", std::to_string(row.m_row), single, row.m_recording});
        ASSERT_EQ(cut.code, 0) << cut.err;
        EXPECT_EQ(ReadWholeFile(clip), ReadWholeFile(single)) << clip;
        // More than the 44-byte WAV header, so the clip holds audio.
        EXPECT_GT(ReadWholeFile(clip).size(), 44u);
    }
    // The clip list has a header line plus one line per clip.
    EXPECT_EQ(SplitLines(ReadWholeFile(clips + "/clips.csv"), "\r\n").size(), rows.size() + 1);

    // One recording gone, one changed: named once each, their clips skipped, the others cut.
    std::filesystem::rename(m_paths[1], m_dir.File("elsewhere.wav"));
    std::ofstream(m_paths[2], std::ios::app) << "more";
    const std::string later = m_dir.File("later");
    const ProgramRun skipped = RunCli({"--archive", m_db, "--format", "csv", "--clips", later});
    EXPECT_EQ(skipped.code, 1);
    EXPECT_NE(skipped.err.find(m_paths[1] + ": missing; its clips are skipped\n"), std::string::npos) << skipped.err;
    EXPECT_NE(skipped.err.find(m_paths[2] + ": changed since it was indexed"), std::string::npos) << skipped.err;
    std::size_t cut = 0;
    for (const auto& entry : std::filesystem::directory_iterator(later)) {
        const std::string name = entry.path().filename().string();
        // Only r0 and its copy remain readable, so every clip file has to start with one of their
        // names.
        EXPECT_TRUE(name == "clips.csv" || name.rfind("r0_", 0) == 0 || name.rfind("COPY_", 0) == 0) << name;
        ++cut;
    }
    EXPECT_GT(cut, 1u);
}

// With --force, clips still never replace what the archive holds or the archive itself: a recording of the archive
// that bears a clip's name (its own rows not searched for), and an archive named clips.csv. Each is named and the run
// fails; the other clips are written.
TEST_F(ArchiveCommandTest, ClipsNeverReplaceTheArchiveOrItsRecordings_EvenForced)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(m_db, CArchive::Access::Search, error);
    ASSERT_TRUE(archive) << error;
    CArchiveFilter dmr;
    for (int& flag : dmr.m_filter.m_modeFlag)
        flag = 0;
    dmr.m_filter.m_modeFlag[7] = 1;
    std::vector<ArchiveRow> rows;
    CArchiveQuery(*archive, dmr).Fetch(1000, rows);
    ASSERT_GT(rows.size(), 1u);
    // Closes the search handle before the runs below index and search the same database.
    archive.reset();
    const ArchiveRow& first = rows[0];
    const std::string name = ClipFileName(first.m_recording, static_cast<std::size_t>(first.m_row), first.m_item);

    // A quiet recording in the recordings' folder under the first clip's name: indexed, without a row of its own.
    const std::string named = m_dir.File("rx/" + name);
    CRecordingWriter quiet(named);
    quiet.Signature();
    quiet.Audio(2000);
    ASSERT_TRUE(quiet.Finish());
    // Re-indexing makes the new file a recording of the archive, so the clip run has to refuse to
    // replace it.
    ASSERT_EQ(RunCli({"--index", m_db, m_dir.File("rx")}).code, 0);
    const std::string recording = ReadWholeFile(named);

    // Clips go into rx itself with --force, where the first clip's name is already taken by that
    // recording.
    const ProgramRun run = RunCli({"--archive", m_db, "--modes", "DMR", "--clips", m_dir.File("rx"), "--force"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(named + ": is a recording; not overwritten\n"), std::string::npos) << run.err;
    EXPECT_EQ(ReadWholeFile(named), recording);
    // The refusal stops only that clip: the second item's clip is still written.
    const ArchiveRow& second = rows[1];
    EXPECT_GT(ReadWholeFile(m_dir.File("rx/" + ClipFileName(second.m_recording, static_cast<std::size_t>(second.m_row),
                                                            second.m_item)))
                  .size(),
              44u);

    // The archive under the clip list's name.
    std::filesystem::create_directories(m_dir.File("out"));
    const std::string listDb = m_dir.File("out/clips.csv");
    // An archive whose own file name is the one the clip list would take in out.
    ASSERT_EQ(RunCli({"--index", listDb, m_paths[0]}).code, 0);
    const std::string db = ReadWholeFile(listDb);
    const ProgramRun listed = RunCli({"--archive", listDb, "--clips", m_dir.File("out"), "--force"});
    EXPECT_EQ(listed.code, 1);
    EXPECT_NE(listed.err.find(listDb + ": is the archive; not overwritten\n"), std::string::npos) << listed.err;
    EXPECT_EQ(ReadWholeFile(listDb), db);
}

TEST(ArchiveIndexCommandTest, ReportsProgressCountsAndFailures)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("rx"));
    DemoOptions options;
    options.minutes = 0.5;
    options.transmissions = 6;
    ASSERT_TRUE(MakeDemo(dir.File("rx/good.wav"), options));
    // A recording with another signature, which the index run has to reject.
    CRecordingWriter other(dir.File("rx/other.wav"));
    other.Signature("SOMEONE ELSE");
    other.Audio(1000);
    ASSERT_TRUE(other.Finish());
    const std::string db = dir.File("a.db");

    // One recording fails, so the run exits 1. It still reports progress from 0/2 to 2/2 and its
    // counts.
    const ProgramRun first = RunCli({"--index", db, dir.File("rx")});
    EXPECT_EQ(first.code, 1);
    EXPECT_NE(first.err.find("indexed 0/2 recordings\n"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("indexed 2/2 recordings\n"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find(dir.File("rx/other.wav") + ": Not VORKEN file\n"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find(": 2 recording(s): 2 added, 0 changed, 0 unchanged, 0 moved, 0 newly missing, 1 failed"),
              std::string::npos)
        << first.err;

    // A second run over the same folder finds nothing new and exits 0.
    const ProgramRun second = RunCli({"--index", db, dir.File("rx")});
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_NE(second.err.find("2 unchanged"), std::string::npos) << second.err;

    std::filesystem::remove(dir.File("rx/good.wav"));
    // good.wav is gone: it is counted newly missing, and --purge-missing drops it.
    const ProgramRun third = RunCli({"--index", db, "--purge-missing", dir.File("rx")});
    EXPECT_EQ(third.code, 0) << third.err;
    EXPECT_NE(third.err.find("1 newly missing"), std::string::npos) << third.err;
    EXPECT_NE(third.err.find("purged 1 missing recording(s)"), std::string::npos) << third.err;

    const ProgramRun forget = RunCli({"--index", db, "--forget", dir.File("rx/other.wav")});
    EXPECT_EQ(forget.code, 0) << forget.err;
    // Forgetting a path the archive no longer holds fails with exit 1.
    const ProgramRun again = RunCli({"--index", db, "--forget", dir.File("rx/other.wav")});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("no recording of the archive lies there"), std::string::npos) << again.err;

    // Searching a database that does not exist fails without creating the file.
    const ProgramRun none = RunCli({"--archive", dir.File("none.db")});
    EXPECT_EQ(none.code, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.db")));
    std::ofstream(dir.File("text.db")) << "not a database";
    for (const Args& args :
         {Args{"--index", dir.File("text.db"), dir.File("rx")}, Args{"--archive", dir.File("text.db")}}) {
        const ProgramRun refused = RunCli(args);
        EXPECT_EQ(refused.code, 1);
        EXPECT_NE(refused.err.find("not an SQLite database"), std::string::npos) << refused.err;
        EXPECT_EQ(ReadWholeFile(dir.File("text.db")), "not a database");
    }
}

// True if the text holds a byte 0x00–0x1F other than newline, or 0x7F. Bytes at 0x80 and above
// fail both tests, whether char is signed or not, so they never count.
bool HoldsControlBytes(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char b) { return (b >= 0 && b < 0x20 && b != '\n') || b == 0x7F; });
}

#ifndef _WIN32
// Windows refuses control bytes in file names, and its locks and permissions are not flock and mode bits: the
// Windows build leaves these two out (the core's tests hold a Windows lock there).
// The index run's messages and an archive's refusal name paths; their control bytes are shown as the table shows
// them.
TEST(ArchiveIndexCommandTest, ControlBytesInPaths_ShownAsHexInMessages)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("rx\x1b[2J"));
    CRecordingWriter other(dir.File("rx\x1b[2J/other\a.wav"));
    other.Signature("SOMEONE ELSE");
    other.Audio(1000);
    ASSERT_TRUE(other.Finish());

    // ESC and BEL in the folder and file names, and CR in the archive's name. The messages must
    // show them as \x1B, \x07 and \x0D with the rest of the path as it is.
    const ProgramRun index = RunCli({"--index", dir.File("a\r.db"), dir.File("rx\x1b[2J")});
    EXPECT_EQ(index.code, 1);
    EXPECT_NE(index.err.find(dir.File("rx\\x1B[2J/other\\x07.wav: Not VORKEN file\n")), std::string::npos) << index.err;
    EXPECT_NE(index.err.find(dir.File("a\\x0D.db: 1 recording(s)")), std::string::npos) << index.err;
    EXPECT_FALSE(HoldsControlBytes(index.err)) << index.err;

    std::ofstream(dir.File("text\a.db")) << "not a database";
    const ProgramRun refused = RunCli({"--archive", dir.File("text\a.db")});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("text\\x07.db"), std::string::npos) << refused.err;
    EXPECT_FALSE(HoldsControlBytes(refused.err)) << refused.err;
}

// A recording another program holds and a folder this user may not read fail the run (exit 1) and lose nothing:
// the held recording keeps its items until the next run can read it, and nothing in the folder is marked missing or
// purged.
TEST(ArchiveIndexCommandTest, AHeldRecordingAndAnUnreadableFolderFailTheRunAndLoseNothing)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("rx/closed"));
    DemoOptions options;
    options.minutes = 0.5;
    options.transmissions = 6;
    const std::string held = dir.File("rx/held.wav");
    const std::string inside = dir.File("rx/closed/inside.wav");
    ASSERT_TRUE(MakeDemo(held, options));
    ASSERT_TRUE(MakeDemo(inside, options));
    const std::string db = dir.File("a.db");
    ASSERT_EQ(RunCli({"--index", db, dir.File("rx")}).code, 0);
    const std::string before = RunCli({"--archive", db, "--format", "csv"}).out;

    // Rewrites the held file with another seed and sets its time 5 seconds past the indexed one,
    // so the next index run has to see a change.
    const auto modified = std::filesystem::last_write_time(held);
    options.seed = 9;
    ASSERT_TRUE(MakeDemo(held, options));
    std::filesystem::last_write_time(held, modified + std::chrono::seconds(5));
    const int fd = ::open(held.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // An exclusive non-blocking flock held only for the index run below.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const ProgramRun locked = RunCli({"--index", db, dir.File("rx")});
    ::close(fd);
    EXPECT_EQ(locked.code, 1);
    EXPECT_NE(locked.err.find(held + ": in use by another program\n"), std::string::npos) << locked.err;
    EXPECT_NE(locked.err.find("1 failed to load"), std::string::npos) << locked.err;
    // The failed run left the archive's content as it was.
    EXPECT_EQ(RunCli({"--archive", db, "--format", "csv"}).out, before);
    const ProgramRun unlocked = RunCli({"--index", db, dir.File("rx")});
    EXPECT_EQ(unlocked.code, 0) << unlocked.err;
    // Once the lock is released, the same recording is read and counted changed.
    EXPECT_NE(unlocked.err.find("1 changed"), std::string::npos) << unlocked.err;

    const std::string stored = RunCli({"--archive", db, "--format", "csv"}).out;
    // The folder and database are opened to everyone so that the run under AsOrdinaryUser can
    // write the archive.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(db.c_str(), 0666), 0);
    // Mode 0 on rx/closed: the ordinary user cannot list it, which root's rights would ignore.
    ASSERT_EQ(::chmod(dir.File("rx/closed").c_str(), 0), 0);
    EXPECT_TRUE(AsOrdinaryUser([&] {
        const ProgramRun run = RunCli({"--index", db, "--purge-missing", dir.File("rx")});
        const bool ok = run.code == 1 &&
                        run.err.find(dir.File("rx/closed") + ": can not read the folder: Permission denied\n") !=
                            std::string::npos &&
                        run.err.find("0 newly missing") != std::string::npos &&
                        run.err.find("purged 0 missing recording(s)") != std::string::npos;
        if (!ok)
            std::fprintf(stderr, "exit %d\n%s", run.code, run.err.c_str());
        return ok;
    }));
    // Restores the folder's permissions so the check below and the temporary folder's cleanup can
    // read it.
    ASSERT_EQ(::chmod(dir.File("rx/closed").c_str(), 0755), 0);
    EXPECT_EQ(RunCli({"--archive", db, "--format", "csv"}).out, stored);
}
#endif

// One parser case: the args, and a text the usage error must contain.
struct UsageCase {
    const char* name;
    Args args;
    const char* says; // nullptr: the line is fine
};

class ArchiveUsageTest : public ::testing::TestWithParam<UsageCase> {};

// Each --forget, separate or written with =, takes exactly one path; the other plain arguments
// stay recordings.
TEST(ArchiveOptionsTest, ForgetTakesOnePathEachTimeAndTheRestAreRecordings)
{
    CCliOptions options;
    std::string error;
    ASSERT_EQ(options.Parse({"--index", "a.db", "--forget", "old", "new1", "--forget=gone", "new2"}, error),
              CCliOptions::ParseResult::Run)
        << error;
    EXPECT_EQ(options.m_indexArchive, "a.db");
    EXPECT_EQ(options.m_forget, (Args{"old", "gone"}));
    EXPECT_EQ(options.m_recordings, (Args{"new1", "new2"}));
}

TEST_P(ArchiveUsageTest, Parse)
{
    CCliOptions options;
    std::string error;
    const CCliOptions::ParseResult result = options.Parse(GetParam().args, error);
    // A null says means the line must parse; otherwise the parse must be a usage error whose text
    // contains says.
    if (GetParam().says == nullptr) {
        EXPECT_EQ(result, CCliOptions::ParseResult::Run) << error;
    } else {
        EXPECT_EQ(result, CCliOptions::ParseResult::UsageError);
        EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveUsageTest,
    ::testing::Values(
        UsageCase{"Index", {"--index", "a.db", "rx"}, nullptr},
        UsageCase{"IndexForgetOnly", {"--index", "a.db", "--forget", "rx/old"}, nullptr},
        UsageCase{"IndexPurgeOnly", {"--index", "a.db", "--purge-missing"}, nullptr},
        UsageCase{
            "Search", {"--archive", "a.db", "--from", "2024/06", "--to", "2024/06/30 12", "--freq", "438"}, nullptr},
        UsageCase{"SearchClips", {"--archive", "a.db", "--clips", "out"}, nullptr},
        UsageCase{"IndexNothing", {"--index", "a.db"}, "--index wants a recording or a folder"},
        UsageCase{"Both", {"--index", "a.db", "--archive", "a.db", "rx"}, "excludes"},
        UsageCase{"IndexWithFilter", {"--index", "a.db", "--modes", "DMR", "rx"}, "excludes"},
        UsageCase{"ForgetEmpty", {"--index", "a.db", "--forget=", "rx"}, "--forget wants"},
        UsageCase{"SearchWithRecording", {"--archive", "a.db", "r.wav"}, "--archive takes no recordings"},
        UsageCase{"SearchWriteCsv", {"--archive", "a.db", "--write-csv"}, "--write-csv"},
        UsageCase{"FromWithoutArchive", {"--from", "2024", "r.wav"}, "requires --archive"},
        UsageCase{"ForgetWithoutIndex", {"--forget", "rx", "r.wav"}, "requires --index"},
        UsageCase{"BadFrom", {"--archive", "a.db", "--from", "June"}, "--from wants a time"},
        UsageCase{"BadTo", {"--archive", "a.db", "--to", "2024-06"}, "--to wants a time"},
        UsageCase{"SummaryWithFormat", {"--archive", "a.db", "--summary", "--format", "csv"}, "--summary"}),
    CaseName());

} // namespace
