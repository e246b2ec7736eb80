#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "archive/ArchivePages.h"
#include "tests/archive/ArchiveFiles.h"
#include "tests/archive/ArchiveFixtures.h"
#include "fileio/ForwardingFileSystem.h"
#include "loglist/ActivitySummary.h"
#include "loglist/ChannelList.h"
#include "tests/support/Gate.h"
#include "tests/support/TempDir.h"

using namespace archive_test;

namespace {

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

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A channel list over the recordings' own channels: the first channel of the second recording by frequency alone
// ("Harbour pilots" of "Harbour"), a channel of the third by frequency, mode and the code of its Information ("Club
// repeater", no group), and the first of the fourth by frequency and mode ("Fire dispatch" of "Fire").
void NameChannels(CArchiveFilter& f, const std::vector<LogList>& lists)
{
    std::string text = "Frequency,Mode,Match,Name,Group\n";
    const LogItem& pilots = lists[1][0];
    text += Trimmed(pilots[LogFrequency]) + ",,,Harbour pilots,Harbour\n";
    for (const LogItem& item : lists[2]) {
        const std::string match = CChannelList::MatchOfInformation(item[LogInformation]);
        if (!match.empty()) {
            text += Trimmed(item[LogFrequency]) + "," + Trimmed(item[LogMode]) + "," + match + ",Club repeater,\n";
            break;
        }
    }
    const LogItem& fire = lists[3][0];
    text += Trimmed(fire[LogFrequency]) + "," + Trimmed(fire[LogMode]) + ",,Fire dispatch,Fire\n";
    f.SetChannels(std::make_shared<const CChannelList>(CChannelList::Parse(text)));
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
    {"NameText",
     [](CArchiveFilter& f, const std::vector<LogList>& lists) {
         NameChannels(f, lists);
         f.m_filter.m_nameFilter = "r";
     }},
    {"NameOfARuleWithModeAndMatch",
     [](CArchiveFilter& f, const std::vector<LogList>& lists) {
         NameChannels(f, lists);
         f.m_filter.m_nameFilter = "Club";
     }},
    {"NameIsCaseSensitive",
     [](CArchiveFilter& f, const std::vector<LogList>& lists) {
         NameChannels(f, lists);
         f.m_filter.m_nameFilter = "club";
     },
     false},
    {"Group",
     [](CArchiveFilter& f, const std::vector<LogList>& lists) {
         NameChannels(f, lists);
         f.m_filter.m_group = "Fire";
     }},
    {"TheEmptyGroupIsTheUngrouped",
     [](CArchiveFilter& f, const std::vector<LogList>& lists) {
         NameChannels(f, lists);
         f.m_filter.m_group = "";
     }},
    {"NameAndGroupInALevelRangeAndHours",
     [](CArchiveFilter& f, const std::vector<LogList>& lists) {
         NameChannels(f, lists);
         f.m_filter.m_nameFilter = "i";
         f.m_filter.m_group = "Harbour";
         f.m_filter.m_levelAll = false;
         f.m_filter.m_levelL = -120;
         f.m_filter.m_levelH = 0;
         f.m_from = lists[1][0][LogStart].substr(0, 13);
     }},
    {"NameWithoutAListFindsNothing",
     [](CArchiveFilter& f, const std::vector<LogList>&) { f.m_filter.m_nameFilter = "Harbour"; }, false},
    {"TheEmptyGroupWithoutAListIsEverything",
     [](CArchiveFilter& f, const std::vector<LogList>&) { f.m_filter.m_group = ""; }},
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

// A search continued after any row of it (by the row's key alone, as a page that was not kept open continues) gives
// exactly the rows that follow that one; rows that tie on Start are told apart by path and row.
TEST_P(ArchiveSearchCaseTest, ContinuedAfterAnyRowGivesTheRowsThatFollowIt)
{
    CArchiveFilter filter;
    GetParam().set(filter, s_lists);
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(s_dir->File("a.db"), CArchive::Access::Search, error);
    ASSERT_TRUE(archive) << error;
    const std::vector<std::string> whole = Lines(Search(*archive, filter));
    const std::vector<ArchiveRow> rows = Search(*archive, filter);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const ArchiveKey after{rows[k].m_item[LogStart], rows[k].m_recording, rows[k].m_row};
        CArchiveQuery query(*archive, filter, &after);
        std::vector<ArchiveRow> rest;
        while (!query.AtEnd())
            query.Fetch(5, rest);
        ASSERT_TRUE(query.Ok()) << query.Error();
        EXPECT_EQ(Lines(rest),
                  std::vector<std::string>(whole.begin() + static_cast<std::ptrdiff_t>(k) + 1, whole.end()))
            << "after row " << k;
    }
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

// Each row carries its recording's id, by which the recording and the row itself are found again; a row or a
// recording that is not there is found as none, not as an error.
TEST_F(ArchiveSearchTest, ARowIsFoundAgainByItsRecordingsIdAndRow)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(s_dir->File("a.db"), CArchive::Access::Search, error);
    ASSERT_TRUE(archive) << error;
    const std::vector<ArchiveRow> rows = Search(*archive, CArchiveFilter());
    ASSERT_FALSE(rows.empty());
    int64_t largestId = 0;
    for (const ArchiveRow& row : rows) {
        CArchive::Recording recording;
        bool found = false;
        ASSERT_TRUE(archive->FindRecording(row.m_recordingId, recording, found, error)) << error;
        ASSERT_TRUE(found);
        EXPECT_EQ(recording.m_path, row.m_recording);
        ArchiveRow again;
        ASSERT_TRUE(CArchiveQuery::FindRow(*archive, row.m_recordingId, row.m_row, again, found, error)) << error;
        ASSERT_TRUE(found);
        EXPECT_EQ(Lines({again}), Lines({row}));
        EXPECT_EQ(again.m_recordingId, row.m_recordingId);
        largestId = std::max(largestId, row.m_recordingId);
    }
    struct Absent {
        int64_t recording;
        int64_t row;
    };
    const int64_t items = static_cast<int64_t>(s_lists[0].size());
    for (const Absent absent : {Absent{rows[0].m_recordingId, 0}, Absent{rows[0].m_recordingId, -1},
                                Absent{rows[0].m_recordingId, items + 1000}, Absent{largestId + 1, 1},
                                Absent{rows[0].m_recordingId, (int64_t{1} << 32) + rows[0].m_row}}) {
        ArchiveRow none;
        bool found = true;
        ASSERT_TRUE(CArchiveQuery::FindRow(*archive, absent.recording, absent.row, none, found, error)) << error;
        EXPECT_FALSE(found) << absent.recording << "-" << absent.row;
    }
    CArchive::Recording recording;
    bool found = true;
    ASSERT_TRUE(archive->FindRecording(largestId + 1, recording, found, error)) << error;
    EXPECT_FALSE(found);
}

// Names are looked up at each search from the list as it is then: a channel renamed between two searches on the same
// connection is found by its new name, in the rows, the count and a read by position alike, and a filter keeps the
// list it was given.
TEST_F(ArchiveSearchTest, AChannelRenamedBetweenTwoSearchesIsFoundByItsNewName)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(s_dir->File("a.db"), CArchive::Access::Search, error);
    ASSERT_TRUE(archive) << error;
    const std::string first = Trimmed(s_lists[1][0][LogFrequency]);
    const std::string second = Trimmed(s_lists[3][0][LogFrequency]);
    ASSERT_NE(first, second);
    const auto list = [&](const std::string& pilots, const std::string& tugs) {
        return std::make_shared<const CChannelList>(
            CChannelList::Parse("Frequency,Name\n" + pilots + ",Pilots\n" + tugs + ",Tugs\n"));
    };
    CArchiveFilter before;
    before.m_filter.m_nameFilter = "Pilots";
    before.SetChannels(list(first, second));
    CArchiveFilter after = before;
    after.SetChannels(list(second, first));

    const std::vector<std::string> found = Lines(Search(*archive, before));
    const std::vector<std::string> renamed = Lines(Search(*archive, after));
    ASSERT_FALSE(found.empty());
    ASSERT_FALSE(renamed.empty());
    EXPECT_EQ(found, Lines(Expected(s_paths, before)));
    EXPECT_EQ(renamed, Lines(Expected(s_paths, after)));
    for (const ArchiveRow& row : Search(*archive, after))
        EXPECT_EQ(Trimmed(row.m_item[LogFrequency]), second);
    int64_t count = -1;
    ASSERT_TRUE(CArchiveQuery::Count(*archive, after, count, error)) << error;
    EXPECT_EQ(count, static_cast<int64_t>(renamed.size()));
    {
        CArchivePages pages(*archive, after);
        ASSERT_TRUE(pages.CountAll()) << pages.Error();
        EXPECT_EQ(pages.Count(), static_cast<int64_t>(renamed.size()));
        std::vector<ArchiveRow> rows;
        pages.Read(0, renamed.size(), rows);
        EXPECT_EQ(Lines(rows), renamed);
    }
    EXPECT_EQ(Lines(Search(*archive, before)), found);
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

} // namespace
