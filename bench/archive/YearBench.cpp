// The archive at the scale of a year: 30,000,000 items over 2025 on 2,000 channels, written once through the
// archive's own store code into the given file and reused. Each figure beside its target (best of the runs, warm):
// - the first 100 rows of seven searches (everything; a rare frequency text over the year; the same channel by its
//   name in a list of 2,000 channels; a group of 50 channels of that list; an information text; one mode in a level
//   range over a month; one day): <= 50 ms each; the count of each: <= 100 ms;
// - a month's summary <= 200 ms; the year's summary <= 1 s (without a level filter; with one, the cost is printed);
// - the archive's bytes per item: <= 100;
// - the upgrade of a version-1 archive of 1,000,000 items (written with that version's SQL): <= 10 s.
// Usage: kolvane-bench-archive-year ARCHIVE [RUNS [ITEMS]]   (default 3 runs; ITEMS scales the year down for a quick
// look, 30,000,000 when not given)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "archive/ArchiveQuery.h"
#include "bench/archive/YearItems.h"
#include "loglist/ActivitySummary.h"
#include "loglist/ChannelList.h"
#include "tests/archive/Version1Archive.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct YearSearch {
    const char* m_name;
    std::function<void(CArchiveFilter&)> m_set;
};

void OnlyMode(CArchiveFilter& filter, int flag)
{
    for (int& f : filter.m_filter.m_modeFlag)
        f = 0;
    filter.m_filter.m_modeFlag[flag] = 1;
}

// The year's channel list (2,000 lines), read once.
std::shared_ptr<const CChannelList> YearChannelList()
{
    static const std::shared_ptr<const CChannelList> list =
        std::make_shared<const CChannelList>(CChannelList::Parse(YearChannelListText()));
    return list;
}

const YearSearch kSearches[] = {
    {"everything", [](CArchiveFilter&) {}},
    {"rare frequency 27.185 over the year", [](CArchiveFilter& f) { f.m_filter.m_freqFilter = kYearRareFrequency; }},
    // The same rows by their name, from a list of 2,000 lines.
    {"name CB channel 19 over the year",
     [](CArchiveFilter& f) {
         f.SetChannels(YearChannelList());
         f.m_filter.m_nameFilter = "CB channel 19";
     }},
    {"group of 50 quiet channels, the year",
     [](CArchiveFilter& f) {
         f.SetChannels(YearChannelList());
         f.m_filter.m_group = std::string("Group 30");
     }},
    {"information NAC:0x2 over the year", [](CArchiveFilter& f) { f.m_filter.m_infoFilter = kYearInformation; }},
    {"P25, level -60 to -40, June",
     [](CArchiveFilter& f) {
         OnlyMode(f, 1);
         f.m_filter.m_levelAll = false;
         f.m_filter.m_levelL = -60;
         f.m_filter.m_levelH = -40;
         f.m_from = "2025/06";
         f.m_to = "2025/06";
     }},
    {"one day, 2025/06/15",
     [](CArchiveFilter& f) {
         f.m_from = "2025/06/15";
         f.m_to = "2025/06/15";
     }},
};

const char* Verdict(double value, double target)
{
    return value <= target ? "PASS" : "MISS";
}

bool BenchUpgrade(const std::string& folder)
{
    const std::string db = folder + "/version1.db";
    const CYearChannels channels;
    std::mt19937_64 random(1);
    const auto made = Clock::now();
    const bool written = archive_test::MakeVersion1Archive(db, [&](std::size_t r, std::string& name, LogList& items) {
        if (r >= 1000)
            return false;
        YearRecording(channels, static_cast<long>(r), 1000, random, name, items);
        return true;
    });
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", db.c_str());
        return false;
    }
    std::printf("a version-1 archive of 1,000,000 items written in %.1f s\n", MsSince(made) / 1000.0);
    const auto upgrade = Clock::now();
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
    const double seconds = MsSince(upgrade) / 1000.0;
    if (!archive) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    std::printf("upgrading it to version %d: %.1f s (target <= 10 s) %s\n", CArchive::kSchemaVersion, seconds,
                Verdict(seconds, 10.0));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kolvane-bench-archive-year ARCHIVE [RUNS]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const long items = argc > 3 ? std::max(1000L, std::atol(argv[3])) : kYearItems;
    if (!std::filesystem::exists(path)) {
        std::printf("writing the year's archive (%ld items) once to %s\n", items, path.c_str());
        const auto start = Clock::now();
        if (!MakeYearArchive(path, items))
            return 1;
        std::printf("written in %.0f s\n", MsSince(start) / 1000.0);
    }
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(path, CArchive::Access::Search, error);
    if (!archive) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int64_t all = 0;
    if (!archive->ItemCount(all, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const double perItem = static_cast<double>(std::filesystem::file_size(path)) / static_cast<double>(all);
    std::printf("archive: %lld items, %.2f GB, %.1f bytes per item (target <= 100) %s\n", static_cast<long long>(all),
                static_cast<double>(std::filesystem::file_size(path)) / 1e9, perItem, Verdict(perItem, 100.0));

    for (const YearSearch& search : kSearches) {
        CArchiveFilter filter;
        search.m_set(filter);
        double first = 1e9;
        double counted = 1e9;
        int64_t count = 0;
        std::size_t rows = 0;
        for (int r = 0; r < runs + 1; ++r) {
            auto start = Clock::now();
            std::vector<ArchiveRow> page;
            {
                CArchiveQuery query(*archive, filter);
                query.Fetch(100, page);
                if (!query.Ok()) {
                    std::fprintf(stderr, "%s\n", query.Error().c_str());
                    return 1;
                }
            }
            first = std::min(first, MsSince(start));
            rows = page.size();
            start = Clock::now();
            if (!CArchiveQuery::Count(*archive, filter, count, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            counted = std::min(counted, MsSince(start));
        }
        std::printf("%-38s first %3zu rows %7.1f ms (target <= 50) %s; count %9lld in %7.1f ms (target <= 100) %s\n",
                    search.m_name, rows, first, Verdict(first, 50.0), static_cast<long long>(count), counted,
                    Verdict(counted, 100.0));
    }

    const struct {
        const char* m_name;
        const char* m_from;
        double m_target;
        bool m_level;
    } kSummaries[] = {
        {"a month's summary (June)", "2025/06", 200.0, false},
        {"the year's summary", "2025", 1000.0, false},
        {"a month's summary, level -60 to -40", "2025/06", 0, true},
        {"the year's summary, level -60 to -40", "2025", 0, true},
    };
    for (const auto& s : kSummaries) {
        CArchiveFilter filter;
        filter.m_from = s.m_from;
        filter.m_to = s.m_from;
        if (s.m_level) {
            filter.m_filter.m_levelAll = false;
            filter.m_filter.m_levelL = -60;
            filter.m_filter.m_levelH = -40;
        }
        double best = 1e9;
        std::size_t rows = 0;
        for (int r = 0; r < (s.m_level ? 1 : runs + 1); ++r) {
            const auto start = Clock::now();
            CActivitySummary summary;
            if (!CArchiveQuery::Summary(*archive, filter, summary, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            rows = summary.Rows().size();
            best = std::min(best, MsSince(start));
        }
        if (s.m_target > 0)
            std::printf("%-38s %4zu rows in %7.1f ms (target <= %.0f) %s\n", s.m_name, rows, best, s.m_target,
                        Verdict(best, s.m_target));
        else
            std::printf("%-38s %4zu rows in %7.1f ms (no target: every item of the range is read)\n", s.m_name, rows,
                        best);
    }
    archive.reset();

    std::string folder = (std::filesystem::temp_directory_path() / "kolvane-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const bool upgraded = BenchUpgrade(folder);
    std::filesystem::remove_all(folder);
    return upgraded ? 0 : 1;
}
