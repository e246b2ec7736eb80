#pragma once

#include <cstdint>

// A small pseudo-random source (SplitMix64) that gives the same numbers for a seed on every machine and library,
// which the standard distributions do not promise. Recordings made from a seed must come out byte for byte alike.
class CRandom {
public:
    explicit CRandom(uint64_t seed) : m_state(seed) {}

    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A whole number from lo to hi, both included; lo when hi is below lo.
    int64_t Range(int64_t lo, int64_t hi)
    {
        if (hi <= lo)
            return lo;
        const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
        return lo + static_cast<int64_t>(Next() % span);
    }

    // A number in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

    // True with probability p.
    bool Chance(double p) { return Unit() < p; }

private:
    uint64_t m_state;
};
