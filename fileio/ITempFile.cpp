#include "fileio/ITempFile.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace {

constexpr std::string_view kPrefix = ".kolvane-";
constexpr std::string_view kSuffix = ".partial";
constexpr std::size_t kRandomChars = 6;
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// splitmix64: spreads a counter and the clock over all 64 bits.
uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

bool InAlphabet(char c)
{
    return kAlphabet.find(c) != std::string_view::npos;
}

} // namespace

std::string TempFileName()
{
    // Not a secret, only unlikely to meet another writer's name: every name is created exclusively, and a name that
    // is taken is simply followed by another.
    static std::atomic<uint64_t> counter{0};
    const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    uint64_t bits = Mix(now ^ Mix(counter.fetch_add(1) ^ reinterpret_cast<uintptr_t>(&counter)));
    std::string name(kPrefix);
    for (std::size_t i = 0; i < kRandomChars; ++i) {
        name += kAlphabet[bits % kAlphabet.size()];
        bits /= kAlphabet.size();
    }
    name += kSuffix;
    return name;
}

bool IsTempFileName(std::string_view name)
{
    if (name.size() != kPrefix.size() + kRandomChars + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix))
        return false;
    for (const char c : name.substr(kPrefix.size(), kRandomChars)) {
        if (!InAlphabet(c))
            return false;
    }
    return true;
}
