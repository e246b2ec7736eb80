// The contract of the file seam, held against both implementations: the system's files in a fresh folder, and the
// files in memory that the other tests and the fuzzers stand on. A fault in either shows as a difference here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "fileio/MemoryFileSystem.h"
#ifdef _WIN32
#include "fileio/Win32FileSystem.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include "fileio/PosixFileSystem.h"
#include "tests/support/AsOrdinaryUser.h"
#endif
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

namespace {

// One implementation under test, with a folder to work in and a way to put a file there directly.
class Place {
public:
    virtual ~Place() = default;
    // Both places return a file system they hold as a member, so the reference is good only while
    // the Place lives.
    virtual IFileSystem& Files() = 0;
    // The path of name in the test's folder.
    virtual std::string Path(const std::string& name) = 0;
    // Whether locks are Windows' sharing modes, which bind unlocked openers too.
    virtual bool SharingModes() const { return false; }
    // Sets the permission bits of name; false where the place has none to set.
    virtual bool SetMode(const std::string& name, uint32_t mode) = 0;
    // Runs check where the permission bits hold (the system's files: as an ordinary user, since root passes them).
    virtual bool AsUser(const std::function<bool()>& check) { return check(); }
};

// The system's files in a fresh folder: POSIX calls, or Win32 calls in the Windows build.
template <typename System>
class SystemPlace : public Place {
public:
    // Passes its arguments by value to the file system's constructor, so the "PosixNamedTemps"
    // kind's false reaches PosixFileSystem.
    template <typename... Args>
    explicit SystemPlace(Args... args) : m_files(args...)
    {
    }
    IFileSystem& Files() override { return m_files; }
    std::string Path(const std::string& name) override { return m_dir.File(name); }
#ifdef _WIN32
    bool SharingModes() const override
    {
        // Makes the lock test use each case's secondOpensOnWindows column.
        return true;
    }
    bool SetMode(const std::string&, uint32_t) override
    {
        // Returning false makes the folder-permission test skip in the Windows build.
        return false;
    }
#else
    bool SetMode(const std::string& name, uint32_t mode) override
    {
        // Both chmod calls must succeed; the test folder is set to 0755 first so that the path
        // down to name can be searched.
        return ::chmod(m_dir.Path().c_str(), 0755) == 0 && ::chmod(Path(name).c_str(), mode) == 0;
    }
    bool AsUser(const std::function<bool()>& check) override
    {
        return AsOrdinaryUser(check);
    }
#endif

private:
    // Declared before m_files, so the folder is made before the file system and is destroyed only
    // after it.
    TempDir m_dir;
    System m_files;
};

class MemoryPlace : public Place {
public:
    // Every name from Path falls under the folder "work", as the system places put theirs in a
    // fresh folder.
    MemoryPlace() { m_files.AddDir("work"); }
    IFileSystem& Files() override { return m_files; }
    std::string Path(const std::string& name) override { return "work/" + name; }
    bool SetMode(const std::string& name, uint32_t mode) override
    {
        // The memory file system's SetMode gives no result here, so this place always reports
        // success and the permission test runs against it too.
        m_files.SetMode(Path(name), mode);
        return true;
    }

private:
    MemoryFileSystem m_files;
};

struct Kind {
    const char* name;
    // Called once per test in SetUp, so each test gets a new place and no files carry over from
    // one test to the next.
    std::function<std::unique_ptr<Place>()> make;
};

// Each entry becomes one instantiation of every FileSystem test; its name also selects
// expectations, as "Posix" does in the temporary-file naming test.
const Kind kKinds[] = {
#ifdef _WIN32
    {"Win32", [] { return std::make_unique<SystemPlace<Win32FileSystem>>(); }},
#else
    {"Posix", [] { return std::make_unique<SystemPlace<PosixFileSystem>>(); }},
    // A file system that cannot make unnamed files, as some network mounts: temporary files get names.
    {"PosixNamedTemps", [] { return std::make_unique<SystemPlace<PosixFileSystem>>(false); }},
#endif
    {"Memory", [] { return std::make_unique<MemoryPlace>(); }},
};

class FileSystem : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override { m_place = GetParam().make(); }
    IFileSystem& Files() { return m_place->Files(); }
    std::string Path(const std::string& name) { return m_place->Path(name); }

    // Writes bytes to a new file at name through the seam.
    void Put(const std::string& name, const std::string& bytes)
    {
        FileError error = FileError::None;
        // The ASSERT macros return only from Put, so a failure marks the test failed while the
        // calling test keeps running.
        auto file = Files().OpenWrite(Path(name), FileLock::Exclusive, true, error);
        ASSERT_TRUE(file) << FileErrorText(error);
        // OpenWrite keeps existing contents, as a test below checks, so without this a shorter
        // write over an existing file would leave old bytes at the end.
        ASSERT_TRUE(file->Truncate(0));
        ASSERT_TRUE(file->WriteAll(bytes.data(), bytes.size()));
        ASSERT_TRUE(file->Close());
    }
    std::string Get(const std::string& name)
    {
        FileError error = FileError::None;
        auto file = Files().OpenRead(Path(name), FileLock::Shared, error);
        if (!file)
            return "<" + std::string(FileErrorText(error)) + ">";
        // Clamping at 0 gives an empty buffer rather than a huge size_t if Size reports a negative
        // value.
        std::string bytes(static_cast<size_t>(std::max<int64_t>(file->Size(), 0)), '\0');
        bool failed = false;
        // The string is cut to the count ReadFull actually returns; errors come back as text in
        // angle brackets, so a comparison against expected contents fails and shows the reason.
        bytes.resize(ReadFull(*file, bytes.data(), bytes.size(), failed));
        return failed ? "<read failed>" : bytes;
    }

    std::unique_ptr<Place> m_place;
};

TEST_P(FileSystem, WrittenBytes_ReadBackWithPositionsAndSize)
{
    Put("a.bin", "0123456789");
    FileError error = FileError::None;
    auto file = Files().OpenRead(Path("a.bin"), FileLock::Shared, error);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 10);
    // Seeking to 7 in a 10-byte file leaves 3 bytes, so the 8-byte request returns 3 and is not a
    // failure.
    ASSERT_TRUE(file->Seek(7));
    char bytes[8] = {};
    // failed starts true, so the check below shows that ReadFull clears it rather than leaving it
    // alone.
    bool failed = true;
    EXPECT_EQ(ReadFull(*file, bytes, sizeof bytes, failed), 3u);
    EXPECT_FALSE(failed);
    EXPECT_EQ(std::string(bytes, 3), "789");
    EXPECT_EQ(file->Tell(), 10);
    EXPECT_EQ(file->Read(bytes, 4), 0) << "the end of the file reads as 0";
    // A negative position is refused and the position stays at 10.
    EXPECT_FALSE(file->Seek(-1));
    EXPECT_EQ(file->Tell(), 10);
}

TEST_P(FileSystem, OpenWrite_KeepsContentsUntilTruncatedAndCanGrowPastTheEnd)
{
    Put("a.bin", "abcdef");
    FileError error = FileError::None;
    auto file = Files().OpenWrite(Path("a.bin"), FileLock::Exclusive, false, error);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 6);
    // Writing at 8 in a 6-byte file fills bytes 6 and 7 with zeros, which gives the ten bytes
    // "abcdef\0\0XY".
    ASSERT_TRUE(file->Seek(8));
    ASSERT_TRUE(file->WriteAll("XY", 2));
    ASSERT_TRUE(file->Flush());
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(Get("a.bin"), std::string("abcdef\0\0XY", 10));
    EXPECT_FALSE(file->Close()) << "a closed file stays closed";
}

TEST_P(FileSystem, Missing_ReadRefusedWriteWithoutCreateRefused)
{
    FileError error = FileError::None;
    // Each missing path reports NotFound, through error or through Stat's result; a missing parent
    // folder counts the same, even with create set to true.
    EXPECT_FALSE(Files().OpenRead(Path("none"), FileLock::Unlocked, error));
    EXPECT_EQ(error, FileError::NotFound);
    EXPECT_FALSE(Files().OpenWrite(Path("none"), FileLock::Unlocked, false, error));
    EXPECT_EQ(error, FileError::NotFound);
    EXPECT_EQ(Files().Stat(Path("none"), true).kind, PathKind::None);
    EXPECT_EQ(Files().Stat(Path("none"), true).error, FileError::NotFound);
    EXPECT_EQ(Files().Stat(Path("no-folder/x"), false).error, FileError::NotFound);
    EXPECT_FALSE(Files().OpenWrite(Path("no-folder/x"), FileLock::Unlocked, true, error));
    EXPECT_EQ(error, FileError::NotFound);
}

struct LockCase {
    const char* name;
    FileLock first;
    FileLock second;
    // The result expected for the second open on the POSIX and memory places.
    bool secondOpens;
    // Windows' sharing modes bind every opener, an unlocked one too: an exclusive opener shares with nobody.
    bool secondOpensOnWindows;
};

const LockCase kLockCases[] = {
    {"SharedThenShared_BothOpen", FileLock::Shared, FileLock::Shared, true, true},
    {"SharedThenExclusive_Refused", FileLock::Shared, FileLock::Exclusive, false, false},
    {"ExclusiveThenShared_Refused", FileLock::Exclusive, FileLock::Shared, false, false},
    {"ExclusiveThenExclusive_Refused", FileLock::Exclusive, FileLock::Exclusive, false, false},
    {"ExclusiveThenUnlocked_Opens", FileLock::Exclusive, FileLock::Unlocked, true, false},
    {"UnlockedThenExclusive_Opens", FileLock::Unlocked, FileLock::Exclusive, true, false},
};

TEST_P(FileSystem, Locks_AdmitWhatTheirKindAllowsAndEndWithTheFile)
{
    Put("a.bin", "x");
    // All six cases reuse one file, so a lock left over from one case would make the next case's
    // first open fail.
    for (const LockCase& c : kLockCases) {
        SCOPED_TRACE(c.name);
        FileError error = FileError::None;
        // An exclusive lock is asked for only through OpenWrite; shared and unlocked opens go
        // through OpenRead.
        auto first = c.first == FileLock::Exclusive ? Files().OpenWrite(Path("a.bin"), c.first, false, error)
                                                    : Files().OpenRead(Path("a.bin"), c.first, error);
        ASSERT_TRUE(first);
        auto second = c.second == FileLock::Exclusive ? Files().OpenWrite(Path("a.bin"), c.second, false, error)
                                                      : Files().OpenRead(Path("a.bin"), c.second, error);
        const bool opens = m_place->SharingModes() ? c.secondOpensOnWindows : c.secondOpens;
        EXPECT_EQ(second != nullptr, opens);
        if (!opens) {
            // error is checked only on refusal; after a successful open its value is not examined.
            EXPECT_EQ(error, FileError::Locked);
        }
        // Both handles are released before the check below, and the handle it opens is a temporary
        // freed at the end of its statement, so each case starts with no lock held.
        second.reset();
        first.reset();
        // Gone with the file: an exclusive opener gets it now.
        EXPECT_TRUE(Files().OpenWrite(Path("a.bin"), FileLock::Exclusive, false, error));
    }
}

TEST_P(FileSystem, Folder_IsNotAFileButIsListedAndChecked)
{
    ASSERT_TRUE(Files().MakeDir(Path("sub"), false));
    // MakeDir on a folder that already exists returns true.
    EXPECT_TRUE(Files().MakeDir(Path("sub"), false)) << "a folder already there is success";
    Put("sub/one", "1");
    Put("sub/two", "22");
    FileError error = FileError::None;
    EXPECT_FALSE(Files().OpenRead(Path("sub"), FileLock::Unlocked, error));
    EXPECT_EQ(error, FileError::NotRegular);
    EXPECT_FALSE(Files().OpenWrite(Path("sub"), FileLock::Unlocked, true, error));
    EXPECT_EQ(error, FileError::NotRegular);
    EXPECT_EQ(Files().Stat(Path("sub"), true).kind, PathKind::Directory);
    std::vector<std::string> names;
    ASSERT_TRUE(Files().ListDir(Path("sub"), names, error));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
    // names still holds "one" and "two" from the call before, so ListDir must empty it even when
    // it fails on a regular file.
    EXPECT_FALSE(Files().ListDir(Path("sub/one"), names, error));
    EXPECT_EQ(error, FileError::NotRegular);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(Files().ListDir(Path("none"), names, error));
    EXPECT_EQ(error, FileError::NotFound);
    // Only the folder is Writable; a regular file and a missing path are both Unusable, with no
    // separate reason.
    EXPECT_EQ(Files().CheckDir(Path("sub")), DirAccess::Writable);
    EXPECT_EQ(Files().CheckDir(Path("sub/one")), DirAccess::Unusable);
    EXPECT_EQ(Files().CheckDir(Path("none")), DirAccess::Unusable);
    EXPECT_FALSE(Files().MakeDir(Path("sub/one"), false)) << "a file is in the way";
}

TEST_P(FileSystem, CreateNew_RefusesAnythingAlreadyThere)
{
    Put("a.bin", "old");
    FileError error = FileError::None;
    // CreateNew on an existing name fails with Exists and leaves the old contents as they were.
    EXPECT_FALSE(Files().CreateNew(Path("a.bin"), error));
    EXPECT_EQ(error, FileError::Exists);
    EXPECT_EQ(Get("a.bin"), "old");
    auto made = Files().CreateNew(Path("b.bin"), error);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Size(), 0);
}

TEST_P(FileSystem, Stat_GivesSizeAndOneIdentityForOneFile)
{
    Put("a.bin", "12345");
    Put("b.bin", "12345");
    // Two files with the same bytes still get different ids, and both values of Stat's second
    // argument give the same id for a plain file.
    const PathInfo a = Files().Stat(Path("a.bin"), true);
    EXPECT_EQ(a.kind, PathKind::Regular);
    EXPECT_EQ(a.size, 5);
    EXPECT_EQ(a.links, 1u);
    EXPECT_EQ(Files().Stat(Path("a.bin"), false).id, a.id);
    EXPECT_NE(Files().Stat(Path("b.bin"), true).id, a.id);
}

TEST_P(FileSystem, Replace_PutsTheNewFileInPlaceWithTheOldOnesName)
{
    Put("export.csv", "old");
    Put("export.csv.new", "new");
    FileError error = FileError::None;
    // After Replace the source name is gone; a Replace whose source is missing fails with NotFound
    // and leaves the target as it was.
    ASSERT_TRUE(Files().Replace(Path("export.csv.new"), Path("export.csv"), error)) << FileErrorText(error);
    EXPECT_EQ(Get("export.csv"), "new");
    EXPECT_EQ(Files().Stat(Path("export.csv.new"), false).kind, PathKind::None);
    EXPECT_FALSE(Files().Replace(Path("missing"), Path("export.csv"), error));
    EXPECT_EQ(error, FileError::NotFound);
    EXPECT_EQ(Get("export.csv"), "new");
}

// The names in the test's folder, sorted, temporary names shown as "<temp>".
std::vector<std::string> Listing(IFileSystem& files, const std::string& folder)
{
    std::vector<std::string> names;
    FileError error = FileError::None;
    // Whether ListDir succeeded is not checked; callers compare the whole returned vector.
    files.ListDir(folder, names, error);
    for (std::string& name : names) {
        // Temporary names change from run to run, so each becomes one fixed marker; sorting
        // afterwards gives a stable order, with one "<temp>" entry for each temporary file.
        if (IsTempFileName(name))
            name = "<temp>";
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(FileSystem, CreateTemp_KeptTakesTheNameInOneStep_UnkeptLeavesNothing)
{
    Put("export.csv", "old");
    // Path("") names the test's folder itself, so temporary files land next to export.csv.
    const std::string folder = Path("");
    FileError error = FileError::None;
    auto temp = Files().CreateTemp(folder, error);
    ASSERT_TRUE(temp) << FileErrorText(error);
    ASSERT_TRUE(temp->WriteAll("new", 3));
    ASSERT_TRUE(temp->Seek(0));
    char back[3] = {};
    // The same handle reads back its own bytes after the seek to 0, so the temporary file is open
    // for both reading and writing.
    EXPECT_EQ(temp->Read(back, 3), 3) << "a temporary file reads back what was written";
    EXPECT_EQ(Get("export.csv"), "old") << "nothing shows at the name before Keep";
    // After Keep the handle is closed, so writing or keeping again through it fails.
    ASSERT_TRUE(temp->Keep(Path("export.csv"), error)) << FileErrorText(error);
    EXPECT_EQ(Get("export.csv"), "new");
    EXPECT_EQ(Files().Stat(Path("export.csv"), false).kind, PathKind::Regular);
    EXPECT_FALSE(temp->WriteAll("x", 1)) << "a kept file is closed";
    EXPECT_FALSE(temp->Keep(Path("other"), error));

    auto dropped = Files().CreateTemp(folder, error);
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(dropped->WriteAll("gone", 4));
    // A temporary file dropped without Keep, whether destroyed or closed, leaves nothing behind:
    // the listing below holds only export.csv, so on places that name their temporary files the
    // named file is removed too.
    dropped.reset();
    auto closed = Files().CreateTemp(folder, error);
    ASSERT_TRUE(closed);
    closed->Close();
    EXPECT_FALSE(closed->Keep(Path("closed"), error)) << "a temporary file closed unkept is gone";
    EXPECT_EQ(Listing(Files(), folder), std::vector<std::string>{"export.csv"});
}

TEST_P(FileSystem, CreateTemp_NamedOnlyWhereTheSystemHasNoUnnamedFiles)
{
    FileError error = FileError::None;
    auto temp = Files().CreateTemp(Path(""), error);
    ASSERT_TRUE(temp);
    // Only the plain Posix place is expected to make an unnamed file; every other kind shows one
    // "<temp>" entry while the handle is open.
    const bool unnamed = std::string(GetParam().name) == "Posix";
    EXPECT_EQ(Listing(Files(), Path("")), unnamed ? std::vector<std::string>{} : std::vector<std::string>{"<temp>"});
}

#ifndef _WIN32
// Links at the name and a folder in its place, as Replace handles them. (Windows makes symbolic links only with a
// privilege the tests do not have.)
TEST_P(FileSystem, KeepOverALink_ReplacesTheLinkItselfAndTakesTheTargetsMode)
{
    Put("theirs.csv", "theirs");
    // The memory file system takes links and modes through its own calls, so the test checks for
    // that type; the system places use symlink and chmod. In both cases the dangling link points
    // at a path that does not exist.
    if (auto* memory = dynamic_cast<MemoryFileSystem*>(&Files())) {
        memory->AddLink(Path("live.csv"), Path("theirs.csv"));
        memory->AddLink(Path("dangling.csv"), Path("nowhere/new.csv"));
        memory->SetMode(Path("theirs.csv"), 0640);
    } else {
        ASSERT_EQ(::symlink(Path("theirs.csv").c_str(), Path("live.csv").c_str()), 0);
        ASSERT_EQ(::symlink(Path("nowhere.csv").c_str(), Path("dangling.csv").c_str()), 0);
        ASSERT_EQ(::chmod(Path("theirs.csv").c_str(), 0640), 0);
    }
    // For a live link and a dangling one alike, Keep puts a regular file at the link's own name,
    // and the link's target is left alone, as theirs.csv still reads "theirs".
    for (const char* name : {"live.csv", "dangling.csv"}) {
        SCOPED_TRACE(name);
        FileError error = FileError::None;
        auto temp = Files().CreateTemp(Path(""), error);
        ASSERT_TRUE(temp);
        ASSERT_TRUE(temp->WriteAll("ours", 4));
        ASSERT_TRUE(temp->Keep(Path(name), error)) << FileErrorText(error);
        EXPECT_EQ(Files().Stat(Path(name), false).kind, PathKind::Regular);
        EXPECT_EQ(Get(name), "ours");
    }
    EXPECT_EQ(Get("theirs.csv"), "theirs");
    EXPECT_EQ(Listing(Files(), Path("")), (std::vector<std::string>{"dangling.csv", "live.csv", "theirs.csv"}));
    // The file kept over live.csv takes 0640, the mode of the file the link pointed at.
    if (auto* memory = dynamic_cast<MemoryFileSystem*>(&Files())) {
        EXPECT_EQ(memory->Mode(Path("live.csv")), 0640u);
    } else {
        struct stat st {};
        ASSERT_EQ(::stat(Path("live.csv").c_str(), &st), 0);
        // Masking with 07777 keeps the permission, set-id and sticky bits of st_mode and drops the
        // file-type bits.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
}
#endif

TEST_P(FileSystem, KeepRefused_LeavesTheOldThingAndNoTemporaryFile)
{
    ASSERT_TRUE(Files().MakeDir(Path("sub"), false));
    FileError error = FileError::None;
    auto temp = Files().CreateTemp(Path(""), error);
    ASSERT_TRUE(temp);
    ASSERT_TRUE(temp->WriteAll("x", 1));
    // Keep onto a folder is refused and the error is checked only as not None; the folder stays
    // and the temporary file is removed, so "sub" alone is listed.
    EXPECT_FALSE(temp->Keep(Path("sub"), error));
    EXPECT_NE(error, FileError::None);
    EXPECT_EQ(Files().Stat(Path("sub"), false).kind, PathKind::Directory);
    EXPECT_EQ(Listing(Files(), Path("")), std::vector<std::string>{"sub"});

    // CreateTemp in a folder that does not exist fails with NotFound.
    EXPECT_FALSE(Files().CreateTemp(Path("none"), error));
    EXPECT_EQ(error, FileError::NotFound);
}

TEST_P(FileSystem, Remove_TakesFilesNotFolders)
{
    Put("a.bin", "x");
    ASSERT_TRUE(Files().MakeDir(Path("sub"), false));
    // Remove succeeds once on a file, then returns false when the file is gone, and it never
    // removes a folder.
    EXPECT_TRUE(Files().Remove(Path("a.bin")));
    EXPECT_EQ(Files().Stat(Path("a.bin"), true).kind, PathKind::None);
    EXPECT_FALSE(Files().Remove(Path("a.bin")));
    EXPECT_FALSE(Files().Remove(Path("sub")));
}

TEST_P(FileSystem, NonAsciiName_IsKeptAsWritten)
{
    // UTF-8 in the program; Windows keeps names in UTF-16, so the name goes there and back.
    const std::string name = "Empf\xC3\xA4nger \xE2\x80\x94 \xE5\x8F\x97\xE4\xBF\xA1.wav";
    Put(name, "abc");
    EXPECT_EQ(Get(name), "abc");
    // Stat and ListDir must both find the name with exactly the bytes it was written with, so the
    // listing holds this one name.
    EXPECT_EQ(Files().Stat(Path(name), true).size, 3);
    std::vector<std::string> names;
    FileError error = FileError::None;
    ASSERT_TRUE(Files().ListDir(Path(""), names, error));
    EXPECT_EQ(names, std::vector<std::string>{name});
}

TEST_P(FileSystem, NameWithNul_IsRefusedEverywhere)
{
    // The path holds a NUL byte after "a"; as a C string it would end at "a", and the last check
    // shows that nothing was made under that shorter name.
    const std::string bad = Path("a") + std::string(1, '\0') + "b";
    FileError error = FileError::None;
    EXPECT_FALSE(Files().OpenRead(bad, FileLock::Unlocked, error));
    EXPECT_EQ(error, FileError::Invalid);
    EXPECT_FALSE(Files().OpenWrite(bad, FileLock::Unlocked, true, error));
    EXPECT_EQ(Files().Stat(bad, true).kind, PathKind::None);
    EXPECT_EQ(Files().Stat(Path("a"), true).kind, PathKind::None) << "nothing made under the cut name";
}

struct FolderModeCase {
    const char* name;
    uint32_t mode;
    bool childSeen; // whether Stat still sees what is in the folder
};

// A folder that may not be listed, or may be listed but not entered, is refused by ListDir with the reason; what is
// in a folder that may not be entered cannot be looked at, which Stat tells apart from nothing being there.
TEST_P(FileSystem, FolderWithoutPermission_ListingRefusedAndStatSaysWhy)
{
    // With mode 0 the folder can be neither read nor searched, with 0444 it can be read but not
    // searched, and with 0111 only searched; ListDir is refused with Denied in all three.
    const struct FolderModeCase cases[] = {
        {"NoPermission", 0, false},
        {"ListedButNotEntered", 0444, false},
        {"EnteredButNotListed", 0111, true},
    };
    EXPECT_TRUE(Files().MakeDir(Path("sub"), false));
    Put("sub/one", "1");
    for (const FolderModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetMode is false only where there are no permission bits; GTEST_SKIP leaves the whole
        // test there, not only this case.
        if (!m_place->SetMode("sub", c.mode))
            GTEST_SKIP() << "no permission bits here";
        // The check runs inside AsUser so the bits apply, and it returns one bool, so a failure
        // shows as this EXPECT_TRUE with SCOPED_TRACE naming the case.
        EXPECT_TRUE(m_place->AsUser([&] {
            std::vector<std::string> names;
            FileError error = FileError::None;
            const bool listed = Files().ListDir(Path("sub"), names, error);
            const PathInfo child = Files().Stat(Path("sub/one"), false);
            const PathInfo missing = Files().Stat(Path("sub/none"), false);
            // Seen means the child is found and a missing sibling gives NotFound; hidden means
            // both lookups give Denied and the child comes back as None.
            const bool seen = child.kind == PathKind::Regular && missing.error == FileError::NotFound;
            const bool hidden =
                child.kind == PathKind::None && child.error == FileError::Denied && missing.error == FileError::Denied;
            return !listed && error == FileError::Denied && names.empty() && (c.childSeen ? seen : hidden);
        }));
    }
    // Restores a mode that lets the folder be listed and entered again.
    EXPECT_TRUE(m_place->SetMode("sub", 0755));
}

// Runs every FileSystem test once for each entry in kKinds.
INSTANTIATE_TEST_SUITE_P(Seam, FileSystem, testing::ValuesIn(kKinds), CaseName());

} // namespace
