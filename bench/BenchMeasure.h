#pragma once

// What the benchmarks measure: the wall clock and processor time, plain reads of a file to hold a load against, and
// this process's memory.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using BenchClock = std::chrono::steady_clock;

// Wall-clock seconds since from.
inline double SecondsSince(BenchClock::time_point from)
{
    return std::chrono::duration<double>(BenchClock::now() - from).count();
}

// Processor time in seconds, user and system, of clock: CLOCK_THREAD_CPUTIME_ID (this thread) or
// CLOCK_PROCESS_CPUTIME_ID (all threads). Unlike the wall clock it leaves out the time other programs on a busy
// machine take the processor away.
inline double CpuSeconds(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The best (shortest) wall-clock and processor times of several runs of one thing.
struct BestTimes {
    double wall = 1e9;
    double cpu = 1e9;
    void Take(double wallSeconds, double cpuSeconds)
    {
        wall = std::min(wall, wallSeconds);
        cpu = std::min(cpu, cpuSeconds);
    }
};

// Runs first and second runs times each, taking turns so that neither always runs right after the other has warmed
// the caches, and keeps the best times of each, processor time on clock.
template <class First, class Second>
void TimeInTurns(int runs, clockid_t clock, First first, BestTimes& firstBest, Second second, BestTimes& secondBest)
{
    for (int r = 0; r < 2 * runs; ++r) {
        const BenchClock::time_point wall = BenchClock::now();
        const double cpu = CpuSeconds(clock);
        const bool isFirst = (r & 1) == (r / 2 & 1);
        if (isFirst)
            first();
        else
            second();
        (isFirst ? firstBest : secondBest).Take(SecondsSince(wall), CpuSeconds(clock) - cpu);
    }
}

// Reads the file in 64 KiB blocks and returns a sum of its bytes, so the reads cannot be left out.
inline unsigned long ReadOnce(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::vector<unsigned char> block(64 * 1024);
    unsigned long sum = 0;
    ssize_t n;
    while ((n = ::read(fd, block.data(), block.size())) > 0)
        sum += block[static_cast<std::size_t>(n) - 1];
    ::close(fd);
    return sum;
}

// A status field of this process in KiB, -1 when it cannot be read.
inline long StatusKiB(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long value = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return value;
}

// Resets the peak resident size to the current one; false when the kernel does not allow it.
inline bool ResetPeak()
{
    std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (refs == nullptr)
        return false;
    const bool ok = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && ok;
}
