#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/archive/ArchiveFixtures.h"
#include "fileio/ForwardingFileSystem.h"
#include "loglist/ActivitySummary.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/Gate.h"
#include "tests/support/TempDir.h"

using namespace archive_test;

namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The number of items a search of the archive at path finds.
std::size_t SearchAllOf(const std::string& path)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(path, CArchive::Access::Search, error);
    EXPECT_TRUE(archive) << error;
    return archive ? Search(*archive, CArchiveFilter()).size() : 0;
}

bool RunSql(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    bool ok =
        sqlite3_open(path.c_str(), &db) == SQLITE_OK && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Four demo recordings and a copy of the first in a folder of its own (the same Start texts under another path,
// so rows tie on Start and the path decides), indexed once for every search case.
class ArchiveSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        ASSERT_TRUE(s_dir->Ok());
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            s_paths.push_back(s_dir->File("rec" + std::to_string(seed) + ".wav"));
            ASSERT_TRUE(MakeRecording(s_paths.back(), seed, 16));
        }
        std::filesystem::create_directory(s_dir->File("copies"));
        s_paths.push_back(s_dir->File("copies/rec1.wav"));
        std::filesystem::copy_file(s_paths[0], s_paths.back());
        for (const std::string& path : s_paths) {
            Console quiet;
            s_lists.push_back(LoadQuietly(path, quiet, CLogLoader::Probe::MustExist).m_allLogs);
            ASSERT_FALSE(s_lists.back().empty());
        }

        std::string error;
        std::unique_ptr<CArchive> archive = CArchive::Open(s_dir->File("a.db"), CArchive::Access::Index, error);
        ASSERT_TRUE(archive) << error;
        RecordingWatcher watcher;
        CArchiveIndexer indexer(*archive, watcher);
        ASSERT_TRUE(indexer.Index({s_dir->Path()}));
        ASSERT_EQ(indexer.GetCounts().m_added, s_paths.size());
    }
    static void TearDownTestSuite()
    {
        s_paths.clear();
        s_lists.clear();
        s_dir.reset();
    }

    static std::unique_ptr<TempDir> s_dir;
    static std::vector<std::string> s_paths;
    static std::vector<LogList> s_lists;
};

std::unique_ptr<TempDir> ArchiveSearchTest::s_dir;
std::vector<std::string> ArchiveSearchTest::s_paths;
std::vector<LogList> ArchiveSearchTest::s_lists;

struct SearchCase {
    const char* name;
    // Sets the filter, from the recordings' lists so the texts and times it uses occur in them.
    std::function<void(CArchiveFilter&, const std::vector<LogList>&)> set;
    bool finds = true;
};

void OnlyModes(CArchiveFilter& filter, std::initializer_list<int> flags)
{
    for (int& flag : filter.m_filter.m_modeFlag)
        flag = 0;
    for (const int k : flags)
        filter.m_filter.m_modeFlag[k] = 1;
}

const SearchCase kSearchCases[] = {
    {"Everything", [](CArchiveFilter&, const std::vector<LogList>&) {}},
    {"Modes",
     [](CArchiveFilter& f, const std::vector<LogList>&) {
         OnlyModes(f, {0, 1, 7});
     }},
    {"NoModes", [](CArchiveFilter& f, const std::vector<LogList>&) { OnlyModes(f, {}); }, false},
    {"LevelRange",
     [](CArchiveFilter& f, const std::vector<LogList>&) {
         f.m_filter.m_levelAll = false;
         f.m_filter.m_levelL = -80;
         f.m_filter.m_levelH = -40;
     }},
    {"FrequencyText",
     [](CArchiveFilter& f, const std::vector<LogList>& lists) {
         f.m_filter.m_freqFilter = lists[1][0][LogFrequency].substr(0, 5);
     }},
    {"InformationText",
     [](CArchiveFilter& f, const std::vector<LogList>& lists) {
         for (const LogItem& item : lists[2]) {
             if (item[LogInformation].size() >= 3) {
                 f.m_filter.m_infoFilter = item[LogInformation].substr(0, 3);
                 return;
             }
         }
     }},
    {"Month",
     [](CArchiveFilter& f, const std::vector<LogList>& lists) {
         f.m_from = lists[2][0][LogStart].substr(0, 7);
         f.m_to = f.m_from;
     }},
    {"ExactSecondsBothIncluded",
     [](CArchiveFilter& f, const std::vector<LogList>& lists) {
         f.m_from = lists[0][1][LogStart];
         f.m_to = lists[0][lists[0].size() - 2][LogStart];
     }},
    {"FromOnly", [](CArchiveFilter& f, const std::vector<LogList>&) { f.m_from = "2025"; }},
    {"ToOnlyHour",
     [](CArchiveFilter& f, const std::vector<LogList>& lists) { f.m_to = lists[3][3][LogStart].substr(0, 13); }},
    {"Combined",
     [](CArchiveFilter& f, const std::vector<LogList>& lists) {
         OnlyModes(f, {0, 1, 2, 3, 4, 5});
         f.m_filter.m_freqFilter = ".";
         f.m_from = lists[0][0][LogStart].substr(0, 4);
         f.m_to = f.m_from;
     }},
    {"ToBeforeFrom",
     [](CArchiveFilter& f, const std::vector<LogList>&) {
         f.m_from = "2025";
         f.m_to = "2024";
     },
     false},
};

class ArchiveSearchCaseTest : public ArchiveSearchTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(ArchiveSearchCaseTest, FindsWhatLoadingAndFilteringTheRecordingsShows)
{
    CArchiveFilter filter;
    GetParam().set(filter, s_lists);
    const std::vector<ArchiveRow> expected = Expected(s_paths, filter);
    EXPECT_EQ(!expected.empty(), GetParam().finds);

    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(s_dir->File("a.db"), CArchive::Access::Search, error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(Lines(Search(*archive, filter)), Lines(expected));
    int64_t count = -1;
    ASSERT_TRUE(CArchiveQuery::Count(*archive, filter, count, error)) << error;
    EXPECT_EQ(count, static_cast<int64_t>(expected.size()));
    // The summary of the search: what adding up its rows gives.
    LogList items;
    for (const ArchiveRow& row : expected)
        items.push_back(row.m_item);
    CActivitySummary fromRows;
    fromRows.Add(items);
    CActivitySummary summary;
    ASSERT_TRUE(CArchiveQuery::Summary(*archive, filter, summary, error)) << error;
    EXPECT_EQ(CActivitySummary::CsvText(summary.Rows()), CActivitySummary::CsvText(fromRows.Rows()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveSearchCaseTest, ::testing::ValuesIn(kSearchCases),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(ArchiveSearchTest, PagesOfAnySizeGiveTheSameRows)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(s_dir->File("a.db"), CArchive::Access::Search, error);
    ASSERT_TRUE(archive) << error;
    const CArchiveFilter everything;
    const std::vector<std::string> whole = Lines(Search(*archive, everything));
    ASSERT_GT(whole.size(), 7u);
    EXPECT_EQ(Lines(Search(*archive, everything, 1)), whole);
    EXPECT_EQ(Lines(Search(*archive, everything, 7)), whole);

    CArchiveQuery query(*archive, everything);
    std::vector<ArchiveRow> rows;
    EXPECT_EQ(query.Fetch(3, rows), 3u);
    EXPECT_FALSE(query.AtEnd());
}

// The archive window counts on a thread of its own and interrupts a count that a newer search made useless. The
// count is held inside SQLite (its progress hook waits at a gate) until another thread has interrupted it, so the
// interrupt lands while the count runs, every time.
TEST_F(ArchiveSearchTest, Interrupt_FromAnotherThreadWhileCounting_CountFailsAndTheConnectionCountsAgain)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(s_dir->File("a.db"), CArchive::Access::Search, error);
    ASSERT_TRUE(archive) << error;
    const CArchiveFilter everything;
    const auto all = static_cast<int64_t>(Search(*archive, everything).size());

    struct Hold {
        Gate counting;
        Gate interrupted;
        bool held = false;
    } hold;
    sqlite3_progress_handler(
        archive->Handle(), 1,
        [](void* data) {
            auto& h = *static_cast<Hold*>(data);
            if (!h.held) {
                h.held = true;
                h.counting.Open();
                h.interrupted.Wait();
            }
            return 0;
        },
        &hold);
    std::thread interrupter([&] {
        if (hold.counting.Wait())
            archive->Interrupt();
        hold.interrupted.Open();
    });
    int64_t count = -1;
    const bool counted = CArchiveQuery::Count(*archive, everything, count, error);
    interrupter.join();
    sqlite3_progress_handler(archive->Handle(), 0, nullptr, nullptr);
    EXPECT_TRUE(hold.held);
    EXPECT_FALSE(counted);
    EXPECT_EQ(error, s_dir->File("a.db") + ": interrupted");
    EXPECT_EQ(count, -1);

    // Neither the interrupted count nor an interrupt while nothing runs touches what comes next.
    archive->Interrupt();
    error.clear();
    ASSERT_TRUE(CArchiveQuery::Count(*archive, everything, count, error)) << error;
    EXPECT_EQ(count, all);
    int64_t items = 0;
    ASSERT_TRUE(archive->ItemCount(items, error)) << error;
    EXPECT_EQ(items, all);
}

// The archive window's watch: another connection (an index run, kolvane-cli) commits; the version a watching
// connection reads changes, and stays the same while nothing happens. A connection whose cursor is still open keeps
// its snapshot, version and rows alike, until the cursor ends; its next search then sees the present.
TEST(ArchiveDataVersionTest, AnotherConnectionsCommitChangesItAndAFreshSearchSeesTheNewRows)
{
    TempDir dir;
    const std::string path = dir.File("a.kolvane");
    std::string error;
    std::unique_ptr<CArchive> writer = CArchive::Open(path, CArchive::Access::Index, error);
    ASSERT_TRUE(writer) << error;
    LogList items(5);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i][LogStart] = "2024/05/01 12:00:0" + std::to_string(i);
        items[i][LogMode] = "ANALOG";
    }
    CArchive::Recording moved;
    moved.m_path = "/recordings/moved.wav";
    ASSERT_TRUE(writer->Store(moved, items, error)) << error;
    ASSERT_TRUE(writer->SetMissing(moved.m_id, true, error)) << error;

    std::unique_ptr<CArchive> watch = CArchive::Open(path, CArchive::Access::Search, error);
    std::unique_ptr<CArchive> search = CArchive::Open(path, CArchive::Access::Search, error);
    ASSERT_TRUE(watch && search) << error;
    int64_t before = -1;
    int64_t again = -1;
    ASSERT_TRUE(watch->DataVersion(before, error)) << error;
    ASSERT_TRUE(watch->DataVersion(again, error)) << error;
    EXPECT_EQ(again, before);
    int64_t searchBefore = -1;
    ASSERT_TRUE(search->DataVersion(searchBefore, error)) << error;
    auto cursor = std::make_unique<CArchiveQuery>(*search, CArchiveFilter());
    std::vector<ArchiveRow> page;
    ASSERT_EQ(cursor->Fetch(2, page), 2u);
    EXPECT_TRUE(page[0].m_missing);

    // The recording is back, as an index run finds it, and another one is added.
    ASSERT_TRUE(writer->SetMissing(moved.m_id, false, error)) << error;
    CArchive::Recording added;
    added.m_path = "/recordings/added.wav";
    ASSERT_TRUE(writer->Store(added, items, error)) << error;

    int64_t after = -1;
    ASSERT_TRUE(watch->DataVersion(after, error)) << error;
    EXPECT_NE(after, before);
    ASSERT_TRUE(watch->DataVersion(again, error)) << error;
    EXPECT_EQ(again, after);
    int64_t searchHeld = -1;
    ASSERT_TRUE(search->DataVersion(searchHeld, error)) << error;
    EXPECT_EQ(searchHeld, searchBefore);
    ASSERT_EQ(cursor->Fetch(10, page), 3u);
    EXPECT_TRUE(page.back().m_missing);

    cursor.reset();
    int64_t searchAfter = -1;
    ASSERT_TRUE(search->DataVersion(searchAfter, error)) << error;
    EXPECT_NE(searchAfter, searchBefore);
    const std::vector<ArchiveRow> present = Search(*search, CArchiveFilter());
    ASSERT_EQ(present.size(), 2 * items.size());
    for (const ArchiveRow& row : present)
        EXPECT_FALSE(row.m_missing) << row.m_recording;
}

// Items stored through the archive's own insert code come back byte for byte, and the text filters are literal
// byte strings: SQL's pattern characters mean nothing, upper and lower case differ.
TEST(ArchiveStoreTest, TextsComeBackByteForByteAndFiltersAreLiteral)
{
    TempDir dir;
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(dir.File("a.db"), CArchive::Access::Index, error);
    ASSERT_TRUE(archive) << error;

    const std::vector<std::string> infos = {"50%_off", "50x", "a,b\"c\r\nd", std::string("\xFF\xFE", 2), "", "Nac"};
    LogList items;
    for (std::size_t i = 0; i < infos.size(); ++i) {
        LogItem item;
        item[LogStart] = "2024/05/01 12:00:0" + std::to_string(i);
        item[LogEnd] = "2024/05/01 12:00:09";
        item[LogFrequency] = i % 2 == 0 ? " 145.000000" : "  26.500000";
        item[LogLevel] = "-056";
        item[LogMode] = i == 5 ? "NOSUCHMODE" : "ANALOG";
        item[LogInformation] = infos[i];
        item[LogAudioStart] = "01:02:05:50";
        item[LogAudioLength] = "  5.250";
        item.SetAudioDays(i == 1 ? 2 : 0);
        items.push_back(item);
    }
    CArchive::Recording recording;
    recording.m_path = "/recordings/made.wav";
    ASSERT_TRUE(archive->Store(recording, items, error)) << error;

    CArchiveFilter filter;
    const std::vector<ArchiveRow> all = Search(*archive, filter);
    ASSERT_EQ(all.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(all[i].m_item, items[i]) << i;
        EXPECT_EQ(all[i].m_row, static_cast<int64_t>(i + 1));
        EXPECT_EQ(all[i].m_recording, "/recordings/made.wav");
    }

    const struct {
        std::string info;
        std::vector<int64_t> rows;
    } literal[] = {{"%", {1}},       {"_", {1}},  {"50", {1, 2}}, {std::string("\xFF"), {4}},
                   {"\"c\r\n", {3}}, {"nac", {}}, {"Nac", {6}}};
    for (const auto& c : literal) {
        filter.m_filter.m_infoFilter = c.info;
        std::vector<int64_t> rows;
        for (const ArchiveRow& row : Search(*archive, filter))
            rows.push_back(row.m_row);
        EXPECT_EQ(rows, c.rows) << c.info;
    }
    filter.m_filter.m_infoFilter.clear();
    filter.m_filter.m_freqFilter = "145.0 ";
    EXPECT_TRUE(Search(*archive, filter).empty());
    filter.m_filter.m_freqFilter = " 26";
    EXPECT_EQ(Search(*archive, filter).size(), 3u);

    // An item whose Mode names no mode follows the first mode flag.
    filter.m_filter.m_freqFilter.clear();
    for (int& flag : filter.m_filter.m_modeFlag)
        flag = 0;
    filter.m_filter.m_modeFlag[7] = 1;
    EXPECT_TRUE(Search(*archive, filter).empty());
    filter.m_filter.m_modeFlag[0] = 1;
    EXPECT_EQ(Search(*archive, filter).size(), items.size());
}

TEST(ArchiveOpenTest, SearchNeverCreatesAndIndexMakesANewArchive)
{
    TempDir dir;
    std::string error;
    EXPECT_FALSE(CArchive::Open(dir.File("none.db"), CArchive::Access::Search, error));
    EXPECT_NE(error.find("no such archive"), std::string::npos) << error;
    EXPECT_TRUE(FolderNames(dir.Path()).empty());

    std::ofstream(dir.File("empty.db")).close();
    EXPECT_FALSE(CArchive::Open(dir.File("empty.db"), CArchive::Access::Search, error));
    EXPECT_EQ(FileBytes(dir.File("empty.db")), "");

    ASSERT_TRUE(CArchive::Open(dir.File("new.db"), CArchive::Access::Index, error)) << error;
    ASSERT_TRUE(CArchive::Open(dir.File("empty.db"), CArchive::Access::Index, error)) << error;
    for (const char* name : {"new.db", "empty.db"}) {
        std::unique_ptr<CArchive> archive = CArchive::Open(dir.File(name), CArchive::Access::Search, error);
        ASSERT_TRUE(archive) << error;
        EXPECT_TRUE(Search(*archive, CArchiveFilter()).empty());
    }
    // Nothing but the databases and SQLite's own WAL and shared-memory files beside them.
    for (const std::string& name : FolderNames(dir.Path())) {
        const std::string base = name.substr(0, name.find('.'));
        EXPECT_TRUE(name == base + ".db" || name == base + ".db-wal" || name == base + ".db-shm") << name;
    }
}

struct HostileCase {
    const char* name;
    // Writes the file at path.
    std::function<void(const std::string& path)> make;
    const char* says;
};

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// An archive with enough items to fill several pages.
void MakeArchive(const std::string& path)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(path, CArchive::Access::Index, error);
    ASSERT_TRUE(archive) << error;
    LogList items(400);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i][LogStart] = "2024/05/01 12:00:00";
        items[i][LogInformation] = "item " + std::to_string(i);
    }
    CArchive::Recording recording;
    recording.m_path = "/r.wav";
    ASSERT_TRUE(archive->Store(recording, items, error)) << error;
}

const HostileCase kHostileCases[] = {
    {"Text", [](const std::string& p) { WriteBytes(p, "Start,End\r\n2024/05/01 12:00:00,x\r\n"); },
     "not an SQLite database"},
    {"ShortSqliteMagic", [](const std::string& p) { WriteBytes(p, std::string("SQLite format 3\0abc", 19)); },
     "not an SQLite database"},
    {"SqliteMagicBadPageSize",
     [](const std::string& p) {
         std::string bytes(4096, '\0');
         bytes.replace(0, 16, std::string("SQLite format 3\0", 16));
         bytes[16] = 3;
         WriteBytes(p, bytes);
     },
     "not an SQLite database"},
    {"OtherProgramsDatabase", [](const std::string& p) { RunSql(p, "CREATE TABLE t(x); INSERT INTO t VALUES(1);"); },
     "another program's SQLite database"},
    {"NewerSchemaVersion",
     [](const std::string& p) {
         MakeArchive(p);
         RunSql(p, "PRAGMA user_version = 3;");
     },
     "schema version 3"},
    {"Truncated",
     [](const std::string& p) {
         MakeArchive(p);
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
     },
     "damaged"},
    {"CutInsideAPage",
     [](const std::string& p) {
         MakeArchive(p);
         std::filesystem::resize_file(p, std::filesystem::file_size(p) - 100);
     },
     "damaged"},
};

class HostileArchiveTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileArchiveTest, IsRefusedWithAClearMessageAndLeftAsItWas)
{
    TempDir dir;
    const std::string path = dir.File("hostile.db");
    GetParam().make(path);
    const std::string before = FileBytes(path);
    ASSERT_FALSE(before.empty());
    for (const CArchive::Access access : {CArchive::Access::Index, CArchive::Access::Search}) {
        std::string error;
        EXPECT_FALSE(CArchive::Open(path, access, error));
        EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"hostile.db"});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileArchiveTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

// Every file in folder that holds bytes, by name, with a hash of its bytes. (SQLite leaves an empty WAL file beside
// a database it could open read-only only because the folder may be written; that holds nothing.)
std::vector<std::pair<std::string, std::size_t>> FolderContents(const std::string& folder)
{
    std::vector<std::pair<std::string, std::size_t>> contents;
    for (const std::string& name : FolderNames(folder)) {
        const std::string bytes = FileBytes(folder + "/" + name);
        if (!bytes.empty())
            contents.emplace_back(name, std::hash<std::string>()(bytes));
    }
    return contents;
}

struct CutCreationCase {
    const char* name;
    bool pagesWritten; // SQLite has written the new pages to the file (its journal then hot) before the kill
};

const CutCreationCase kCutCreationCases[] = {
    {"BeforeAnyPageIsWritten", false},
    {"WithPagesWrittenAndAHotJournal", true},
};

class CutCreationTest : public ::testing::TestWithParam<CutCreationCase> {};

// A run killed while it makes a new archive leaves a file that the next run completes, never refuses.
TEST_P(CutCreationTest, TheNextRunCompletesTheArchive)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::string error;
        CArchive::Open(db, CArchive::Access::Index, error, IFileSystem::Native(), [&](sqlite3* handle) {
            if (GetParam().pagesWritten && sqlite3_db_cacheflush(handle) != SQLITE_OK)
                ::_exit(3);
            ::raise(SIGKILL);
        });
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    if (GetParam().pagesWritten) {
        ASSERT_GT(std::filesystem::file_size(db), 0u);
        ASSERT_TRUE(std::filesystem::exists(db + "-journal"));
    }

    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
    ASSERT_TRUE(archive) << error;
    LogList items(3);
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i][LogStart] = "2024/05/01 12:00:0" + std::to_string(i);
    CArchive::Recording recording;
    recording.m_path = "/r.wav";
    ASSERT_TRUE(archive->Store(recording, items, error)) << error;
    archive.reset();
    archive = CArchive::Open(db, CArchive::Access::Search, error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(Search(*archive, CArchiveFilter()).size(), items.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, CutCreationTest, ::testing::ValuesIn(kCutCreationCases),
                         [](const ::testing::TestParamInfo<CutCreationCase>& info) {
                             return std::string(info.param.name);
                         });

// Runs meanwhile once, right after the first look at path, and hands back what that look saw: another run makes
// the archive between this run's look and its own creation.
class LateFileSystem : public CForwardingFileSystem {
public:
    LateFileSystem(std::string path, std::function<void()> meanwhile)
        : CForwardingFileSystem(IFileSystem::Native()), m_path(std::move(path)), m_meanwhile(std::move(meanwhile))
    {
    }
    PathInfo Stat(const std::string& path, bool followLinks) override
    {
        const PathInfo info = CForwardingFileSystem::Stat(path, followLinks);
        if (path == m_path && m_meanwhile) {
            const std::function<void()> meanwhile = std::move(m_meanwhile);
            m_meanwhile = nullptr;
            meanwhile();
        }
        return info;
    }

private:
    std::string m_path;
    std::function<void()> m_meanwhile;
};

CArchive::Recording StoreOne(CArchive& archive, const std::string& path, const std::string& start)
{
    LogList items(1);
    items[0][LogStart] = start;
    CArchive::Recording recording;
    recording.m_path = path;
    std::string error;
    EXPECT_TRUE(archive.Store(recording, items, error)) << error;
    return recording;
}

// Two runs making one archive: the one that comes second opens what the first made, and both store.
TEST(ArchiveOpenTest, TwoRunsCreatingOneArchiveBothComplete)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    std::unique_ptr<CArchive> first;
    std::string firstError;
    LateFileSystem files(db, [&] {
        first = CArchive::Open(db, CArchive::Access::Index, firstError);
        if (first)
            StoreOne(*first, "/first.wav", "2024/05/01 12:00:00");
    });
    std::string error;
    std::unique_ptr<CArchive> second = CArchive::Open(db, CArchive::Access::Index, error, files);
    ASSERT_TRUE(first) << firstError;
    ASSERT_TRUE(second) << error;
    StoreOne(*second, "/second.wav", "2024/05/01 12:00:01");
    first.reset();
    second.reset();
    EXPECT_EQ(SearchAllOf(db), 2u);
}

// The same with two programs started together, each making the archive and indexing a folder of its own.
TEST(ArchiveOpenTest, TwoProcessesCreatingOneArchiveBothIndexTheirFolders)
{
    TempDir dir;
    const std::string db = dir.File("archive.db");
    std::vector<std::string> paths;
    for (int i = 0; i < 2; ++i) {
        std::filesystem::create_directories(dir.File("rx" + std::to_string(i)));
        paths.push_back(dir.File("rx" + std::to_string(i) + "/r.wav"));
        ASSERT_TRUE(MakeRecording(paths.back(), 80 + i));
    }
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(start[1]);
            char go = 0;
            // Both wait here until the pipe is closed, then race to create.
            if (::read(start[0], &go, 1) != 0)
                ::_exit(5);
            std::string error;
            std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
            if (!archive) {
                std::fprintf(stderr, "%s\n", error.c_str());
                ::_exit(3);
            }
            RecordingWatcher watcher;
            CArchiveIndexer indexer(*archive, watcher, IFileSystem::Native(), 1);
            ::_exit(indexer.Index({dir.File("rx" + std::to_string(i))}) ? 0 : 4);
        }
        children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Search, error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(Lines(Search(*archive, CArchiveFilter())), Lines(Expected(paths, CArchiveFilter())));
}

struct ReadOnlyCase {
    const char* name;
    mode_t folderMode;
    mode_t fileMode;
};

const ReadOnlyCase kReadOnlyCases[] = {
    {"FolderNotWritable", 0555, 0644},
    {"FolderAndFileNotWritable", 0555, 0444},
    {"FileNotWritable", 0777, 0444},
};

class ReadOnlyArchiveTest : public ::testing::TestWithParam<ReadOnlyCase> {};

// An archive this user may not write is searched as it is, and nothing beside it is made or changed. Run as an
// ordinary user, since root writes anywhere.
TEST_P(ReadOnlyArchiveTest, IsSearchedAndLeftAsItWas)
{
    TempDir dir;
    const std::string folder = dir.File("archives");
    std::filesystem::create_directories(folder);
    const std::string db = folder + "/archive.db";
    MakeArchive(db);
    ASSERT_EQ(FolderNames(folder), std::vector<std::string>{"archive.db"});
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(db.c_str(), GetParam().fileMode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), GetParam().folderMode), 0);
    const auto before = FolderContents(folder);

    EXPECT_TRUE(AsOrdinaryUser([&] {
        std::string error;
        std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Search, error);
        if (!archive) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        CArchiveFilter filter;
        filter.m_filter.m_infoFilter = "item 399";
        const std::vector<ArchiveRow> rows = Search(*archive, filter);
        int64_t count = 0;
        const bool counted = CArchiveQuery::Count(*archive, CArchiveFilter(), count, error);
        if (!counted)
            std::fprintf(stderr, "%s\n", error.c_str());
        return rows.size() == 1 && rows[0].m_item[LogInformation] == "item 399" && counted && count == 400;
    }));
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(FolderContents(folder), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyArchiveTest, ::testing::ValuesIn(kReadOnlyCases),
                         [](const ::testing::TestParamInfo<ReadOnlyCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
