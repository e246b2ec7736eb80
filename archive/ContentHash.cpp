#include "archive/ContentHash.h"

#include <new>

// XXH3_state_t's layout, so that the state can be held by value.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(_WIN32)
// The library picks the widest vector unit of the processor it runs on. The Windows build compiles xxHash from its
// header alone (XXH_INLINE_ALL), without the dispatcher, which lives in the library.
#include <xxh_x86dispatch.h>
#endif

struct CContentHash::State {
    XXH3_state_t xxh;
};

void CContentHash::FreeState::operator()(State* state) const
{
    delete state;
}

CContentHash::CContentHash() : m_state(new State)
{
    XXH3_INITSTATE(&m_state->xxh);
    XXH3_64bits_reset(&m_state->xxh);
}

CContentHash::~CContentHash() = default;
CContentHash::CContentHash(CContentHash&&) noexcept = default;
CContentHash& CContentHash::operator=(CContentHash&&) noexcept = default;

void CContentHash::Add(const void* bytes, std::size_t count)
{
    if (count == 0)
        return;
    m_total += count;
    XXH3_64bits_update(&m_state->xxh, bytes, count);
}

uint64_t CContentHash::Value() const
{
    return XXH3_64bits_digest(&m_state->xxh);
}
