/*
 * Tests whether clips can still be cut from an indexed recording. An in-memory file system holds
 * one recording, and IndexedRow records its current size and modification time the way an index
 * run stores them. Each table case then changes the file or the row and checks both the
 * CheckClipSource verdict and the reason text it writes. A second test drives CArchiveClipCheck
 * over two recordings. It shows that the check looks at each recording only on its first call,
 * then answers later rows from memory and reports only the first as first.
 */
#include "archive/ArchiveClipCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "fileio/MemoryFileSystem.h"
#include "tests/support/CaseName.h"

namespace {

// The path every case works on; kBytes is its content at index time.
const std::string kRecording = "/rx/rec.wav";
const std::string kBytes = "RIFF and some samples";

// A row of the recording at kRecording, as the index run stored it: the size and time the file has now.
ArchiveRow IndexedRow(MemoryFileSystem& files, const std::string& path = kRecording)
{
    ArchiveRow row;
    row.m_recording = path;
    row.m_row = 1;
    // Taken right after the file is written, so any later change to the file shows up as a
    // difference from this row.
    const PathInfo info = files.Stat(path, true);
    row.m_size = info.size;
    row.m_modifiedNs = info.modifiedNs;
    return row;
}

// Overwrites the recording through an exclusive write open. A failed ASSERT returns from this
// helper only, so the calling case goes on and fails on its own expectations.
void Rewrite(MemoryFileSystem& files, const std::string& bytes)
{
    FileError error = FileError::None;
    std::unique_ptr<IFile> file = files.OpenWrite(kRecording, FileLock::Exclusive, false, error);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->WriteAll(bytes.data(), bytes.size()));
}

struct ClipSourceCase {
    const char* name;
    // What happened to the recording (or what the archive said of it) after the index run.
    void (*after)(MemoryFileSystem& files, ArchiveRow& row);
    // The verdict CheckClipSource must return after the case's change.
    ArchiveClipSource expected;
    // The text CheckClipSource must leave in its reason argument; it is empty only for Cuttable.
    const char* reason;
};

// Shared by every case where something is at the path but it no longer matches the row.
constexpr const char* kChanged = "changed since it was indexed (run --index again)";

// Missing when nothing, or only a dangling link, is at the path. Changed whenever something is
// there but differs in size, content, time or kind, or when the row is marked missing yet the file
// is back. Cuttable only when it matches.
const ClipSourceCase kClipSourceCases[] = {
    {"AsIndexed", [](MemoryFileSystem&, ArchiveRow&) {}, ArchiveClipSource::Cuttable, ""},
    {"Gone", [](MemoryFileSystem& files, ArchiveRow&) { files.Remove(kRecording); }, ArchiveClipSource::Missing,
     "missing"},
    {"MarkedMissingAndGone",
     [](MemoryFileSystem& files, ArchiveRow& row) {
         // The stored missing mark does not decide alone: here the file is gone too, giving
         // Missing, while the next case keeps the file and gets Changed.
         row.m_missing = true;
         files.Remove(kRecording);
     },
     ArchiveClipSource::Missing, "missing"},
    {"MarkedMissingButBackAtItsPath", [](MemoryFileSystem&, ArchiveRow& row) { row.m_missing = true; },
     ArchiveClipSource::Changed, kChanged},
    {"Longer", [](MemoryFileSystem& files, ArchiveRow&) { Rewrite(files, kBytes + " and more"); },
     ArchiveClipSource::Changed, kChanged},
    {"Shorter",
     [](MemoryFileSystem& files, ArchiveRow&) {
         files.Remove(kRecording);
         // Re-added as a four-byte file, shorter than kBytes.
         files.AddFile(kRecording, "RIFF");
     },
     ArchiveClipSource::Changed, kChanged},
    {"OtherContentOfTheSameSize",
     [](MemoryFileSystem& files, ArchiveRow&) { Rewrite(files, std::string(kBytes.size(), 'x')); },
     ArchiveClipSource::Changed, kChanged},
    {"OnlyItsTimeDiffers", [](MemoryFileSystem&, ArchiveRow& row) { row.m_modifiedNs += 1; },
     ArchiveClipSource::Changed, kChanged},
    {"FolderInItsPlace",
     [](MemoryFileSystem& files, ArchiveRow&) {
         // A folder now stands at the recording's path, which counts as Changed rather than
         // Missing.
         files.Remove(kRecording);
         files.AddDir(kRecording);
     },
     ArchiveClipSource::Changed, kChanged},
    {"LinkToTheIndexedFile",
     [](MemoryFileSystem& files, ArchiveRow& row) {
         // The row is rebuilt from the link's target so its size and time match what the link
         // leads to, then renamed to the link path. The Cuttable verdict shows the check follows
         // the link at kRecording.
         files.AddFile("/rx/real.wav", kBytes);
         files.Remove(kRecording);
         files.AddLink(kRecording, "/rx/real.wav");
         row = IndexedRow(files, "/rx/real.wav");
         row.m_recording = kRecording;
     },
     ArchiveClipSource::Cuttable, ""},
    {"LinkToNothing",
     [](MemoryFileSystem& files, ArchiveRow&) {
         // A link whose target does not exist counts as Missing, the same as no file at all.
         files.Remove(kRecording);
         files.AddLink(kRecording, "/rx/none.wav");
     },
     ArchiveClipSource::Missing, "missing"},
};

class ClipSourceTest : public testing::TestWithParam<ClipSourceCase> {};

TEST_P(ClipSourceTest, CheckClipSource_RecordingAfterTheIndexRun_SaysWhetherItsClipsCanBeCut)
{
    MemoryFileSystem files;
    files.AddFile(kRecording, kBytes);
    ArchiveRow row = IndexedRow(files);
    GetParam().after(files, row);
    // Seeded with a non-empty value, so every case proves CheckClipSource overwrites reason, even
    // with an empty text for Cuttable.
    std::string reason = "left over";
    EXPECT_EQ(CheckClipSource(row, files, reason), GetParam().expected);
    EXPECT_EQ(reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(ArchiveClipCheck, ClipSourceTest, testing::ValuesIn(kClipSourceCases), CaseName());

// An export asks for every row: each recording is looked at once, for its first row, and told once.
TEST(ArchiveClipCheck, Check_RowsOfOneRecording_LookedAtOnceAndFirstSaidOnce)
{
    MemoryFileSystem files;
    files.AddFile(kRecording, kBytes);
    files.AddFile("/rx/gone.wav", kBytes);
    // Both rows are taken before gone.wav is removed, so its row describes a file that existed at
    // index time.
    const ArchiveRow kept = IndexedRow(files);
    const ArchiveRow gone = IndexedRow(files, "/rx/gone.wav");
    files.Remove("/rx/gone.wav");

    // One instance sees all four calls; the remembered answers below depend on that.
    CArchiveClipCheck check(files);
    std::string reason;
    bool first = false;
    EXPECT_EQ(check.Check(gone, reason, first), ArchiveClipSource::Missing);
    EXPECT_TRUE(first);
    EXPECT_EQ(check.Check(kept, reason, first), ArchiveClipSource::Cuttable);
    EXPECT_TRUE(first);
    // Empty after the Cuttable call, though the call before had set it to "missing".
    EXPECT_EQ(reason, "");
    // Its later rows get the answer of the first, which was told already.
    Rewrite(files, kBytes + " and more");
    // kept was just rewritten on disk, yet stays Cuttable with first false: the remembered answer
    // is returned without a new look at the file.
    EXPECT_EQ(check.Check(kept, reason, first), ArchiveClipSource::Cuttable);
    EXPECT_FALSE(first);
    EXPECT_EQ(check.Check(gone, reason, first), ArchiveClipSource::Missing);
    EXPECT_FALSE(first);
    // A repeated Missing answer still writes its reason.
    EXPECT_EQ(reason, "missing");
}

} // namespace
