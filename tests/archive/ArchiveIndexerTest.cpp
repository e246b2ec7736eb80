/*
 * Tests CArchiveIndexer on real files in temporary folders. Demo recordings are written, index
 * runs store them in an SQLite archive, and the archive's search results and recording list are
 * compared with what loading the recordings directly gives. Each IndexOnce opens its own
 * connection, so runs share only the database file, while counts and a RecordingWatcher record
 * what each run did. The cases cover repeat runs, moves, forgetting and purging, a process killed
 * mid-run, cancelling, commit timing, searches during a run, passing and lasting failures,
 * unreadable folders and links. File systems that forward to the native one hold opens, refuse
 * them or fail reads on chosen paths.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/archive/ArchiveFixtures.h"
#include "fileio/ForwardingFileSystem.h"
#ifndef _WIN32
#include "tests/support/AsOrdinaryUser.h"
#endif
#include "tests/support/ForwardingFile.h"
#include "tests/support/Gate.h"
#include "tests/support/TempDir.h"
#include "tools/RecordingWriter.h"

using namespace archive_test;

namespace {

// Reports a failed open as a non-fatal test failure with its error text and returns the null
// pointer, leaving each caller to decide whether to go on.
std::unique_ptr<CArchive> OpenArchive(const std::string& path, CArchive::Access access)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(path, access, error);
    EXPECT_TRUE(archive) << error;
    return archive;
}

// When the archive does not open, returns a one-line marker instead of an empty list, so a
// comparison fails visibly even where no rows are expected.
std::vector<std::string> SearchAll(const std::string& db)
{
    std::unique_ptr<CArchive> archive = OpenArchive(db, CArchive::Access::Search);
    return archive ? Lines(Search(*archive, CArchiveFilter())) : std::vector<std::string>{"(no archive)"};
}

// The lines an unfiltered search should give over paths, worked out by loading each recording
// directly.
std::vector<std::string> ExpectedAll(const std::vector<std::string>& paths)
{
    return Lines(Expected(paths, CArchiveFilter()));
}

// Empty when the archive does not open or listing fails; both cases are already reported as test
// failures.
std::vector<CArchive::Recording> RecordingsOf(const std::string& db)
{
    std::vector<CArchive::Recording> recordings;
    std::string error;
    std::unique_ptr<CArchive> archive = OpenArchive(db, CArchive::Access::Search);
    if (archive) {
        EXPECT_TRUE(archive->Recordings(recordings, error)) << error;
    }
    return recordings;
}

// A file with another signature: the index run names it "Not VORKEN file" and stores it as Failed,
// as the first test checks.
bool MakeNotVorken(const std::string& path)
{
    CRecordingWriter writer(path);
    writer.Signature("SOMETHING ELSE");
    writer.Audio(4000);
    return writer.Finish();
}

// An index run over the folder with a fresh connection, as each kolvane-cli --index is.
struct IndexRun {
    // Whether Index returned true; it stays false when the archive could not be opened.
    bool ok = false;
    CArchiveIndexer::Counts counts;
    RecordingWatcher watcher;
};

// Always returns a run; if the archive fails to open, the counts and watcher keep their defaults.
// The connection closes when this returns, before the caller looks at results.
std::unique_ptr<IndexRun> IndexOnce(const std::string& db, const std::vector<std::string>& paths)
{
    auto run = std::make_unique<IndexRun>();
    std::unique_ptr<CArchive> archive = OpenArchive(db, CArchive::Access::Index);
    if (!archive)
        return run;
    CArchiveIndexer indexer(*archive, run->watcher);
    run->ok = indexer.Index(paths);
    run->counts = indexer.GetCounts();
    return run;
}

bool HasMessage(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

TEST(ArchiveIndexerTest, IncrementalRunsSkipUnchangedReplaceChangedAndMarkRemovedMissing)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    const std::string folder = dir.File("rx");
    std::filesystem::create_directories(folder + "/day2");
    const std::string a = folder + "/a.wav";
    const std::string b = folder + "/day2/B.WAV";
    const std::string bad = folder + "/bad.wav";
    ASSERT_TRUE(MakeRecording(a, 11));
    ASSERT_TRUE(MakeRecording(b, 12));
    // bad.wav has a recording's name but not its content, so the first run fails on it.
    ASSERT_TRUE(MakeNotVorken(bad));
    // Not counted as found: only recording names are. B.WAV in upper case is counted, so the name
    // match ignores case.
    std::ofstream(folder + "/notes.txt") << "not a recording";
#ifndef _WIN32
    // A link to the folder above: searched once, never in a loop. (Windows lets only administrators make links.)
    std::filesystem::create_directory_symlink("..", folder + "/day2/up");
#endif

    std::unique_ptr<IndexRun> first = IndexOnce(db, {folder});
    EXPECT_FALSE(first->ok) << "a recording that fails to load fails the run";
    // Three found: a, B.WAV and bad.wav; notes.txt is skipped, and the up link adds nothing.
    EXPECT_EQ(first->counts.m_found, 3u);
    // The failed recording is counted as added as well: it is stored with a Failed state.
    EXPECT_EQ(first->counts.m_added, 3u);
    EXPECT_EQ(first->counts.m_failed, 1u);
    EXPECT_EQ(first->watcher.m_lastDone, 3u);
    EXPECT_EQ(first->watcher.m_lastTotal, 3u);
    EXPECT_TRUE(HasMessage(first->watcher.m_messages, bad + ": Not VORKEN file"));
    // Only a and b give items; bad.wav has a recording row but no items.
    EXPECT_EQ(SearchAll(db), ExpectedAll({a, b}));
    const std::vector<CArchive::Recording> recordings = RecordingsOf(db);
    // All three recordings are listed, bad.wav included; the order checked here matches the order
    // of their paths.
    ASSERT_EQ(recordings.size(), 3u);
    EXPECT_EQ(recordings[0].m_path, a);
    EXPECT_EQ(recordings[1].m_path, bad);
    EXPECT_EQ(recordings[1].m_state, CArchive::LoadState::Failed);
    EXPECT_EQ(recordings[1].m_message, bad + ": Not VORKEN file");
    EXPECT_EQ(recordings[2].m_path, b);

    // Nothing on disk changed, so all three, the failed one too, are unchanged and nothing is
    // committed.
    std::unique_ptr<IndexRun> second = IndexOnce(db, {folder});
    EXPECT_TRUE(second->ok);
    EXPECT_EQ(second->counts.m_unchanged, 3u);
    EXPECT_EQ(second->counts.m_added + second->counts.m_replaced, 0u);
    EXPECT_TRUE(second->watcher.m_committed.empty());

    // Rewritten with another seed and more transmissions, so the third run replaces a alone.
    ASSERT_TRUE(MakeRecording(a, 21, 20));
    std::unique_ptr<IndexRun> third = IndexOnce(db, {folder});
    EXPECT_TRUE(third->ok);
    EXPECT_EQ(third->counts.m_replaced, 1u);
    EXPECT_EQ(third->counts.m_unchanged, 2u);
    EXPECT_EQ(third->watcher.m_committed, std::vector<std::string>{a});
    EXPECT_EQ(SearchAll(db), ExpectedAll({a, b}));

    // Built before b is removed, because Expected loads the files; b's rows are then marked
    // missing to match the archive.
    std::vector<ArchiveRow> withB = Expected({a, b}, CArchiveFilter());
    for (ArchiveRow& row : withB)
        row.m_missing = row.m_recording == b;
    std::filesystem::remove(b);
    std::unique_ptr<IndexRun> fourth = IndexOnce(db, {folder});
    EXPECT_TRUE(fourth->ok);
    EXPECT_EQ(fourth->counts.m_missing, 1u);
    EXPECT_EQ(SearchAll(db), Lines(withB)) << "a missing recording's items stay searchable, marked";

    // Back where it was: present again, with nothing loaded.
    ASSERT_TRUE(MakeRecording(b, 12));
    std::unique_ptr<IndexRun> fifth = IndexOnce(db, {folder});
    // Whether b counts as replaced or unchanged is left open; either way its missing mark goes and
    // its items are searchable again.
    EXPECT_EQ(fifth->counts.m_replaced + fifth->counts.m_unchanged, 3u);
    EXPECT_EQ(SearchAll(db), ExpectedAll({a, b}));
}

TEST(ArchiveIndexerTest, OnlyRecordingsUnderThisRunsPathsAreMarkedMissing)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    std::filesystem::create_directories(dir.File("one"));
    std::filesystem::create_directories(dir.File("two"));
    ASSERT_TRUE(MakeRecording(dir.File("one/x.wav"), 1));
    ASSERT_TRUE(MakeRecording(dir.File("two/y.wav"), 2));
    // Both folders indexed together; in the recording list, x comes at index 0 and y at index 1.
    ASSERT_TRUE(IndexOnce(db, {dir.File("one"), dir.File("two")})->ok);
    std::filesystem::remove(dir.File("two/y.wav"));
    // A run over one folder only does not look at the other, so y, though deleted, stays unmarked.
    EXPECT_EQ(IndexOnce(db, {dir.File("one")})->counts.m_missing, 0u);
    EXPECT_FALSE(RecordingsOf(db).at(1).m_missing);
    // A run that covers two marks y missing, but keeps it listed.
    std::unique_ptr<IndexRun> run = IndexOnce(db, {dir.File("two")});
    EXPECT_EQ(run->counts.m_missing, 1u);
    EXPECT_TRUE(RecordingsOf(db).at(1).m_missing);

    // A given path that does not exist fails the run and is named in a message.
    std::unique_ptr<IndexRun> nowhere = IndexOnce(db, {dir.File("three")});
    EXPECT_FALSE(nowhere->ok);
    EXPECT_TRUE(HasMessage(nowhere->watcher.m_messages, dir.File("three") + ": no such file or folder"));
}

// Paths given to a run are UTF-8 on every system: a folder and a recording named beyond ASCII are found and kept
// under the names given (Windows' narrow file names are in another code page).
TEST(ArchiveIndexerTest, GivenPathsBeyondAsciiAreFoundAndKeptAsGiven)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    // Builds the native path from the UTF-8 bytes through u8string, so Windows does not read them
    // in its narrow code page.
    const auto native = [](const std::string& utf8) {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    };
    const std::string folder = dir.File("Empf\xc3\xa4nger \xe5\x8f\x97\xe4\xbf\xa1");
    std::filesystem::create_directories(native(folder));
    const std::string inside = folder + "/r.wav";
    const std::string alone = dir.File("\xe6\xb8\xaf.wav");
    // The recording writer takes narrow names: each is made under a plain name and given its own.
    for (const auto& [path, seed] : {std::pair{inside, 1}, std::pair{alone, 2}}) {
        // Each recording is written under a plain name, then renamed to its real one through the
        // native path.
        ASSERT_TRUE(MakeRecording(dir.File("made.wav"), seed));
        std::filesystem::rename(dir.File("made.wav"), native(path));
    }
    // A folder and a single file are both given, each named beyond ASCII.
    std::unique_ptr<IndexRun> run = IndexOnce(db, {folder, alone});
    EXPECT_TRUE(run->ok);
    // Any message at all fails the test: this run must pass silently.
    for (const std::string& message : run->watcher.m_messages)
        ADD_FAILURE() << message;
    EXPECT_EQ(run->counts.m_added, 2u);
    EXPECT_EQ(SearchAll(db), ExpectedAll({inside, alone}));
}

TEST(ArchiveIndexerTest, AMovedRecordingKeepsItsItemsUnderItsNewPath)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    const std::string folder = dir.File("rx");
    std::filesystem::create_directories(folder + "/old");
    const std::string before = folder + "/old/first.wav";
    const std::string other = folder + "/other.wav";
    ASSERT_TRUE(MakeRecording(before, 5));
    ASSERT_TRUE(MakeRecording(other, 6));
    ASSERT_TRUE(IndexOnce(db, {folder})->ok);

    std::filesystem::create_directories(folder + "/new");
    const std::string after = folder + "/new/renamed.wav";
    // The recording moves to another folder and another name, with its content unchanged.
    std::filesystem::rename(before, after);
    std::unique_ptr<IndexRun> run = IndexOnce(db, {folder});
    EXPECT_TRUE(run->ok);
    // Matched at its new path without loading it again, so nothing is added or missing.
    EXPECT_EQ(run->counts.m_moved, 1u);
    EXPECT_EQ(run->counts.m_added + run->counts.m_missing, 0u);
    EXPECT_TRUE(run->watcher.m_committed.empty()) << "nothing loaded again";
    EXPECT_EQ(SearchAll(db), ExpectedAll({after, other}));
    // The old path's entry is gone; only the two current paths remain.
    ASSERT_EQ(RecordingsOf(db).size(), 2u);

    // A recording of another content but the same size at a new name is no move.
    const std::string lookalike = folder + "/lookalike.wav";
    ASSERT_TRUE(MakeRecording(lookalike, 7));
    // The equal size is asserted first. A size match alone still makes no move: lookalike is added
    // and other is counted missing.
    ASSERT_EQ(std::filesystem::file_size(lookalike), std::filesystem::file_size(other));
    std::filesystem::remove(other);
    std::unique_ptr<IndexRun> again = IndexOnce(db, {folder});
    EXPECT_EQ(again->counts.m_moved, 0u);
    EXPECT_EQ(again->counts.m_added, 1u);
    EXPECT_EQ(again->counts.m_missing, 1u);
}

TEST(ArchiveIndexerTest, ForgetRemovesARecordingOrAFoldersAndPurgeTheMissing)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    std::filesystem::create_directories(dir.File("rx/sub"));
    const std::string a = dir.File("rx/a.wav");
    const std::string b = dir.File("rx/sub/b.wav");
    const std::string c = dir.File("rx/sub/c.wav");
    // sub2.wav begins with the same text as the folder sub, so forgetting rx/sub must not take it
    // along.
    const std::string subling = dir.File("rx/sub2.wav");
    for (const std::string& path : {a, b, c, subling})
        ASSERT_TRUE(MakeRecording(path, path.size()));
    ASSERT_TRUE(IndexOnce(db, {dir.File("rx")})->ok);

    std::unique_ptr<CArchive> archive = OpenArchive(db, CArchive::Access::Index);
    ASSERT_TRUE(archive);
    RecordingWatcher watcher;
    CArchiveIndexer indexer(*archive, watcher);
    std::size_t removed = 0;
    // Forget reports through removed how many recordings it took out.
    EXPECT_TRUE(indexer.Forget(dir.File("rx/sub"), removed));
    EXPECT_EQ(removed, 2u) << "the folder's recordings, not sub2.wav beside it";
    EXPECT_EQ(SearchAll(db), ExpectedAll({a, subling}));
    // The path with ".." is normalised before matching, so it forgets a.
    EXPECT_TRUE(indexer.Forget(dir.File("rx/../rx/a.wav"), removed));
    EXPECT_EQ(removed, 1u);
    // A path with no stored recording under it returns false and is named in a message.
    EXPECT_FALSE(indexer.Forget(dir.File("rx/nothing"), removed));
    EXPECT_TRUE(HasMessage(watcher.m_messages, dir.File("rx/nothing") + ": no recording of the archive lies there"));

    std::filesystem::remove(subling);
    // The same indexer indexes again after Forget: the three forgotten recordings come back as
    // added, and sub2 as missing.
    ASSERT_TRUE(indexer.Index({dir.File("rx")}));
    EXPECT_EQ(indexer.GetCounts().m_missing, 1u);
    EXPECT_EQ(indexer.GetCounts().m_added, 3u) << "the forgotten ones come back as new";
    // PurgeMissing removes only the one recording marked missing.
    EXPECT_TRUE(indexer.PurgeMissing(removed));
    EXPECT_EQ(removed, 1u);
    EXPECT_EQ(SearchAll(db), ExpectedAll({a, b, c}));
}

#ifndef _WIN32
// Kills a child process in the middle of its run, so POSIX only: the Windows build has no fork.
// A run killed inside a transaction leaves the recordings committed before it, whole, and nothing of those in the
// open transaction; the next run adds the rest and skips those. Killed while the third recording is written: with
// each recording in its own transaction two are committed, with a long commit interval none.
TEST(ArchiveIndexerTest, ARunKilledInTheMiddleIsCompletedByTheNext)
{
    struct Case {
        std::chrono::milliseconds interval;
        std::size_t committed;
    };
    // An interval of 0 commits each recording alone, so two are committed before the third write.
    // An hour keeps them all in one open transaction, so none are.
    for (const Case& c : {Case{std::chrono::milliseconds(0), 2}, Case{std::chrono::hours(1), 0}}) {
        SCOPED_TRACE(c.interval.count());
        TempDir dir;
        const std::string db = dir.File("archive.db");
        std::vector<std::string> paths;
        std::filesystem::create_directories(dir.File("rx"));
        for (int i = 0; i < 6; ++i) {
            paths.push_back(dir.File("rx/r" + std::to_string(i) + ".wav"));
            ASSERT_TRUE(MakeRecording(paths.back(), 30 + i));
        }

        // The child does the run and is killed; the parent checks what survived in the database
        // file.
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            std::string error;
            // The child opens its own connection after the fork. Both _exit codes give a status
            // other than SIGKILL, which fails the parent's check.
            std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
            if (!archive)
                ::_exit(3);
            RecordingWatcher watcher;
            watcher.m_onWriting = [&](const std::string&) {
                // Raised when the third recording's write begins, before its commit.
                if (watcher.m_written.size() == 3)
                    ::raise(SIGKILL);
            };
            CArchiveIndexer indexer(*archive, watcher);
            indexer.SetCommitInterval(c.interval);
            indexer.Index({dir.File("rx")});
            ::_exit(4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Only a death by SIGKILL counts, so a run that finished or failed to open shows as a
        // failure.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        std::vector<std::string> committed;
        for (const CArchive::Recording& recording : RecordingsOf(db))
            committed.push_back(recording.m_path);
        EXPECT_EQ(committed.size(), c.committed);
        // The committed recordings are whole: the search gives exactly their items.
        EXPECT_EQ(SearchAll(db), ExpectedAll(committed));

        std::unique_ptr<IndexRun> next = IndexOnce(db, {dir.File("rx")});
        EXPECT_TRUE(next->ok);
        // The next run skips what was committed and adds the rest, ending with all six.
        EXPECT_EQ(next->counts.m_unchanged, c.committed);
        EXPECT_EQ(next->counts.m_added, 6 - c.committed);
        EXPECT_EQ(SearchAll(db), ExpectedAll(paths));
    }
}
#endif

// A watcher that cancels the run once it has seen a number of recordings written.
class CancellingWatcher : public RecordingWatcher {
public:
    explicit CancellingWatcher(std::size_t after) : m_after(after) {}
    // True from the second write on; m_after is the number of writes before cancelling.
    bool Cancelled() override { return m_written.size() >= m_after; }

private:
    std::size_t m_after;
};

// A cancelled run commits and keeps what it stored, reports the cancel and marks nothing missing (it has not looked
// at everything); the next run does the rest. With each recording in its own transaction and with all in one,
// loading on the run's own thread and on three.
TEST(ArchiveIndexerTest, ACancelledRunKeepsWhatItStoredAndTheNextCompletesIt)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    std::filesystem::create_directories(dir.File("rx"));
    // Indexed, then deleted, so a complete run would mark it missing, which a cancelled run must
    // not do.
    const std::string gone = dir.File("rx/gone.wav");
    ASSERT_TRUE(MakeRecording(gone, 50));
    ASSERT_TRUE(IndexOnce(db, {dir.File("rx")})->ok);
    std::filesystem::remove(gone);
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back(dir.File("rx/r" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(MakeRecording(paths.back(), 40 + i));
    }

    for (const std::chrono::milliseconds interval :
         {std::chrono::milliseconds(0), std::chrono::milliseconds(3600000)}) {
        for (const std::size_t workers : {std::size_t{1}, std::size_t{3}}) {
            SCOPED_TRACE(std::to_string(interval.count()) + " ms, " + std::to_string(workers) + " workers");
            const std::string file =
                dir.File("cancel" + std::to_string(interval.count()) + "-" + std::to_string(workers) + ".db");
            // Each combination of interval and workers works on its own copy of the same starting
            // archive.
            std::filesystem::copy_file(db, file);
            {
                std::unique_ptr<CArchive> archive = OpenArchive(file, CArchive::Access::Index);
                ASSERT_TRUE(archive);
                CancellingWatcher watcher(2);
                // workers sets how many threads load recordings; 1 keeps loading on the run's own
                // thread.
                CArchiveIndexer indexer(*archive, watcher, IFileSystem::Native(), workers);
                indexer.SetCommitInterval(interval);
                // A cancelled run returns false and sets m_cancelled.
                EXPECT_FALSE(indexer.Index({dir.File("rx")}));
                EXPECT_TRUE(indexer.GetCounts().m_cancelled);
                EXPECT_EQ(indexer.GetCounts().m_added, 2u);
                EXPECT_EQ(indexer.GetCounts().m_missing, 0u);
                // Everything written was committed, in the same order, also with the one-hour
                // interval: cancelling commits the open transaction.
                EXPECT_EQ(watcher.m_committed, watcher.m_written);
            }
            std::vector<std::string> stored;
            for (const CArchive::Recording& recording : RecordingsOf(file)) {
                // gone stays unmarked, since the cancelled run did not see everything.
                if (recording.m_path == gone) {
                    EXPECT_FALSE(recording.m_missing);
                    continue;
                }
                stored.push_back(recording.m_path);
            }
            EXPECT_EQ(stored.size(), 2u);

            // The next run adds the three left and now marks gone missing.
            std::unique_ptr<IndexRun> next = IndexOnce(file, {dir.File("rx")});
            EXPECT_TRUE(next->ok);
            EXPECT_FALSE(next->counts.m_cancelled);
            EXPECT_EQ(next->counts.m_added, 3u);
            EXPECT_EQ(next->counts.m_missing, 1u);
        }
    }
}

// Holds the opening of one file until its gate opens.
class HoldingFileSystem : public CForwardingFileSystem {
public:
    HoldingFileSystem(std::string held, Gate& gate)
        : CForwardingFileSystem(IFileSystem::Native()), m_held(std::move(held)), m_gate(gate)
    {
    }
    std::unique_ptr<IFile> OpenRead(const std::string& path, FileLock lock, FileError& error) override
    {
        // Only the held path waits; other opens go straight through.
        if (path == m_held)
            m_opened = m_gate.Wait();
        return CForwardingFileSystem::OpenRead(path, lock, error);
    }
    // Whether the held open went on because the gate opened (not because the wait gave up).
    bool m_opened = false;

private:
    std::string m_held;
    Gate& m_gate;
};

// An open transaction is committed when its time is up, also while the next recording still loads: the second
// recording's load is held until the first is committed.
TEST(ArchiveIndexerTest, AnOpenTransactionIsCommittedInTimeWhileTheNextRecordingLoads)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    std::filesystem::create_directories(dir.File("rx"));
    std::vector<std::string> paths;
    for (int i = 0; i < 2; ++i) {
        paths.push_back(dir.File("rx/r" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(MakeRecording(paths.back(), 70 + i));
    }
    Gate firstCommitted;
    // The open of r1 waits until r0 is reported committed.
    HoldingFileSystem files(paths[1], firstCommitted);
    std::unique_ptr<CArchive> archive = OpenArchive(db, CArchive::Access::Index);
    ASSERT_TRUE(archive);
    RecordingWatcher watcher;
    watcher.m_onCommitted = [&](const std::string& path) {
        if (path == paths[0])
            firstCommitted.Open();
    };
    // Two workers, so r1 can load on another thread while the run commits r0.
    CArchiveIndexer indexer(*archive, watcher, files, 2);
    // 50 ms, so r0 must be committed by time while r1 is still held, not at the end of the run.
    indexer.SetCommitInterval(std::chrono::milliseconds(50));
    ASSERT_TRUE(indexer.Index({dir.File("rx")}));
    // False if the wait gave up before r0's commit.
    EXPECT_TRUE(files.m_opened) << "the first recording was not committed while the second was held";
    EXPECT_EQ(watcher.m_committed, paths);
    EXPECT_EQ(SearchAll(db), ExpectedAll(paths));
}

// WAL: searches on other connections run while an index run writes. They see every committed recording and
// nothing of the one being written, and a search begun before the run keeps reading what was there when it began.
TEST(ArchiveIndexerTest, SearchesRunWhileAnIndexRunWrites)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    std::filesystem::create_directories(dir.File("rx"));
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(dir.File("rx/r" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(MakeRecording(paths.back(), 50 + i));
    }
    // r0 is indexed alone first, so a search can begin before the main run.
    ASSERT_TRUE(IndexOnce(db, {paths[0]})->ok);

    std::unique_ptr<CArchive> early = OpenArchive(db, CArchive::Access::Search);
    ASSERT_TRUE(early);
    // Two rows fetched and the query left open; what it reads later must be the state from before
    // the run.
    CArchiveQuery begun(*early, CArchiveFilter());
    std::vector<ArchiveRow> begunRows;
    ASSERT_EQ(begun.Fetch(2, begunRows), 2u);

    std::unique_ptr<CArchive> archive = OpenArchive(db, CArchive::Access::Index);
    ASSERT_TRUE(archive);
    RecordingWatcher watcher;
    std::vector<std::string> visible = {paths[0]};
    int searches = 0;
    // At each write, the recording being written is not yet visible to other connections.
    watcher.m_onWriting = [&](const std::string&) {
        EXPECT_EQ(SearchAll(db), ExpectedAll(visible));
        ++searches;
    };
    // After each commit, that recording is visible.
    watcher.m_onCommitted = [&](const std::string& path) {
        visible.push_back(path);
        EXPECT_EQ(SearchAll(db), ExpectedAll(visible));
        ++searches;
    };
    CArchiveIndexer indexer(*archive, watcher);
    indexer.SetCommitInterval(std::chrono::milliseconds(0));
    ASSERT_TRUE(indexer.Index({dir.File("rx")}));
    // Six: a write and a commit for each of r1 to r3; r0 is unchanged and causes neither.
    EXPECT_EQ(searches, 6);

    while (!begun.AtEnd())
        begun.Fetch(5, begunRows);
    EXPECT_TRUE(begun.Ok()) << begun.Error();
    // The early query, finished after the run, still gives only r0's rows.
    EXPECT_EQ(Lines(begunRows), ExpectedAll({paths[0]}));
}

// Fails the opening or the reading of chosen recordings as a disk, another program or the permissions would.
class FaultyFileSystem : public CForwardingFileSystem {
public:
    FaultyFileSystem() : CForwardingFileSystem(IFileSystem::Native()) {}
    // A refused path returns null with the chosen error without touching the disk. A path with a
    // read limit is wrapped only when the real open succeeded.
    std::unique_ptr<IFile> OpenRead(const std::string& path, FileLock lock, FileError& error) override
    {
        const auto refused = m_openError.find(path);
        if (refused != m_openError.end()) {
            error = refused->second;
            return nullptr;
        }
        std::unique_ptr<IFile> file = CForwardingFileSystem::OpenRead(path, lock, error);
        const auto cut = m_readErrorAt.find(path);
        if (!file || cut == m_readErrorAt.end())
            return file;
        return std::make_unique<FailingFile>(std::move(file), cut->second);
    }
    std::map<std::string, FileError> m_openError;
    std::map<std::string, int64_t> m_readErrorAt;

private:
    // Reads fail with Io from an offset on.
    class FailingFile : public ForwardingFile<> {
    public:
        FailingFile(std::unique_ptr<IFile> inner, int64_t at) : ForwardingFile(std::move(inner)), m_at(at) {}
        // A read that crosses m_at returns only the bytes below it; the next one fails. With m_at
        // 20 and position 16, a read of 100 returns at most 4 bytes.
        int64_t Read(void* buffer, size_t count) override
        {
            const int64_t at = m_inner->Tell();
            if (at >= m_at) {
                m_failed = true;
                return -1;
            }
            return m_inner->Read(buffer, std::min<size_t>(count, static_cast<size_t>(m_at - at)));
        }
        // Io once a read has failed; otherwise the inner file's own error.
        FileError Error() const override { return m_failed ? FileError::Io : m_inner->Error(); }

    private:
        int64_t m_at;
        bool m_failed = false;
    };
};

// Holds an exclusive lock on a file, as another program writing it would: a flock, or on Windows the file open
// for writing and shared with nobody.
class HeldLock {
public:
#ifdef _WIN32
    // Share mode 0 keeps any other open of the file out while this handle lives.
    explicit HeldLock(const std::string& path)
        : m_handle(::CreateFileW(std::filesystem::path(std::u8string(path.begin(), path.end())).c_str(),
                                 GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr))
    {
    }
    ~HeldLock()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    bool Held() const
    {
        return m_handle != INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
#else
    // LOCK_NB fails at once instead of waiting, so Held is false when another holder has the lock.
    explicit HeldLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR))
    {
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Held() const
    {
        return m_held;
    }

private:
    int m_fd;
    bool m_held = false;
#endif
};

struct PassingCase {
    const char* name;
    // Every value other than None and Locked is injected by FaultyFileSystem's open.
    FileError openError; // None: opened; Locked: a real flock is held instead
    int64_t readErrorAt; // -1: every read succeeds
};

// Three open failures and three read failures at rising offsets; each must count as one that may
// pass.
const PassingCase kPassingCases[] = {
    {"LockedByAnotherProgram", FileError::Locked, -1},     {"NoPermission", FileError::Denied, -1},
    {"VanishedDuringTheRun", FileError::NotFound, -1},     {"ReadErrorInTheHeader", FileError::None, 20},
    {"ReadErrorInTheSignature", FileError::None, 44 + 60}, {"ReadErrorPartWay", FileError::None, 600000},
};

class PassingFailureTest : public ::testing::TestWithParam<PassingCase> {};

// A recording that fails for a reason that may pass is named and fails the run, and nothing of it is stored: a
// changed recording keeps its stored items and state, a new one stays out; once it can be read, the next run
// indexes both.
TEST_P(PassingFailureTest, KeepsWhatWasStoredAndTheNextRunTriesAgain)
{
    const PassingCase& c = GetParam();
    TempDir dir;
    const std::string db = dir.File("archive.db");
    std::filesystem::create_directories(dir.File("rx"));
    const std::string changed = dir.File("rx/changed.wav");
    const std::string other = dir.File("rx/other.wav");
    const std::string fresh = dir.File("rx/new.wav");
    ASSERT_TRUE(MakeRecording(changed, 1));
    ASSERT_TRUE(MakeRecording(other, 2));
    ASSERT_TRUE(IndexOnce(db, {dir.File("rx")})->ok);
    const std::vector<std::string> stored = SearchAll(db);
    const std::vector<CArchive::Recording> before = RecordingsOf(db);

    // The new modification time is set five seconds past the stored one, so it differs from what
    // the archive holds.
    const auto modified = std::filesystem::last_write_time(changed);
    ASSERT_TRUE(MakeRecording(changed, 3, 20));
    std::filesystem::last_write_time(changed, modified + std::chrono::seconds(5));
    ASSERT_TRUE(MakeRecording(fresh, 4));

    FaultyFileSystem files;
    std::vector<std::unique_ptr<HeldLock>> locks;
    // Only changed and fresh fail, in the same way; other stays readable and unchanged.
    for (const std::string& path : {changed, fresh}) {
        if (c.openError == FileError::Locked) {
            locks.push_back(std::make_unique<HeldLock>(path));
            ASSERT_TRUE(locks.back()->Held());
        } else if (c.openError != FileError::None) {
            files.m_openError[path] = c.openError;
        }
        if (c.readErrorAt >= 0)
            files.m_readErrorAt[path] = c.readErrorAt;
    }
    {
        std::unique_ptr<CArchive> archive = OpenArchive(db, CArchive::Access::Index);
        ASSERT_TRUE(archive);
        RecordingWatcher watcher;
        CArchiveIndexer indexer(*archive, watcher, files);
        EXPECT_FALSE(indexer.Index({dir.File("rx")}));
        // Both are counted failed, none is added or replaced, and other is unchanged.
        EXPECT_EQ(indexer.GetCounts().m_failed, 2u);
        EXPECT_EQ(indexer.GetCounts().m_added + indexer.GetCounts().m_replaced, 0u);
        EXPECT_EQ(indexer.GetCounts().m_unchanged, 1u);
        for (const std::string& path : {changed, fresh}) {
            EXPECT_TRUE(std::any_of(watcher.m_messages.begin(), watcher.m_messages.end(), [&](const std::string& m) {
                // Each message starts with the path and says the next run tries it again.
                return m.rfind(path + ": ", 0) == 0 && m.find("the next run tries it again") != std::string::npos;
            })) << path;
        }
    }
    // The search is as before the run: changed keeps its old items.
    EXPECT_EQ(SearchAll(db), stored);
    const std::vector<CArchive::Recording> after = RecordingsOf(db);
    ASSERT_EQ(after.size(), before.size()) << "the new recording is not stored";
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].m_path, before[i].m_path);
        // The stored time is not updated, so the next run still sees changed as changed.
        EXPECT_EQ(after[i].m_modifiedNs, before[i].m_modifiedNs) << "its stored state stays, so it is tried again";
        EXPECT_EQ(after[i].m_state, CArchive::LoadState::Loaded);
    }

    // Releases the real locks, so the next run can read both files.
    locks.clear();
    std::unique_ptr<IndexRun> next = IndexOnce(db, {dir.File("rx")});
    EXPECT_TRUE(next->ok);
    // Now changed is replaced and fresh is added.
    EXPECT_EQ(next->counts.m_replaced, 1u);
    EXPECT_EQ(next->counts.m_added, 1u);
    EXPECT_EQ(SearchAll(db), ExpectedAll({changed, fresh, other}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PassingFailureTest, ::testing::ValuesIn(kPassingCases),
                         [](const ::testing::TestParamInfo<PassingCase>& info) {
                             return std::string(info.param.name);
                         });

// What the content says is a lasting verdict: stored, and not tried again while the file stays as it is.
TEST(ArchiveIndexerTest, ADamagedHeaderIsStoredAsFailedAndNotTriedAgain)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    std::filesystem::create_directories(dir.File("rx"));
    const std::string shortHeader = dir.File("rx/short.wav");
    // Built with a length of 12, so the embedded zero bytes stay in; the file is far too short for
    // a recording.
    std::ofstream(shortHeader, std::ios::binary) << std::string("RIFF\x10\0\0\0WAVE", 12);
    std::unique_ptr<IndexRun> first = IndexOnce(db, {dir.File("rx")});
    // The first run fails, yet stores the file as Failed and counts it as added.
    EXPECT_FALSE(first->ok);
    EXPECT_EQ(first->counts.m_added, 1u);
    ASSERT_EQ(RecordingsOf(db).size(), 1u);
    EXPECT_EQ(RecordingsOf(db)[0].m_state, CArchive::LoadState::Failed);
    // As the file is unchanged, the second run skips it and succeeds, without failing again.
    std::unique_ptr<IndexRun> second = IndexOnce(db, {dir.File("rx")});
    EXPECT_TRUE(second->ok);
    EXPECT_EQ(second->counts.m_unchanged, 1u);
}

#ifndef _WIN32
// POSIX mode bits and a child process that drops root, so the Windows build leaves these out.
struct FolderModeCase {
    const char* name;
    // Mode 0 allows neither listing nor entering; 0444 allows listing (read) but not entering (no
    // execute).
    mode_t mode;
};

const FolderModeCase kFolderModeCases[] = {
    {"NeitherListedNorEntered", 0},
    {"ListedButNotEntered", 0444},
};

class UnreadableFolderTest : public ::testing::TestWithParam<FolderModeCase> {};

// A folder the user may not read or enter is named and fails the run; nothing under it is marked missing, and a
// purge of the missing in the same run leaves its recordings alone. Run as an ordinary user, since root reads all.
TEST_P(UnreadableFolderTest, IsNamedAndNothingUnderItIsMissingOrPurged)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    const std::string closed = dir.File("rx/closed");
    std::filesystem::create_directories(closed);
    std::filesystem::create_directories(dir.File("rx/open"));
    const std::string inside = closed + "/inside.wav";
    const std::string beside = dir.File("rx/open/beside.wav");
    ASSERT_TRUE(MakeRecording(inside, 1));
    ASSERT_TRUE(MakeRecording(beside, 2));
    ASSERT_TRUE(IndexOnce(db, {dir.File("rx")})->ok);
    const std::vector<std::string> stored = SearchAll(db);
    // Opened up so the ordinary user can reach the folder and write the database.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(db.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(closed.c_str(), GetParam().mode), 0);

    // The whole check runs as that user and gives one bool; the details go to stderr when it is
    // false.
    EXPECT_TRUE(AsOrdinaryUser([&] {
        std::string error;
        std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
        if (!archive) {
            ADD_FAILURE() << error;
            return false;
        }
        RecordingWatcher watcher;
        CArchiveIndexer indexer(*archive, watcher);
        const bool indexed = indexer.Index({dir.File("rx")});
        // Starts at 99, so a PurgeMissing that never set it fails purged == 0.
        std::size_t purged = 99;
        const bool purgedOk = indexer.PurgeMissing(purged);
        const bool named = HasMessage(watcher.m_messages, closed + ": can not read the folder: Permission denied");
        std::vector<CArchive::Recording> recordings;
        const bool listed = archive->Recordings(recordings, error);
        const bool noneMissing = std::none_of(recordings.begin(), recordings.end(),
                                              [](const CArchive::Recording& r) { return r.m_missing; });
        // The run fails on the folder, which is named, yet PurgeMissing succeeds, purges nothing,
        // and both recordings remain unmarked.
        const bool ok = !indexed && named && indexer.GetCounts().m_missing == 0 && purgedOk && purged == 0 && listed &&
                        recordings.size() == 2 && noneMissing;
        if (!ok) {
            for (const std::string& message : watcher.m_messages)
                std::fprintf(stderr, "message: %s\n", message.c_str());
            std::fprintf(stderr, "indexed %d missing %zu purged %zu recordings %zu\n", indexed,
                         indexer.GetCounts().m_missing, purged, recordings.size());
        }
        return ok;
    }));
    // The mode is restored, so the folder is readable again for the search that follows.
    ASSERT_EQ(::chmod(closed.c_str(), 0755), 0);
    EXPECT_EQ(SearchAll(db), stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableFolderTest, ::testing::ValuesIn(kFolderModeCases),
                         [](const ::testing::TestParamInfo<FolderModeCase>& info) {
                             return std::string(info.param.name);
                         });
#endif

// An hour of the receiver's recording: 40 s of silence (well over a MiB), then one transmission at the given hour.
bool MakeHourly(const std::string& path, int hour)
{
    CRecordingWriter writer(path);
    writer.Signature();
    // 40 s of audio at the default rate; both recordings share this start and differ only in the
    // transmission's hour.
    writer.Audio(40 * CRecordingWriter::kDefaultRate);
    StartRecord start;
    start.hour = hour;
    writer.Transmission(start, TermRecord{}, 2 * CRecordingWriter::kDefaultRate);
    writer.Audio(1000);
    return writer.Finish();
}

// Two recordings of one size that begin alike, moved so that their order flips: each keeps its own items.
TEST(ArchiveIndexerTest, MovedRecordingsThatBeginAlikeKeepTheirOwnItems)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    std::filesystem::create_directories(dir.File("rx/old"));
    const std::string first = dir.File("rx/old/a.wav");
    const std::string second = dir.File("rx/old/b.wav");
    ASSERT_TRUE(MakeHourly(first, 1));
    ASSERT_TRUE(MakeHourly(second, 2));
    // The equal size is asserted, so only content tells the two apart.
    ASSERT_EQ(std::filesystem::file_size(first), std::filesystem::file_size(second));
    ASSERT_TRUE(IndexOnce(db, {dir.File("rx")})->ok);
    ASSERT_EQ(SearchAll(db).size(), 2u);

    std::filesystem::create_directories(dir.File("rx/new"));
    const std::string firstMoved = dir.File("rx/new/z.wav");
    const std::string secondMoved = dir.File("rx/new/y.wav");
    // The moves flip their name order: a becomes z, and b becomes y.
    std::filesystem::rename(first, firstMoved);
    std::filesystem::rename(second, secondMoved);
    std::unique_ptr<IndexRun> run = IndexOnce(db, {dir.File("rx")});
    EXPECT_TRUE(run->ok);
    // Both are found as moves, each matched to its own stored items.
    EXPECT_EQ(run->counts.m_moved, 2u);
    EXPECT_EQ(run->counts.m_added + run->counts.m_missing, 0u);
    EXPECT_EQ(SearchAll(db), ExpectedAll({firstMoved, secondMoved}));
}

#ifndef _WIN32
// Windows lets only administrators make links.
// Links met while walking a folder are not followed, to recordings or to folders; a path given is taken as given.
TEST(ArchiveIndexerTest, LinksInsideFoldersAreNotFollowedAndAGivenPathIsTakenAsGiven)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    std::filesystem::create_directories(dir.File("rx"));
    std::filesystem::create_directories(dir.File("elsewhere"));
    const std::string real = dir.File("rx/real.wav");
    const std::string away = dir.File("elsewhere/away.wav");
    ASSERT_TRUE(MakeRecording(real, 1));
    ASSERT_TRUE(MakeRecording(away, 2));
    // One link to a recording and one to a folder, both inside rx.
    std::filesystem::create_symlink(real, dir.File("rx/link.wav"));
    std::filesystem::create_directory_symlink(dir.File("elsewhere"), dir.File("rx/folder"));

    std::unique_ptr<IndexRun> walked = IndexOnce(db, {dir.File("rx")});
    EXPECT_TRUE(walked->ok);
    // Only real.wav: neither link.wav nor the folder link is followed.
    EXPECT_EQ(walked->counts.m_found, 1u);
    EXPECT_EQ(SearchAll(db), ExpectedAll({real}));

    // Given directly, the folder link is walked and the file link indexed.
    std::unique_ptr<IndexRun> given = IndexOnce(db, {dir.File("rx/folder"), dir.File("rx/link.wav")});
    EXPECT_TRUE(given->ok);
    EXPECT_EQ(given->counts.m_added, 2u);
    std::vector<std::string> paths;
    for (const CArchive::Recording& recording : RecordingsOf(db))
        paths.push_back(recording.m_path);
    // Stored under the given paths, not under their targets; real.wav stays from the first run.
    EXPECT_EQ(paths, (std::vector<std::string>{dir.File("rx/folder/away.wav"), dir.File("rx/link.wav"), real}));
}
#endif

} // namespace
