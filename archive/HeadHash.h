#pragma once

#include <cstddef>
#include <cstdint>

// The hash of the first MiB of a recording, which tells a moved or renamed recording from another of the same
// size. Bytes are added in order, in pieces of any size; bytes past the first MiB are ignored. Fast rather than
// strong: it tells files apart, it guards against nobody.
class CHeadHash {
public:
    static constexpr std::size_t kHeadBytes = std::size_t{1} << 20;

    void Add(const void* bytes, std::size_t count);
    // The bytes added so far, up to kHeadBytes.
    std::size_t Size() const { return m_total; }
    // The hash of the bytes added so far.
    uint64_t Value() const;

private:
    void Round(const unsigned char* bytes);

    uint64_t m_lanes[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
    unsigned char m_pending[32] = {};
    std::size_t m_pendingCount = 0;
    std::size_t m_total = 0;
};
