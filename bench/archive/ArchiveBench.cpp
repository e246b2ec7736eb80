// The archive's figures, each beside its target:
// - indexing 200 recordings of 2 minutes with 50 transmissions each into a new archive, against loading the same
//   recordings without the database on as many threads, in the same run (target: ratio <= 1.3): once as a receiver
//   records them, one after the other (6 hours and 40 minutes) with the transmissions drawn from a plan of 1,000
//   channels (the figure held to the target), and once with every transmission a channel of its own and each
//   recording on a day of its own (the worst case: nearly each item also makes a channel and a channel-day row);
// - a search with a frequency text and a month's range over 1,000,000 items put in through the archive's own
//   insert code, every matching row fetched (target: <= 50 ms);
// - the archive's bytes per item (target: <= 250).
// Usage: kolvane-bench-archive [RUNS [index|search|profile|profile-load|profile-store [CHANNELS]]]   (default 3 runs,
// both parts, both channel plans; the best run of each counts). CHANNELS picks one plan (0: every transmission its
// own). profile only indexes, RUNS times, profile-load only loads and profile-store only stores the loaded items in
// one transaction, for a profiler to look at each alone.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "archive/Archive.h"
#include "archive/ArchiveIndexer.h"
#include "archive/ArchiveQuery.h"
#include "archive/HashingFileSystem.h"
#include "bench/BenchMeasure.h"
#include "bench/archive/MillionItems.h"
#include "decode/Console.h"
#include "decode/RecordDecoder.h"
#include "load/FreshLoad.h"
#include "tools/Demo.h"

namespace {

constexpr int kRecordings = 200;
constexpr int kPlanChannels = 1000;
constexpr int64_t kPlanStart = 1748736000; // 2025/06/01 00:00:00
constexpr double kMaxIndexRatio = 1.3;
constexpr double kMaxQueryMs = 50.0;
constexpr double kMaxBytesPerItem = 250.0;

class Quiet : public CArchiveIndexer::IWatcher {
public:
    void Progress(std::size_t, std::size_t) override {}
    void Message(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

// Loads every recording as an index run does (one thread per core, each taking the next recording), without a
// database; hashed: with the whole content hashed as the load reads it, as an index run does. Returns the number of
// items.
long LoadAll(const std::vector<std::string>& paths, bool hashed = false)
{
    std::atomic<std::size_t> next{0};
    std::atomic<long> items{0};
    std::atomic<uint64_t> hashes{0}; // so the hashing is not left out
    const auto work = [&]() {
        for (std::size_t i; (i = next++) < paths.size();) {
            Console quiet;
            if (!hashed) {
                items += static_cast<long>(LoadQuietly(paths[i], quiet, CLogLoader::Probe::MustExist).m_allLogs.size());
                continue;
            }
            CHashingFileSystem hashing(IFileSystem::Native(), paths[i]);
            items +=
                static_cast<long>(LoadQuietly(paths[i], quiet, CLogLoader::Probe::MustExist, hashing).m_allLogs.size());
            uint64_t hash = 0;
            hashing.Whole(hash);
            hashes += hash;
        }
    };
    std::vector<std::thread> threads;
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < count; ++t)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
    return items;
}

// Removes an archive with SQLite's files beside it.
void RemoveArchive(const std::string& db)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(db + suffix, ignored);
}

// Stores the loaded lists of the recordings at paths into a new archive at db in one transaction, as an index run
// stores them (no loads, no hashes). cpu: the processor time of the storing and the commit, without the opening.
bool StoreAll(const std::string& db, const std::vector<std::string>& paths, const std::vector<LogList>& lists,
              double& cpu)
{
    RemoveArchive(db);
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
    if (!archive || !archive->Begin(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    const double from = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        CArchive::Recording recording;
        recording.m_path = paths[i];
        if (!archive->Put(recording, lists[i], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
    }
    if (!archive->Commit(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - from;
    return true;
}

// Indexes the folder into the archive at db, made when missing.
bool IndexAll(const std::string& db, const std::string& folder)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
    if (!archive) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    Quiet watcher;
    CArchiveIndexer indexer(*archive, watcher);
    return indexer.Index({folder});
}

// Writes the 200 recordings of a plan of channels (0: each transmission its own) into a new folder under pattern.
bool MakeRecordings(const std::string& pattern, int channels, std::string& folder, std::vector<std::string>& paths);
bool BenchIndex(const std::string& pattern, int runs, int channels);
bool Profile(const std::string& pattern, int runs, int channels, const std::string& part);
bool BenchSearch(const std::string& pattern, int runs);

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string part = argc > 2 ? argv[2] : "";
    std::vector<int> plans = {kPlanChannels, 0};
    if (argc > 3)
        plans = {std::max(0, std::atoi(argv[3]))};
    PinLocalTimeZone();
    std::string pattern = (std::filesystem::temp_directory_path() / "kolvane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    if (part.rfind("profile", 0) == 0) {
        const bool profiled = Profile(pattern, runs, plans.front(), part);
        std::filesystem::remove_all(pattern);
        return profiled ? 0 : 1;
    }
    for (const int channels : plans) {
        if (part != "search" && !BenchIndex(pattern, runs, channels))
            return 1;
    }
    if (part != "index" && !BenchSearch(pattern, runs))
        return 1;
    std::filesystem::remove_all(pattern);
    return 0;
}

namespace {

bool MakeRecordings(const std::string& pattern, int channels, std::string& folder, std::vector<std::string>& paths)
{
    folder = pattern + "/recordings-" + std::to_string(channels);
    std::filesystem::create_directory(folder);
    paths.clear();
    std::set<std::tuple<uint32_t, uint8_t, std::array<uint8_t, kTermInfoSize>>> heard;
    const auto made = BenchClock::now();
    for (int r = 0; r < kRecordings; ++r) {
        DemoOptions options;
        options.minutes = 2.0;
        options.transmissions = 50;
        options.seed = static_cast<uint64_t>(r + 1);
        options.channels = channels;
        // A receiver's recordings follow one another: 200 of 2 minutes from 2025/06/01 00:00:00 on. The worst case
        // keeps each recording on a day of its own as well.
        if (channels > 0)
            options.start = kPlanStart + 120 * r;
        paths.push_back(folder + "/rec" + std::to_string(r) + ".wav");
        std::vector<DemoTransmission> placed;
        if (!MakeDemo(paths.back(), options, &placed)) {
            std::fprintf(stderr, "cannot write %s\n", paths.back().c_str());
            return false;
        }
        for (const DemoTransmission& t : placed) {
            if (!t.shortOne)
                heard.emplace(t.start.freqHz, t.start.mode, t.term.info);
        }
    }
    std::printf("recordings: %d of 2 min with 50 transmissions on %zu channels (%s), written in %.1f s\n", kRecordings,
                heard.size(),
                channels > 0 ? ("a plan of " + std::to_string(channels) + ", one after the other").c_str()
                             : "each its own, each recording on a day of its own",
                SecondsSince(made));
    return true;
}

bool Profile(const std::string& pattern, int runs, int channels, const std::string& part)
{
    std::string folder;
    std::vector<std::string> paths;
    if (!MakeRecordings(pattern, channels, folder, paths))
        return false;
    std::vector<LogList> lists;
    if (part == "profile-store") {
        for (const std::string& path : paths) {
            Console quiet;
            lists.push_back(LoadQuietly(path, quiet, CLogLoader::Probe::MustExist).m_allLogs);
        }
    }
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        const std::string db = pattern + "/profile" + std::to_string(r) + ".db";
        double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        if (part == "profile-store") {
            if (!StoreAll(db, paths, lists, cpu))
                return false;
        } else {
            if (part == "profile-load")
                LoadAll(paths);
            else if (!IndexAll(db, folder))
                return false;
            cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
        }
        best = std::min(best, cpu);
    }
    std::printf("%s %d times: best %.3f s CPU\n", part.c_str(), runs, best);
    return true;
}

bool BenchIndex(const std::string& pattern, int runs, int channels)
{
    std::string folder;
    std::vector<std::string> paths;
    if (!MakeRecordings(pattern, channels, folder, paths))
        return false;

    // Indexing against loading, each index run into a new archive of its own (removed with the folder at the end), so
    // no removal is timed.
    const std::string db = folder + "-stored.db";
    BestTimes load;
    BestTimes index;
    long items = LoadAll(paths);
    int archives = 0;
    bool indexed = true;
    TimeInTurns(
        runs, CLOCK_PROCESS_CPUTIME_ID, [&]() { items = LoadAll(paths); }, load,
        [&]() { indexed = IndexAll(folder + "-index" + std::to_string(archives++) + ".db", folder) && indexed; },
        index);
    if (!indexed)
        return false;
    const double indexRatio = index.cpu / load.cpu;
    std::printf("items: %ld\n", items);
    std::printf("loading without the database: %.3f s CPU, %.3f s wall (best of %d)\n", load.cpu, load.wall, runs);
    std::printf("indexing into a new archive:  %.3f s CPU, %.3f s wall (best of %d)\n", index.cpu, index.wall, runs);
    std::printf("ratio index/load, wall: %.2f\n", index.wall / load.wall);
    std::printf("ratio index/load, CPU:  %.2f (target <= %.1f) %s\n", indexRatio, kMaxIndexRatio,
                indexRatio <= kMaxIndexRatio ? "PASS" : "MISS");

    // Where the difference goes: the loads with every recording's whole content hashed as the load reads it (as the
    // indexer hashes it), taking turns with the plain loads, and the items stored from memory as an index run of
    // this size stores them, in one transaction. What is left is the indexer's own: its threads handing the loads
    // to the one writer, the recordings' rows, the transactions.
    BestTimes plain;
    BestTimes hashed;
    TimeInTurns(
        runs, CLOCK_PROCESS_CPUTIME_ID, [&]() { LoadAll(paths); }, plain, [&]() { LoadAll(paths, true); }, hashed);
    double storeCpu = 1e9;
    std::vector<LogList> lists;
    for (const std::string& path : paths) {
        Console quiet;
        lists.push_back(LoadQuietly(path, quiet, CLogLoader::Probe::MustExist).m_allLogs);
    }
    for (int r = 0; r < runs; ++r) {
        double cpu = 0;
        if (!StoreAll(db, paths, lists, cpu))
            return false;
        storeCpu = std::min(storeCpu, cpu);
    }
    const double hashCpu = std::max(0.0, hashed.cpu - plain.cpu);
    std::printf("of which: content hashed %.3f s CPU (loads with it %.3f s against %.3f s), items stored %.3f s CPU "
                "(%.1f us an item), the indexer's own %.3f s CPU\n",
                hashCpu, hashed.cpu, plain.cpu, storeCpu, storeCpu * 1e6 / std::max(1L, items),
                index.cpu - load.cpu - hashCpu - storeCpu);
    return true;
}

bool BenchSearch(const std::string& pattern, int runs)
{
    const std::string big = pattern + "/million.db";
    const auto filled = BenchClock::now();
    if (!FillMillion(big))
        return false;
    std::printf("1,000,000 items stored through the archive in %.1f s\n", SecondsSince(filled));
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(big, CArchive::Access::Search, error);
    if (!archive) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    CArchiveFilter filter;
    filter.m_filter.m_freqFilter = "438.25";
    filter.m_from = "2024/06";
    filter.m_to = "2024/06";
    double best = 1e9;
    std::size_t found = 0;
    for (int r = 0; r < 5 * runs; ++r) {
        const auto wall = BenchClock::now();
        CArchiveQuery query(*archive, filter);
        std::vector<ArchiveRow> rows;
        while (!query.AtEnd())
            query.Fetch(500, rows);
        best = std::min(best, SecondsSince(wall) * 1000.0);
        found = rows.size();
        if (!query.Ok()) {
            std::fprintf(stderr, "%s\n", query.Error().c_str());
            return false;
        }
    }
    double firstPage = 1e9;
    for (int r = 0; r < 5 * runs; ++r) {
        const auto wall = BenchClock::now();
        CArchiveQuery query(*archive, CArchiveFilter());
        std::vector<ArchiveRow> rows;
        query.Fetch(200, rows);
        firstPage = std::min(firstPage, SecondsSince(wall) * 1000.0);
    }
    archive.reset();
    std::printf("search --freq 438.25 --from 2024/06 --to 2024/06, all %zu rows: %.1f ms (target <= %.0f ms) %s\n",
                found, best, kMaxQueryMs, best <= kMaxQueryMs ? "PASS" : "MISS");
    std::printf("first 200 rows of a search of everything: %.1f ms\n", firstPage);
    const double perItem = static_cast<double>(std::filesystem::file_size(big)) / kItems;
    std::printf("archive size: %.1f MiB, %.0f bytes per item (target <= %.0f) %s\n",
                static_cast<double>(std::filesystem::file_size(big)) / (1024.0 * 1024.0), perItem, kMaxBytesPerItem,
                perItem <= kMaxBytesPerItem ? "PASS" : "MISS");
    return true;
}

} // namespace
