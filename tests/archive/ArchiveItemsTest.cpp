// The archive's items: texts kept as numbers where that gives them back, the sums per channel and day, and the two
// ways of reading items (in Start order, or through a channel's own index): a search, a count and a summary give
// what the stored lists give, whichever way is read, with time bounds finer than a day, and after recordings are
// replaced and removed.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "archive/ArchiveFilter.h"
#include "archive/ArchiveQuery.h"
#include "tests/archive/ArchiveCheck.h"
#include "tests/support/TempDir.h"

using namespace archive_test;

namespace {

void OnlyModes(CArchiveFilter& filter, std::initializer_list<int> flags)
{
    for (int& flag : filter.m_filter.m_modeFlag)
        flag = 0;
    for (const int k : flags)
        filter.m_filter.m_modeFlag[k] = 1;
}

struct FilterCase {
    const char* name;
    std::function<void(CArchiveFilter&)> set;
};

const FilterCase kFilters[] = {
    {"Everything", [](CArchiveFilter&) {}},
    {"RareFrequency", [](CArchiveFilter& f) { f.m_filter.m_freqFilter = "26.5"; }},
    {"BusyFrequency", [](CArchiveFilter& f) { f.m_filter.m_freqFilter = "145"; }},
    {"Information", [](CArchiveFilter& f) { f.m_filter.m_infoFilter = "NAC"; }},
    {"Modes",
     [](CArchiveFilter& f) {
         OnlyModes(f, {0, 3});
     }},
    {"OneDay",
     [](CArchiveFilter& f) {
         f.m_from = "2024/05/02";
         f.m_to = "2024/05/02";
     }},
    {"BoundsFinerThanADay",
     [](CArchiveFilter& f) {
         f.m_from = "2024/05/01 13";
         f.m_to = "2024/05/03 09:30";
     }},
    {"BothBoundsInOneDay",
     [](CArchiveFilter& f) {
         f.m_from = "2024/05/02 10";
         f.m_to = "2024/05/02 17:05:00";
         f.m_filter.m_infoFilter = "NFM";
     }},
    {"ToOnlyAnHour", [](CArchiveFilter& f) { f.m_to = "2024/05/02 00"; }},
    {"RareFrequencyFromAnHour",
     [](CArchiveFilter& f) {
         f.m_filter.m_freqFilter = "26.5";
         f.m_from = "2024/05/01 20";
     }},
    {"LevelRangeInAMonth",
     [](CArchiveFilter& f) {
         f.m_filter.m_levelAll = false;
         f.m_filter.m_levelL = -70;
         f.m_filter.m_levelH = -50;
         f.m_from = "2024/05";
         f.m_to = "2024/05/03 12";
         OnlyModes(f, {0, 1, 2});
     }},
    {"NoChannelMatches", [](CArchiveFilter& f) { f.m_filter.m_freqFilter = "999"; }},
};

// Checks every filter of the table on the archive at db against lists.
void CheckAll(const std::string& db, const StoredLists& lists, const std::string& step)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Search, error);
    ASSERT_TRUE(archive) << error;
    for (const FilterCase& c : kFilters) {
        CArchiveFilter filter;
        c.set(filter);
        CheckSearch(*archive, filter, ExpectedOf(lists, filter), step + " / " + c.name);
    }
    int64_t items = 0;
    ASSERT_TRUE(archive->ItemCount(items, error)) << error;
    std::size_t stored = 0;
    for (const auto& entry : lists)
        stored += entry.second.size();
    EXPECT_EQ(items, static_cast<int64_t>(stored)) << step;
}

CArchive::Recording Put(CArchive& archive, const std::string& path, const LogList& items)
{
    CArchive::Recording recording;
    recording.m_path = path;
    std::string error;
    EXPECT_TRUE(archive.Store(recording, items, error)) << error;
    return recording;
}

// Recordings stored, replaced and removed one after the other: after every step the archive answers as the lists
// it holds then. A replaced recording whose items held a day's lowest level or first Start takes them away, which
// only a fresh sum of what is left gets right.
TEST(ArchiveSumsTest, SearchCountAndSummaryFollowTheListsThroughStoresReplacementsAndRemovals)
{
    TempDir dir;
    const std::string db = dir.File("a.db");
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
    ASSERT_TRUE(archive) << error;
    StoredLists lists;

    lists["/rx/a.wav"] = MakeList(1, 1500);
    Put(*archive, "/rx/a.wav", lists["/rx/a.wav"]);
    CheckAll(db, lists, "one recording");

    // The same Start texts under another path, and more: ties decided by the path.
    lists["/rx/b.wav"] = MakeList(1, 1500, 30);
    const CArchive::Recording b = Put(*archive, "/rx/b.wav", lists["/rx/b.wav"]);
    CheckAll(db, lists, "two recordings");

    lists["/rx/a.wav"] = MakeList(2, 300);
    Put(*archive, "/rx/a.wav", lists["/rx/a.wav"]);
    CheckAll(db, lists, "one replaced by fewer items");

    ASSERT_TRUE(archive->Remove(b.m_id, error)) << error;
    lists.erase("/rx/b.wav");
    CheckAll(db, lists, "the other removed");

    // Several recordings in one transaction, one of them replaced twice in it.
    ASSERT_TRUE(archive->Begin(error)) << error;
    for (const auto& [path, seed] :
         {std::pair<std::string, uint64_t>{"/rx/c.wav", 3}, {"/rx/a.wav", 4}, {"/rx/d.wav", 5}, {"/rx/a.wav", 6}}) {
        lists[path] = MakeList(seed, 400);
        CArchive::Recording recording;
        recording.m_path = path;
        ASSERT_TRUE(archive->Put(recording, lists[path], error)) << error;
    }
    ASSERT_TRUE(archive->Commit(error)) << error;
    CheckAll(db, lists, "one transaction");

    lists["/rx/c.wav"] = LogList();
    Put(*archive, "/rx/c.wav", lists["/rx/c.wav"]);
    CheckAll(db, lists, "one replaced by nothing");
}

// A transaction rolled back leaves no sums behind it: the next one starts from what the archive holds.
TEST(ArchiveSumsTest, AnAbandonedTransactionLeavesTheSumsAsTheyWere)
{
    TempDir dir;
    const std::string db = dir.File("a.db");
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
    ASSERT_TRUE(archive) << error;
    StoredLists lists;
    lists["/rx/a.wav"] = MakeList(1, 800);
    Put(*archive, "/rx/a.wav", lists["/rx/a.wav"]);

    ASSERT_TRUE(archive->Begin(error)) << error;
    CArchive::Recording recording;
    recording.m_path = "/rx/a.wav";
    ASSERT_TRUE(archive->Put(recording, MakeList(9, 50), error)) << error;
    recording.m_path = "/rx/new.wav";
    ASSERT_TRUE(archive->Put(recording, MakeList(10, 50), error)) << error;
    archive->Abandon();

    lists["/rx/e.wav"] = MakeList(11, 200);
    Put(*archive, "/rx/e.wav", lists["/rx/e.wav"]);
    CheckAll(db, lists, "after the abandoned transaction");
}

struct KeptTextCase {
    const char* name;
    int field;
    std::string text;
};

// Texts next to the receiver's forms of a number or a time, which must not be taken for them.
const KeptTextCase kKeptTexts[] = {
    {"LevelForm", LogLevel, "-056"},
    {"LevelShort", LogLevel, "-56"},
    {"LevelBlankFirst", LogLevel, " -56"},
    {"LevelPlus", LogLevel, "+056"},
    {"LevelLong", LogLevel, "-1000"},
    {"LevelEmpty", LogLevel, ""},
    {"LevelWord", LogLevel, "abc"},
    {"AudioStartForm", LogAudioStart, "01:02:03:04"},
    {"AudioStartHourPast99", LogAudioStart, "100:02:03:04"},
    {"AudioStartOneDigit", LogAudioStart, "1:02:03:04"},
    {"AudioStartMinute60", LogAudioStart, "00:60:00:00"},
    {"AudioStartOtherSeparator", LogAudioStart, "01.02.03.04"},
    {"AudioLengthForm", LogAudioLength, "  5.123"},
    {"AudioLengthUnpadded", LogAudioLength, "5.123"},
    {"AudioLengthFourDecimals", LogAudioLength, "  5.1234"},
    {"AudioLengthNegative", LogAudioLength, " -0.500"},
    {"AudioLengthLong", LogAudioLength, "123456.789"},
    {"EndNextYear", LogEnd, "2025/01/01 00:00:01"},
    {"EndBeforeStart", LogEnd, "2024/12/31 23:59:58"},
    {"EndSameSecond", LogEnd, "2024/12/31 23:59:59"},
    {"EndNoSuchDay", LogEnd, "2025/02/30 00:00:00"},
    {"EndNoSuchHour", LogEnd, "2025/01/01 24:00:00"},
    {"EndOtherForm", LogEnd, "2025-01-01 00:00:01"},
    {"EndEmpty", LogEnd, ""},
    {"EndBytes", LogEnd, std::string("2024/12/31 23:59:59\xFF", 20)},
};

class KeptTextTest : public ::testing::TestWithParam<KeptTextCase> {};

// Every text comes back byte for byte from a search, a fresh sum after a replacement, and the summary.
TEST_P(KeptTextTest, ComesBackByteForByte)
{
    TempDir dir;
    const std::string db = dir.File("a.db");
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
    ASSERT_TRUE(archive) << error;
    StoredLists lists;
    LogList items(2);
    for (LogItem& item : items) {
        item[LogStart] = "2024/12/31 23:59:59";
        item[LogEnd] = "2025/01/01 00:00:03";
        item[LogFrequency] = " 145.000000";
        item[LogLevel] = "-070";
        item[LogMode] = "P25";
        item[LogAudioStart] = "00:00:01:00";
        item[LogAudioLength] = "  2.000";
    }
    items[1][GetParam().field] = GetParam().text;
    lists["/rx/a.wav"] = items;
    Put(*archive, "/rx/a.wav", items);
    // Replaced while another recording shares its channel and day, so its sums are made afresh from what is kept.
    lists["/rx/b.wav"] = items;
    Put(*archive, "/rx/b.wav", items);
    lists["/rx/a.wav"].pop_back();
    Put(*archive, "/rx/a.wav", lists["/rx/a.wav"]);
    CheckAll(db, lists, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptTextTest, ::testing::ValuesIn(kKeptTexts),
                         [](const ::testing::TestParamInfo<KeptTextCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
