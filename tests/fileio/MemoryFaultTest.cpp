// The failures the files in memory fake for the other tests: each must happen exactly where it was asked for.
#include <gtest/gtest.h>

#include <string>

#include "fileio/MemoryFileSystem.h"

namespace {

// Opens for reading under a shared lock and drops the error code. The tests dereference the
// result, so they rely on the open succeeding.
std::unique_ptr<IFile> Open(MemoryFileSystem& files, const std::string& path)
{
    FileError error = FileError::None;
    return files.OpenRead(path, FileLock::Shared, error);
}

TEST(MemoryFiles, ShortReads_HandOutPiecesThatReadFullJoins)
{
    MemoryFileSystem files;
    files.AddFile("a", "abcdefghij");
    MemoryFileSystem::Faults faults;
    faults.maxRead = 3;
    files.SetFaults("a", faults);
    auto file = Open(files, "a");
    char bytes[16] = {};
    // With maxRead at 3, one Read asking for 16 bytes hands out only "abc" and leaves the position
    // at 3.
    EXPECT_EQ(file->Read(bytes, sizeof bytes), 3);
    bool failed = true;
    // ReadFull keeps calling Read in pieces of at most 3 (3, 3, then 1) until the 7 remaining
    // bytes are in and the end is met. failed starts true, so this check shows that ReadFull
    // clears it.
    EXPECT_EQ(ReadFull(*file, bytes, sizeof bytes, failed), 7u);
    EXPECT_FALSE(failed);
    EXPECT_EQ(std::string(bytes, 7), "defghij");
}

TEST(MemoryFiles, ReadError_DeliversWhatCameBeforeThenFails)
{
    MemoryFileSystem files;
    files.AddFile("a", "abcdefghij");
    MemoryFileSystem::Faults faults;
    faults.readErrorAt = 4;
    files.SetFaults("a", faults);
    auto file = Open(files, "a");
    char bytes[16] = {};
    bool failed = false;
    // With readErrorAt at 4, the first four bytes arrive and the read at offset 4 fails. ReadFull
    // returns the 4 it already has and sets failed.
    EXPECT_EQ(ReadFull(*file, bytes, sizeof bytes, failed), 4u);
    EXPECT_TRUE(failed);
    EXPECT_EQ(file->Error(), FileError::Io);
    EXPECT_EQ(std::string(bytes, 4), "abcd");
}

TEST(MemoryFiles, FullDisk_TakesWhatFitsThenRefusesAndTruncateGivesSpaceBack)
{
    MemoryFileSystem files;
    // Five bytes of space for the whole in-memory file system, shared by every file in it.
    files.SetSpaceLeft(5);
    FileError error = FileError::None;
    auto file = files.OpenWrite("a", FileLock::Exclusive, true, error);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->WriteAll("abc", 3));
    // "defg" needs 4 bytes but only 2 are left. "de" is written, then the write is refused with
    // NoSpace, as the Contents check below shows.
    EXPECT_FALSE(file->WriteAll("defg", 4));
    EXPECT_EQ(file->Error(), FileError::NoSpace);
    EXPECT_EQ(files.Contents("a"), "abcde");
    // Truncating to 3 gives back the two bytes "de" took. The Seek then puts the write at the new
    // end, so "XY" fits exactly.
    ASSERT_TRUE(file->Truncate(3));
    ASSERT_TRUE(file->Seek(3));
    EXPECT_TRUE(file->WriteAll("XY", 2));
    EXPECT_EQ(files.Contents("a"), "abcXY");
}

TEST(MemoryFiles, FlushAndCloseFailures_AreReportedOnce)
{
    MemoryFileSystem files;
    files.AddFile("a", "");
    MemoryFileSystem::Faults faults;
    faults.failFlush = true;
    faults.failClose = true;
    files.SetFaults("a", faults);
    FileError error = FileError::None;
    auto file = files.OpenWrite("a", FileLock::Exclusive, false, error);
    // Flush and Close each return false. The error left on the file afterwards is Io.
    EXPECT_FALSE(file->Flush());
    EXPECT_FALSE(file->Close());
    EXPECT_EQ(file->Error(), FileError::Io);
    // The lock went with the failed close.
    EXPECT_TRUE(files.OpenWrite("a", FileLock::Exclusive, false, error));
}

TEST(MemoryFiles, Modes_RefuseReadsWritesAndNewNames)
{
    MemoryFileSystem files;
    files.AddFile("dir/a", "x");
    FileError error = FileError::None;
    // Mode 0200 is owner write only, so the read is denied. The 0400 below is read only, so the
    // write is denied.
    files.SetMode("dir/a", 0200);
    EXPECT_FALSE(files.OpenRead("dir/a", FileLock::Unlocked, error));
    EXPECT_EQ(error, FileError::Denied);
    files.SetMode("dir/a", 0400);
    EXPECT_FALSE(files.OpenWrite("dir/a", FileLock::Unlocked, false, error));
    EXPECT_EQ(error, FileError::Denied);
    // Mode 0555 on the directory keeps it readable and searchable but not writable, so no new name
    // can be made in it.
    files.SetMode("dir", 0555);
    EXPECT_EQ(files.CheckDir("dir"), DirAccess::WriteProtected);
    EXPECT_FALSE(files.CreateNew("dir/b", error));
    EXPECT_EQ(error, FileError::Denied);
}

TEST(MemoryFiles, Links_AreFollowedAndReplacedThemselves)
{
    MemoryFileSystem files;
    files.AddFile("target", "t");
    files.AddLink("link", "target");
    files.AddLink("dangling", "nowhere");
    // Stat's second argument chooses whether to follow a link. Followed, it reports the target's
    // kind, or None when the link dangles. Not followed, it reports the link itself.
    EXPECT_EQ(files.Stat("link", true).kind, PathKind::Regular);
    EXPECT_EQ(files.Stat("link", false).kind, PathKind::Link);
    EXPECT_EQ(files.Stat("dangling", true).kind, PathKind::None);
    EXPECT_EQ(files.Stat("dangling", false).kind, PathKind::Link);
    files.AddFile("new", "n");
    FileError error = FileError::None;
    // Replace puts "new" in place of the name "link". The link itself is replaced while its target
    // keeps "t".
    ASSERT_TRUE(files.Replace("new", "link", error));
    EXPECT_EQ(files.Contents("target"), "t");
    EXPECT_EQ(files.Contents("link"), "n");
    ASSERT_TRUE(files.AddHardLink("target", "second"));
    // A hard link shares the target's id and raises its link count to 2.
    EXPECT_EQ(files.Stat("second", true).id, files.Stat("target", true).id);
    EXPECT_EQ(files.Stat("target", true).links, 2u);
}

} // namespace
