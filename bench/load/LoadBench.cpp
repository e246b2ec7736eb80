// Measures a whole load (probe to END, through CLogLoader with a window that does nothing) of a one-hour recording
// against reading the same file with plain read() calls in 64 KiB blocks, and the memory the load takes at its peak.
// Then the same load with a channel list of 2,000 lines against without one: the load and what the program does with
// the names after it, the rule of every item looked up once for the list's filters and columns
// (CChannelList::AppendRulesOf); the list itself is read once at the program's start, timed apart.
// Usage: kolvane-bench-load [RUNS]   (default 5; the best run of each counts)
#include <fcntl.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchMeasure.h"
#include "load/FreshLoad.h"
#include "decode/Console.h"
#include "bench/BenchChannels.h"
#include "loglist/ChannelList.h"
#include "tools/Demo.h"

namespace {

constexpr double kMaxRatio = 1.5;
constexpr double kMaxPeakMiB = 16.0;
constexpr int kTransmissions = 500;

// One load; returns the number of items shown, or -1 when the load failed.
long LoadOnce(const std::string& path)
{
    Console console;
    const LoadedRecording loaded = LoadQuietly(path, console, CLogLoader::Probe::MustExist);
    if (!loaded.m_ok) {
        std::fprintf(stderr, "load failed: %s\n", loaded.m_messages.empty() ? "" : loaded.m_messages.back().c_str());
        return -1;
    }
    return static_cast<long>(loaded.m_shownLogs.size());
}

constexpr double kMaxNamedRatio = 1.05;
constexpr int kListLines = 2000;

// One load with the rule of each item looked up in channels afterwards, as the window and kolvane-cli do with a
// list; returns the items named, or -1 when the load failed.
long LoadNamedOnce(const std::string& path, const CChannelList& channels)
{
    Console console;
    const LoadedRecording loaded = LoadQuietly(path, console, CLogLoader::Probe::MustExist);
    if (!loaded.m_ok)
        return -1;
    std::vector<int32_t> rules;
    channels.AppendRulesOf(loaded.m_allLogs, rules);
    return static_cast<long>(std::count_if(rules.begin(), rules.end(), [](int32_t rule) { return rule >= 0; }));
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    PinLocalTimeZone();
    std::string pattern = (std::filesystem::temp_directory_path() / "kolvane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string path = pattern + "/hour.wav";

    DemoOptions options;
    options.minutes = 60.0;
    options.transmissions = kTransmissions;
    options.rate = 19200;
    const auto made = BenchClock::now();
    if (!MakeDemo(path, options)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    const auto bytes = std::filesystem::file_size(path);
    std::printf("recording: 60 min at 19200 Hz, %d transmissions, %.1f MiB, written in %.2f s\n", kTransmissions,
                static_cast<double>(bytes) / (1024.0 * 1024.0), SecondsSince(made));

    // Memory first, on a fresh heap: the peak resident size during one load above what the process held before.
    const long before = StatusKiB("VmRSS");
    const bool reset = ResetPeak();
    const long items = LoadOnce(path);
    const long peak = StatusKiB("VmHWM");
    if (items < 0)
        return 1;

    // The list, made from the items a load gives.
    std::string listText;
    {
        Console console;
        listText = ChannelListFor(LoadQuietly(path, console, CLogLoader::Probe::MustExist).m_allLogs, kListLines);
    }
    const auto parsed = BenchClock::now();
    const CChannelList channels = CChannelList::Parse(listText);
    const double parseSeconds = SecondsSince(parsed);

    ReadOnce(path); // both timings start with the file in the page cache
    BestTimes read;
    BestTimes load;
    unsigned long sink = 0;
    TimeInTurns(
        runs, CLOCK_THREAD_CPUTIME_ID, [&]() { sink += ReadOnce(path); }, read, [&]() { LoadOnce(path); }, load);
    BestTimes plain;
    BestTimes named;
    long namedItems = 0;
    TimeInTurns(
        runs, CLOCK_THREAD_CPUTIME_ID, [&]() { LoadOnce(path); }, plain,
        [&]() { namedItems = LoadNamedOnce(path, channels); }, named);
    // The lookup alone over a list of 100,000 items (the hour's items again and again), for a recording far denser
    // than the hour's.
    LogList many;
    {
        Console console;
        const LoadedRecording loaded = LoadQuietly(path, console, CLogLoader::Probe::MustExist);
        while (!loaded.m_allLogs.empty() && many.size() < 100000)
            many.insert(many.end(), loaded.m_allLogs.begin(), loaded.m_allLogs.end());
    }
    double lookupCpu = 1e9;
    for (int r = 0; r < runs; ++r) {
        std::vector<int32_t> rules;
        const double from = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        channels.AppendRulesOf(many, rules);
        lookupCpu = std::min(lookupCpu, CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - from);
    }
    std::filesystem::remove_all(pattern);

    const double ratio = load.cpu / read.cpu;
    std::printf("items shown: %ld\n", items);
    std::printf("plain read, 64 KiB blocks: %.4f s CPU, %.4f s wall (best of %d)\n", read.cpu, read.wall, runs);
    std::printf("full load:                 %.4f s CPU, %.4f s wall (best of %d)\n", load.cpu, load.wall, runs);
    std::printf("ratio load/read, wall: %.2f\n", load.wall / read.wall);
    std::printf("ratio load/read, CPU:  %.2f (target <= %.1f) %s\n", ratio, kMaxRatio,
                ratio <= kMaxRatio ? "PASS" : "MISS");
    if (reset && before >= 0 && peak >= 0) {
        const double mib = static_cast<double>(peak - before) / 1024.0;
        std::printf("peak memory above start: %.2f MiB (target < %.0f MiB) %s\n", mib, kMaxPeakMiB,
                    mib < kMaxPeakMiB ? "PASS" : "MISS");
    } else {
        std::printf("peak memory: cannot be measured here (no /proc/self/clear_refs)\n");
    }
    const double namedRatio = named.cpu / plain.cpu;
    std::printf("channel list: %zu rules of %d lines (%zu problems), read in %.2f ms at the start\n",
                channels.Rules().size(), kListLines, channels.Problems().size(), parseSeconds * 1e3);
    std::printf("load without a channel list: %.4f s CPU, %.4f s wall (best of %d)\n", plain.cpu, plain.wall, runs);
    std::printf("load with the list, %ld of %ld items named: %.4f s CPU, %.4f s wall (best of %d)\n", namedItems, items,
                named.cpu, named.wall, runs);
    std::printf("the rules of %zu items looked up alone: %.2f ms CPU (best of %d)\n", many.size(), lookupCpu * 1e3,
                runs);
    std::printf("ratio with/without the list, wall: %.3f\n", named.wall / plain.wall);
    std::printf("ratio with/without the list, CPU:  %.3f (target <= %.2f) %s\n", namedRatio, kMaxNamedRatio,
                namedRatio <= kMaxNamedRatio ? "PASS" : "MISS");
    return sink == 42 ? 2 : 0; // keeps the reads from being optimised away
}
