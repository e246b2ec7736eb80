#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/ArchivePages.h"
#include "loglist/ChannelList.h"
#include "tests/archive/ArchiveFixtures.h"
#include "tests/support/TempDir.h"

using namespace archive_test;

namespace {

// Three recordings over four days, stored through the archive's own store: the second has the first's Start texts
// (rows tie on Start and the path decides), the third only a few items on the second and fourth days, so the days
// hold different numbers of rows and a filter finds rows on some days only.
class ArchivePagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        ASSERT_TRUE(s_dir->Ok());
        std::string error;
        std::unique_ptr<CArchive> archive = CArchive::Open(Path(), CArchive::Access::Index, error);
        ASSERT_TRUE(archive) << error;
        static const char* const kFrequencies[] = {" 145.500000", " 433.125000", " 27.185000", " 446.006250"};
        static const char* const kModes[] = {"ANALOG", "P25", "DMR", "dPMR"};
        static const char* const kInformation[] = {"", "NAC:0x293 ", "TG:1234 ", ""};
        for (int r = 0; r < 3; ++r) {
            LogList items;
            const int count = r == 2 ? 40 : 180;
            for (int i = 0; i < count; ++i) {
                // Every 31 minutes from the first day's start (the third recording: every 2.5 hours from the second
                // day's), so each day holds a different share of the rows.
                const int minutes = r == 2 ? 1440 + i * 150 % 2880 + (i >= 20 ? 1440 : 0) : i * 31;
                LogItem& item = items.emplace_back();
                char text[64];
                std::snprintf(text, sizeof text, "2025/03/%02d %02d:%02d:00", 1 + minutes / 1440, minutes / 60 % 24,
                              minutes % 60);
                item[LogStart] = text;
                std::snprintf(text, sizeof text, "2025/03/%02d %02d:%02d:07", 1 + minutes / 1440, minutes / 60 % 24,
                              minutes % 60);
                item[LogEnd] = text;
                const int channel = (i * 7 + r) % 11 == 0 ? 2 : (i + r) % 4 == 2 ? 0 : (i + r) % 4;
                item[LogFrequency] = kFrequencies[channel];
                item[LogMode] = kModes[(channel + i) % 4];
                item[LogInformation] = kInformation[channel];
                std::snprintf(text, sizeof text, "-%03d", 30 + (i * 13 + r * 5) % 80);
                item[LogLevel] = text;
                item[LogAudioStart] = "00:00:01:00";
                item[LogAudioLength] = "  7.000";
            }
            CArchive::Recording recording;
            recording.m_path = "/recordings/rec" + std::to_string(r) + ".wav";
            recording.m_size = 1000 + r;
            recording.m_contentHash = static_cast<uint64_t>(r + 1);
            ASSERT_TRUE(archive->Store(recording, items, error)) << error;
        }
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    static std::string Path() { return s_dir->File("pages.db"); }

    static std::unique_ptr<TempDir> s_dir;
};

std::unique_ptr<TempDir> ArchivePagesTest::s_dir;

struct PagesCase {
    const char* name;
    std::function<void(CArchiveFilter&)> set;
};

// Names for two of the channels: one by frequency, one by frequency, mode and code.
constexpr const char* kChannels = "Frequency,Mode,Match,Name,Group\n27.185,,,CB channel 19,\n"
                                  "433.125,P25,NAC:0x293,Pilots,Harbour\n";

const PagesCase kPagesCases[] = {
    {"Everything", [](CArchiveFilter&) {}},
    {"FrequencyText", [](CArchiveFilter& f) { f.m_filter.m_freqFilter = "27.18"; }},
    {"InformationText", [](CArchiveFilter& f) { f.m_filter.m_infoFilter = "NAC"; }},
    {"ModeInLevelRange",
     [](CArchiveFilter& f) {
         for (int& flag : f.m_filter.m_modeFlag)
             flag = 0;
         f.m_filter.m_modeFlag[1] = 1; // P25
         f.m_filter.m_levelAll = false;
         f.m_filter.m_levelL = -90;
         f.m_filter.m_levelH = -50;
     }},
    {"OneDay",
     [](CArchiveFilter& f) {
         f.m_from = "2025/03/02";
         f.m_to = "2025/03/02";
     }},
    {"HoursAcrossADay",
     [](CArchiveFilter& f) {
         f.m_from = "2025/03/02 20";
         f.m_to = "2025/03/03 05";
     }},
    {"Name",
     [](CArchiveFilter& f) {
         f.SetChannels(std::make_shared<const CChannelList>(CChannelList::Parse(kChannels)));
         f.m_filter.m_nameFilter = "CB";
     }},
    {"GroupInLevelRangeAcrossADay",
     [](CArchiveFilter& f) {
         f.SetChannels(std::make_shared<const CChannelList>(CChannelList::Parse(kChannels)));
         f.m_filter.m_group = "Harbour";
         f.m_filter.m_levelAll = false;
         f.m_filter.m_levelL = -90;
         f.m_filter.m_levelH = -50;
         f.m_from = "2025/03/02 20";
         f.m_to = "2025/03/04";
     }},
    {"Empty", [](CArchiveFilter& f) { f.m_filter.m_freqFilter = "999.9"; }},
    {"OneRow",
     [](CArchiveFilter& f) {
         f.m_from = "2025/03/01 00:31";
         f.m_to = "2025/03/01 00:31";
         f.m_filter.m_freqFilter = "433";
     }},
};

class ArchivePagesCaseTest : public ArchivePagesTest, public ::testing::WithParamInterface<PagesCase> {};

std::unique_ptr<CArchive> OpenToSearch(const std::string& path)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(path, CArchive::Access::Search, error);
    EXPECT_TRUE(archive) << error;
    return archive;
}

std::vector<std::string> Slice(const std::vector<std::string>& lines, std::size_t from, std::size_t count)
{
    from = std::min(from, lines.size());
    return {lines.begin() + static_cast<std::ptrdiff_t>(from),
            lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), from + count))};
}

TEST_P(ArchivePagesCaseTest, RowsAtAnyPositionAreThoseOfTheSearchReadFromTheStart)
{
    CArchiveFilter filter;
    GetParam().set(filter);
    std::unique_ptr<CArchive> archive = OpenToSearch(Path());
    ASSERT_TRUE(archive);
    const std::vector<ArchiveRow> found = Search(*archive, filter);
    const std::vector<std::string> all = Lines(found);
    const int64_t size = static_cast<int64_t>(all.size());

    // The positions that matter: the first row, the rows around each day's first row, the middle, the last row,
    // past the end.
    std::vector<int64_t> positions = {0, size / 2, size - 1, size, size + 5};
    for (std::size_t r = 1; r < found.size(); ++r) {
        if (found[r].m_item[LogStart].substr(0, 10) != found[r - 1].m_item[LogStart].substr(0, 10)) {
            positions.push_back(static_cast<int64_t>(r) - 2);
            positions.push_back(static_cast<int64_t>(r));
        }
    }
    for (const int64_t at : positions) {
        if (at < 0)
            continue;
        SCOPED_TRACE("position " + std::to_string(at));
        // A fresh read finds its place from the per-day counts; before they are counted it reads from the first
        // row. Both give the same rows.
        for (const bool counted : {false, true}) {
            CArchivePages pages(*archive, filter);
            ASSERT_TRUE(pages.Ok()) << pages.Error();
            if (counted) {
                ASSERT_TRUE(pages.CountAll()) << pages.Error();
                EXPECT_EQ(pages.Count(), size);
            }
            std::vector<ArchiveRow> rows;
            pages.Read(at, 5, rows);
            EXPECT_TRUE(pages.Ok()) << pages.Error();
            EXPECT_EQ(Lines(rows), Slice(all, static_cast<std::size_t>(at), 5));
        }
    }
}

TEST_P(ArchivePagesCaseTest, PagesReadDownOrUpJoinUpToTheWholeSearch)
{
    CArchiveFilter filter;
    GetParam().set(filter);
    std::unique_ptr<CArchive> archive = OpenToSearch(Path());
    ASSERT_TRUE(archive);
    const std::vector<std::string> all = Lines(Search(*archive, filter));

    // As a list paged down from its start (each page continues from the last row of the one before, rows tied on
    // Start included) and up from its end (each page from its day, or from rows read before when near enough).
    constexpr int64_t kPage = 7;
    for (const bool down : {true, false}) {
        SCOPED_TRACE(down ? "down" : "up");
        CArchivePages pages(*archive, filter);
        ASSERT_TRUE(pages.CountAll()) << pages.Error();
        ASSERT_EQ(pages.Count(), static_cast<int64_t>(all.size()));
        std::vector<std::vector<std::string>> read;
        const int64_t last = (pages.Count() - 1) / kPage * kPage;
        for (int64_t page = 0; page * kPage <= last; ++page) {
            const int64_t at = down ? page * kPage : last - page * kPage;
            std::vector<ArchiveRow> rows;
            ASSERT_EQ(pages.Read(at, kPage, rows), static_cast<std::size_t>(std::min(kPage, pages.Count() - at)));
            read.push_back(Lines(rows));
            EXPECT_LE(pages.Anchors(), CArchivePages::kMaxAnchors);
        }
        if (!down)
            std::reverse(read.begin(), read.end());
        std::vector<std::string> joined;
        for (const std::vector<std::string>& lines : read)
            joined.insert(joined.end(), lines.begin(), lines.end());
        EXPECT_EQ(joined, all);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchivePagesCaseTest, ::testing::ValuesIn(kPagesCases),
                         [](const ::testing::TestParamInfo<PagesCase>& info) { return std::string(info.param.name); });

TEST_F(ArchivePagesTest, ACountAndRowsKeepTheirSnapshotWhileAnotherConnectionIndexes)
{
    TempDir dir;
    const std::string path = dir.File("copy.db");
    std::filesystem::copy_file(Path(), path);
    std::unique_ptr<CArchive> reader = OpenToSearch(path);
    ASSERT_TRUE(reader);
    const CArchiveFilter everything;
    const std::vector<std::string> before = Lines(Search(*reader, everything));

    auto pages = std::make_unique<CArchivePages>(*reader, everything);
    ASSERT_TRUE(pages->Ok()) << pages->Error();

    // Another connection stores a recording whose items fall before, among and after the rows, and removes one:
    // its commits are not held up by the open read.
    std::string error;
    std::unique_ptr<CArchive> writer = CArchive::Open(path, CArchive::Access::Index, error);
    ASSERT_TRUE(writer) << error;
    LogList items(3);
    const char* const kStarts[] = {"2025/02/28 23:00:00", "2025/03/02 12:00:00", "2025/03/09 00:00:00"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i][LogStart] = kStarts[i];
        items[i][LogEnd] = kStarts[i];
        items[i][LogFrequency] = " 145.500000";
        items[i][LogMode] = "ANALOG";
        items[i][LogLevel] = "-050";
    }
    CArchive::Recording added;
    added.m_path = "/recordings/later.wav";
    ASSERT_TRUE(writer->Store(added, items, error)) << error;
    std::vector<CArchive::Recording> recordings;
    ASSERT_TRUE(writer->Recordings(recordings, error));
    const auto removed = std::find_if(recordings.begin(), recordings.end(),
                                      [](const CArchive::Recording& r) { return r.m_path == "/recordings/rec0.wav"; });
    ASSERT_NE(removed, recordings.end());
    ASSERT_TRUE(writer->Remove(removed->m_id, error)) << error;

    ASSERT_TRUE(pages->CountAll()) << pages->Error();
    EXPECT_EQ(pages->Count(), static_cast<int64_t>(before.size()));
    for (const int64_t at : {int64_t{0}, pages->Count() / 2, pages->Count() - 2}) {
        std::vector<ArchiveRow> rows;
        pages->Read(at, 4, rows);
        EXPECT_EQ(Lines(rows), Slice(before, static_cast<std::size_t>(at), 4)) << at;
    }

    // Once the read ends, a new one sees what was committed.
    pages.reset();
    CArchivePages fresh(*reader, everything);
    ASSERT_TRUE(fresh.CountAll()) << fresh.Error();
    EXPECT_EQ(fresh.Count(), static_cast<int64_t>(before.size()) + 3 - removed->m_items);
}

TEST_F(ArchivePagesTest, AFilterThatCannotBeUsedGivesNoRows)
{
    std::unique_ptr<CArchive> archive = OpenToSearch(Path());
    ASSERT_TRUE(archive);
    CArchiveFilter filter;
    filter.m_filter.m_levelAll = false;
    filter.m_filter.m_levelL = -20;
    filter.m_filter.m_levelH = -90;
    CArchivePages pages(*archive, filter);
    EXPECT_FALSE(pages.Ok());
    EXPECT_FALSE(pages.CountAll());
    std::vector<ArchiveRow> rows;
    EXPECT_EQ(pages.Read(0, 10, rows), 0u);
}

} // namespace
