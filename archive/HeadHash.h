#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct XXH3_state_s;

// The hash of the first MiB of a recording, which tells a moved or renamed recording from another of the same
// size. Bytes are added in order, in pieces of any size; bytes past the first MiB are ignored. Fast rather than
// strong (64-bit XXH3): it tells files apart, it guards against nobody.
class CHeadHash {
public:
    static constexpr std::size_t kHeadBytes = std::size_t{1} << 20;

    CHeadHash();
    ~CHeadHash();
    CHeadHash(CHeadHash&&) noexcept;
    CHeadHash& operator=(CHeadHash&&) noexcept;

    void Add(const void* bytes, std::size_t count);
    // The bytes added so far, up to kHeadBytes.
    std::size_t Size() const { return m_total; }
    // The hash of the bytes added so far.
    uint64_t Value() const;

private:
    struct FreeState {
        void operator()(XXH3_state_s* state) const;
    };
    std::unique_ptr<XXH3_state_s, FreeState> m_state;
    std::size_t m_total = 0;
};
