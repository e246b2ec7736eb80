// Archives of schema version 1 (written by the test support with that version's own SQL): refused by a search with
// a message, upgraded in place by the first index run after it says so, and left whole at version 1 by a run killed
// while it upgrades.
#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "archive/ArchiveFilter.h"
#include "tests/archive/ArchiveCheck.h"
#include "tests/archive/ArchiveFiles.h"
#include "tests/archive/Version1Archive.h"
#include "tests/support/TempDir.h"

using namespace archive_test;

namespace {

// One number read with SQLite's own connection; -1 when it could not be read.
int64_t SqlNumber(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    int64_t value = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

StoredLists Version1Lists()
{
    StoredLists lists;
    lists["/rx/a.wav"] = MakeList(1, 900);
    lists["/rx/b.wav"] = MakeList(1, 600, 20);
    lists["/rx/c.wav"] = LogList();
    return lists;
}

std::string MakeVersion1(const TempDir& dir, const StoredLists& lists)
{
    const std::string db = dir.File("old.db");
    std::vector<std::pair<std::string, LogList>> recordings(lists.begin(), lists.end());
    EXPECT_TRUE(MakeVersion1Archive(db, recordings));
    return db;
}

// Searches, counts and summaries of the upgraded archive at db against lists, for a few kinds of filter.
void CheckUpgraded(const std::string& db, const StoredLists& lists)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Search, error);
    ASSERT_TRUE(archive) << error;
    const std::function<void(CArchiveFilter&)> filters[] = {
        [](CArchiveFilter&) {},
        [](CArchiveFilter& f) { f.m_filter.m_freqFilter = "26.5"; },
        [](CArchiveFilter& f) {
            f.m_filter.m_infoFilter = "NFM";
            f.m_from = "2024/05/01 22";
            f.m_to = "2024/05/02";
        },
        [](CArchiveFilter& f) {
            f.m_filter.m_levelAll = false;
            f.m_filter.m_levelL = -80;
            f.m_filter.m_levelH = -60;
        },
    };
    for (std::size_t i = 0; i < std::size(filters); ++i) {
        CArchiveFilter filter;
        filters[i](filter);
        CheckSearch(*archive, filter, ExpectedOf(lists, filter), "filter " + std::to_string(i));
    }
    std::vector<CArchive::Recording> recordings;
    ASSERT_TRUE(archive->Recordings(recordings, error)) << error;
    ASSERT_EQ(recordings.size(), lists.size());
    for (const CArchive::Recording& recording : recordings)
        EXPECT_EQ(recording.m_items, static_cast<int64_t>(lists.at(recording.m_path).size())) << recording.m_path;
}

TEST(ArchiveUpgradeTest, SearchSaysToIndexOnceAndTheFirstIndexRunUpgradesInPlace)
{
    TempDir dir;
    StoredLists lists = Version1Lists();
    const std::string db = MakeVersion1(dir, lists);
    const std::string before = FileBytes(db);

    std::string error;
    EXPECT_FALSE(CArchive::Open(db, CArchive::Access::Search, error));
    EXPECT_NE(error.find("schema version 1"), std::string::npos) << error;
    EXPECT_NE(error.find("--index " + db), std::string::npos) << error;
    EXPECT_EQ(FileBytes(db), before);

    std::vector<std::string> notices;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error, IFileSystem::Native(), {},
                                                       [&](const std::string& notice) { notices.push_back(notice); });
    ASSERT_TRUE(archive) << error;
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rfind(db + ": upgrading", 0), 0u) << notices[0];
    EXPECT_EQ(SqlNumber(db, "PRAGMA user_version"), CArchive::kSchemaVersion);
    CheckUpgraded(db, lists);

    // The upgraded archive is written as any other, and a second index run says nothing of an upgrade.
    lists["/rx/a.wav"] = MakeList(7, 200);
    CArchive::Recording recording;
    recording.m_path = "/rx/a.wav";
    ASSERT_TRUE(archive->Store(recording, lists["/rx/a.wav"], error)) << error;
    archive.reset();
    notices.clear();
    archive = CArchive::Open(db, CArchive::Access::Index, error, IFileSystem::Native(), {},
                             [&](const std::string& notice) { notices.push_back(notice); });
    ASSERT_TRUE(archive) << error;
    EXPECT_TRUE(notices.empty());
    CheckUpgraded(db, lists);
}

#ifndef _WIN32
// Kills a child process in the middle of its run, so POSIX only: the Windows build has no fork.
struct CutUpgradeCase {
    const char* name;
    bool pagesWritten; // SQLite has written the upgrade's pages to its WAL file before the kill
};

const CutUpgradeCase kCutUpgradeCases[] = {
    {"BeforeAnyPageIsWritten", false},
    {"WithThePagesInTheWal", true},
};

class CutUpgradeTest : public ::testing::TestWithParam<CutUpgradeCase> {};

// A run killed inside the upgrade's transaction leaves version 1 whole; the next run upgrades it.
TEST_P(CutUpgradeTest, LeavesVersion1WholeAndTheNextRunUpgrades)
{
    TempDir dir;
    const StoredLists lists = Version1Lists();
    const std::string db = MakeVersion1(dir, lists);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::string error;
        CArchive::Open(db, CArchive::Access::Index, error, IFileSystem::Native(), {}, {}, [&](sqlite3* handle) {
            if (GetParam().pagesWritten && sqlite3_db_cacheflush(handle) != SQLITE_OK)
                ::_exit(3);
            ::raise(SIGKILL);
        });
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    EXPECT_EQ(SqlNumber(db, "PRAGMA user_version"), 1);
    EXPECT_EQ(SqlNumber(db, "SELECT count(*) FROM item"), 1500);
    EXPECT_EQ(SqlNumber(db, "SELECT count(*) FROM sqlite_master WHERE name = 'channel'"), 0);
    std::string error;
    EXPECT_FALSE(CArchive::Open(db, CArchive::Access::Search, error));
    EXPECT_NE(error.find("schema version 1"), std::string::npos) << error;

    ASSERT_TRUE(CArchive::Open(db, CArchive::Access::Index, error)) << error;
    CheckUpgraded(db, lists);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutUpgradeTest, ::testing::ValuesIn(kCutUpgradeCases),
                         [](const ::testing::TestParamInfo<CutUpgradeCase>& info) {
                             return std::string(info.param.name);
                         });
#endif

} // namespace
