/*
 * Tests making, storing and finding the access key. Freshly made keys must be 32 lower-case hex
 * digits and differ each time. LoadOrMakeAccessKey is run on the real file system to check the
 * modes of the key and its folder, and on a MemoryFileSystem to check that damaged keys and a full
 * disk are refused with nothing changed. AccessKeyPath puts the key beside the archive when
 * possible and otherwise in the config folder.
 */
#include "web/AccessKey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fileio/MemoryFileSystem.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

// The permission bits of a path. 0xFFFF when stat fails, a value no permission mask equals, so a
// missing file fails the mode checks instead of passing them.
uint32_t ModeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0xFFFF;
}

TEST(AccessKey, Made_32HexDigits_NewEachTime)
{
    std::string first;
    std::string second;
    ASSERT_TRUE(MakeAccessKey(first));
    ASSERT_TRUE(MakeAccessKey(second));
    EXPECT_TRUE(IsAccessKey(first)) << first;
    // Only lower-case hex digits; the length is left to IsAccessKey.
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_NE(first, second);
}

// The key is made once, kept readable by this user alone, and read back on every later start.
TEST(AccessKey, FirstStartMakesOwnerOnlyFile_LaterStartsReadItBack)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    // A loose umask must not make the key readable by others.
    const mode_t old = ::umask(022);
    const std::string path = dir.File("receiver.kolvane.key");
    std::string key;
    bool made = false;
    std::string message;
    ASSERT_TRUE(LoadOrMakeAccessKey(IFileSystem::Native(), path, key, made, message)) << message;
    ::umask(old);
    EXPECT_TRUE(made);
    EXPECT_TRUE(IsAccessKey(key));
    EXPECT_EQ(ModeOf(path), 0600u);
    // The file holds the key and a single newline.
    EXPECT_EQ(ReadWholeFile(path), key + "\n");

    std::string again;
    ASSERT_TRUE(LoadOrMakeAccessKey(IFileSystem::Native(), path, again, made, message)) << message;
    EXPECT_FALSE(made);
    EXPECT_EQ(again, key);
}

TEST(AccessKey, MissingConfigFolder_MadeOwnerOnly)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    // Two folders are missing on the way to the key; the last of them must be made 0700.
    const std::string path = dir.File("config/Kolvane/receiver.kolvane.key");
    std::string key;
    bool made = false;
    std::string message;
    ASSERT_TRUE(LoadOrMakeAccessKey(IFileSystem::Native(), path, key, made, message)) << message;
    EXPECT_EQ(ModeOf(dir.File("config/Kolvane")), 0700u);
    EXPECT_EQ(ModeOf(path), 0600u);
}

// A file that holds no key is named and left as it is; so is a key that cannot be written.
TEST(AccessKey, DamagedOrUnwritable_RefusedWithMessage_NothingChanged)
{
    struct Case {
        const char* name;
        const char* contents; // null: no file, and the disk is full
        bool shortRead;
    };
    // Damaged contents: a 'g' among the digits, 16 digits, 33 digits, and an empty file. The last
    // case has no file and no space, so a key has to be made and its write fails.
    const Case cases[] = {
        {"NotHex", "0123456789abcdef0123456789abcdeg\n", false},
        {"TooShort", "0123456789abcdef\n", false},
        {"TooLong", "0123456789abcdef0123456789abcdef0\n", false},
        {"Empty", "", false},
        {"DiskFull", nullptr, false},
    };
    for (const Case& c : cases) {
        MemoryFileSystem files;
        files.AddDir("/archives");
        if (c.contents != nullptr)
            files.AddFile("/archives/a.kolvane.key", c.contents);
        else
            files.SetSpaceLeft(0);
        // Preset values show that a refusal leaves both the key and the made flag untouched.
        std::string key = "unchanged";
        bool made = true;
        std::string message;
        EXPECT_FALSE(LoadOrMakeAccessKey(files, "/archives/a.kolvane.key", key, made, message)) << c.name;
        EXPECT_EQ(key, "unchanged") << c.name;
        EXPECT_FALSE(made) << c.name;
        // The message names the key's path.
        EXPECT_NE(message.find("/archives/a.kolvane.key"), std::string::npos) << c.name << ": " << message;
        std::vector<std::string> names;
        FileError error = FileError::None;
        ASSERT_TRUE(files.ListDir("/archives", names, error));
        // A damaged key is left in place; a failed write leaves no partial file behind.
        if (c.contents != nullptr) {
            EXPECT_EQ(names, std::vector<std::string>{"a.kolvane.key"}) << c.name;
        } else {
            EXPECT_TRUE(names.empty()) << c.name << ": nothing half written is left";
        }
    }
}

TEST(AccessKey, Path_BesideArchive_ElseConfigFolder)
{
    // /shared and /kept are 0555, so no key can be written beside an archive there. /kept already
    // holds c.kolvane.key, whose empty contents do not matter for choosing the path.
    MemoryFileSystem files;
    files.AddDir("/home");
    files.AddDir("/shared");
    files.AddDir("/kept");
    files.AddFile("/kept/c.kolvane.key", "");
    files.SetMode("/shared", 0555);
    files.SetMode("/kept", 0555);
    EXPECT_EQ(AccessKeyPath(files, "/home/a.kolvane", "/config"), "/home/a.kolvane.key");
    EXPECT_EQ(AccessKeyPath(files, "/shared/b.kolvane", "/config"), "/config/b.kolvane.key");
    EXPECT_EQ(AccessKeyPath(files, "/kept/c.kolvane", "/config"), "/kept/c.kolvane.key") << "a key kept beside stays";
    // With no writable folder beside the archive and no config folder, no path is given.
    EXPECT_EQ(AccessKeyPath(files, "/shared/b.kolvane", ""), "");
}

} // namespace
