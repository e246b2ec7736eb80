#include "archive/ContentHash.h"

#include <new>

#include <xxhash.h>
#if defined(__x86_64__) || defined(_M_X64)
// The library picks the widest vector unit of the processor it runs on.
#include <xxh_x86dispatch.h>
#endif

void CContentHash::FreeState::operator()(XXH3_state_s* state) const
{
    XXH3_freeState(state);
}

CContentHash::CContentHash() : m_state(XXH3_createState())
{
    if (!m_state)
        throw std::bad_alloc();
    XXH3_64bits_reset(m_state.get());
}

CContentHash::~CContentHash() = default;
CContentHash::CContentHash(CContentHash&&) noexcept = default;
CContentHash& CContentHash::operator=(CContentHash&&) noexcept = default;

void CContentHash::Add(const void* bytes, std::size_t count)
{
    if (count == 0)
        return;
    m_total += count;
    XXH3_64bits_update(m_state.get(), bytes, count);
}

uint64_t CContentHash::Value() const
{
    return XXH3_64bits_digest(m_state.get());
}
