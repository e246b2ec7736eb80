#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The hash of a recording's whole content, which tells a moved or renamed recording from another of the same size.
// Bytes are added in order, in pieces of any size. Fast rather than strong (64-bit XXH3): it tells files apart, it
// guards against nobody.
class CContentHash {
public:
    CContentHash();
    ~CContentHash();
    CContentHash(CContentHash&&) noexcept;
    CContentHash& operator=(CContentHash&&) noexcept;

    void Add(const void* bytes, std::size_t count);
    // The bytes added so far.
    uint64_t Size() const { return m_total; }
    // The hash of the bytes added so far.
    uint64_t Value() const;

private:
    // xxHash's state, kept out of this header: the header-only xxHash of the Windows build gives its types other
    // names than the library does.
    struct State;
    struct FreeState {
        void operator()(State* state) const;
    };
    std::unique_ptr<State, FreeState> m_state;
    uint64_t m_total = 0;
};
