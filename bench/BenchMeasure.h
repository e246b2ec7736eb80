#pragma once

// What the benchmarks measure besides time: plain reads of a file to hold a load against, and this process's memory.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
