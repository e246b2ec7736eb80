#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

// Small file helpers for the fixture writer's tests.
namespace fixture_test {

// A path in the test's scratch folder, unique to the running test and process: two test runs of one machine (two
// build folders, or a test run beside CI) must not write each other's files.
inline std::string TempPath(const std::string& name)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string stem = std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                       std::to_string(static_cast<long>(::getpid())) + "_" + name;
    for (char& c : stem)
        if (c == '/')
            c = '_';
    return ::testing::TempDir() + stem;
}

// The whole file; empty when it cannot be read.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t block[65536];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(file);
    return bytes;
}

inline uint32_t Little(const std::vector<uint8_t>& bytes, std::size_t at, int width)
{
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | bytes.at(at + static_cast<std::size_t>(i));
    return v;
}

// The samples after a 44-byte header.
inline std::vector<int16_t> SamplesOf(const std::vector<uint8_t>& file)
{
    std::vector<int16_t> samples;
    for (std::size_t i = 44; i + 1 < file.size(); i += 2)
        samples.push_back(static_cast<int16_t>(file[i] | (file[i + 1] << 8)));
    return samples;
}

} // namespace fixture_test
