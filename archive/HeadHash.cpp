/*
 * Hashes at most the first kHeadBytes added, with 64-bit XXH3 fed in pieces. The library allocates
 * the state, and FreeState hands it back to XXH3_freeState.
 */
#include "archive/HeadHash.h"

#include <algorithm>
#include <new>

#include <xxhash.h>
#if defined(__x86_64__) || defined(_M_X64)
// The library picks the widest vector unit of the processor it runs on.
#include <xxh_x86dispatch.h>
#endif

void CHeadHash::FreeState::operator()(XXH3_state_s* state) const
{
    XXH3_freeState(state);
}

CHeadHash::CHeadHash() : m_state(XXH3_createState())
{
    // An allocation failure becomes bad_alloc, so no object exists with a null state.
    if (!m_state)
        throw std::bad_alloc();
    XXH3_64bits_reset(m_state.get());
}

CHeadHash::~CHeadHash() = default;
CHeadHash::CHeadHash(CHeadHash&&) noexcept = default;
CHeadHash& CHeadHash::operator=(CHeadHash&&) noexcept = default;

void CHeadHash::Add(const void* bytes, std::size_t count)
{
    // Input is cut at the limit. With 1,000,000 bytes added, a 100,000-byte piece contributes only
    // 48,576.
    count = std::min(count, kHeadBytes - m_total);
    if (count == 0)
        return;
    m_total += count;
    XXH3_64bits_update(m_state.get(), bytes, count);
}

uint64_t CHeadHash::Value() const
{
    return XXH3_64bits_digest(m_state.get());
}
