#include "archive/HeadHash.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t kPrime = 0xFF51AFD7ED558CCDull;

uint64_t Mix(uint64_t lane, uint64_t word)
{
    lane = (lane ^ word) * kPrime;
    return lane ^ (lane >> 32);
}

} // namespace

// Four lanes of eight bytes each per 32-byte round, so the processor works on them side by side.
void CHeadHash::Round(const unsigned char* bytes)
{
    for (int l = 0; l < 4; ++l) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + 8 * l, 8);
        m_lanes[l] = Mix(m_lanes[l], word);
    }
}

void CHeadHash::Add(const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    count = std::min(count, kHeadBytes - m_total);
    m_total += count;
    if (m_pendingCount > 0) {
        const std::size_t take = std::min(count, sizeof m_pending - m_pendingCount);
        std::memcpy(m_pending + m_pendingCount, bytes, take);
        m_pendingCount += take;
        bytes += take;
        count -= take;
        if (m_pendingCount < sizeof m_pending)
            return;
        Round(m_pending);
        m_pendingCount = 0;
    }
    for (; count >= sizeof m_pending; bytes += sizeof m_pending, count -= sizeof m_pending)
        Round(bytes);
    std::memcpy(m_pending, bytes, count);
    m_pendingCount = count;
}

uint64_t CHeadHash::Value() const
{
    uint64_t hash = m_total;
    for (const uint64_t lane : m_lanes)
        hash = Mix(hash, lane);
    for (std::size_t i = 0; i < m_pendingCount; ++i)
        hash = Mix(hash, m_pending[i]);
    return hash;
}
