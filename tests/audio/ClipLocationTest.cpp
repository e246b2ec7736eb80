// Where the playback clip goes: beside the program while its folder is writable, in the user's cache folder when the
// program is installed where its user may not write.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "audio/ClipLocation.h"
#include "tests/load/LoadFixtures.h"
#include "tests/support/AsOrdinaryUser.h"

namespace {

// A folder the ordinary user may enter but not write to, and one the user owns, both under dir.
struct Folders {
    std::string readOnly;
    std::string home;
};

Folders MakeFolders(const TempDir& dir)
{
    Folders f{dir.File("bin"), dir.File("home")};
    std::filesystem::create_directory(f.readOnly);
    std::filesystem::create_directory(f.home);
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(f.readOnly.c_str(), 0555);
    ::chmod(f.home.c_str(), 0777);
    return f;
}

TEST(ClipLocation, WritableProgramFolder_KeepsTheClipBesideTheProgram)
{
    TempDir dir;
    EXPECT_EQ(ClipDirectory(dir.Path() + "/"), dir.Path() + "/");
}

TEST(ClipLocation, MissingProgramFolder_IsKeptSoThePlaySaysWhatFailed)
{
    TempDir dir;
    EXPECT_EQ(ClipDirectory(dir.File("gone/")), dir.File("gone/"));
}

TEST(ClipLocation, ReadOnlyProgramFolder_UsesXdgCacheHome)
{
    TempDir dir;
    const Folders f = MakeFolders(dir);
    EXPECT_TRUE(AsOrdinaryUser([&] {
        ::setenv("XDG_CACHE_HOME", f.home.c_str(), 1);
        const std::string got = ClipDirectory(f.readOnly + "/");
        return got == f.home + "/kolvane/" && std::filesystem::is_directory(f.home + "/kolvane");
    }));
}

TEST(ClipLocation, ReadOnlyProgramFolderWithoutXdg_UsesDotCacheInHome)
{
    TempDir dir;
    const Folders f = MakeFolders(dir);
    EXPECT_TRUE(AsOrdinaryUser([&] {
        ::setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
        ::setenv("HOME", f.home.c_str(), 1);
        return ClipDirectory(f.readOnly + "/") == f.home + "/.cache/kolvane/";
    }));
}

TEST(ClipLocation, NowhereToGo_KeepsTheProgramFolderSoPlayReportsTheFailure)
{
    TempDir dir;
    const Folders f = MakeFolders(dir);
    EXPECT_TRUE(AsOrdinaryUser([&] {
        ::unsetenv("XDG_CACHE_HOME");
        ::setenv("HOME", f.readOnly.c_str(), 1);
        return ClipDirectory(f.readOnly + "/") == f.readOnly + "/";
    }));
}

} // namespace
