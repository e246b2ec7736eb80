#include "tools/AudioSynth.h"

#include <array>
#include <cmath>

namespace {

constexpr int kTableSize = 4096;
constexpr double kPi = 3.14159265358979323846;

// One cycle of a sine and one of a vowel-like buzz (a few harmonics falling off), both peaking near 1. Built once;
// a one-hour recording needs tens of millions of samples, and a table look-up keeps that fast.
struct WaveTables {
    std::array<float, kTableSize> sine{};
    std::array<float, kTableSize> voice{};

    WaveTables()
    {
        constexpr double weights[] = {1.0, 0.7, 0.5, 0.35, 0.2, 0.12, 0.08};
        double peak = 0.0;
        for (int i = 0; i < kTableSize; ++i) {
            const double x = 2.0 * kPi * i / kTableSize;
            sine[i] = static_cast<float>(std::sin(x));
            double v = 0.0;
            for (int h = 0; h < 7; ++h)
                v += weights[h] * std::sin((h + 1) * x);
            voice[i] = static_cast<float>(v);
            peak = std::fmax(peak, std::fabs(v));
        }
        for (float& v : voice)
            v = static_cast<float>(v / peak);
    }
};

const WaveTables& Tables()
{
    static const WaveTables tables;
    return tables;
}

float Lookup(const std::array<float, kTableSize>& table, double phase)
{
    int i = static_cast<int>(phase * kTableSize);
    if (i < 0)
        i = 0;
    if (i >= kTableSize)
        i = kTableSize - 1;
    return table[i];
}

// Advances a phase in cycles, keeping it in [0, 1). Returns true when it wrapped.
bool Advance(double& phase, double step)
{
    phase += step;
    if (phase < 1.0)
        return false;
    phase -= std::floor(phase);
    return true;
}

int Clamp16(double v)
{
    if (v > 32767.0)
        return 32767;
    if (v < -32768.0)
        return -32768;
    return static_cast<int>(std::lround(v));
}

} // namespace

CAudioSynth::CAudioSynth(int rate, uint64_t seed) : m_rate(rate > 0 ? rate : 19200), m_random(seed)
{
}

int CAudioSynth::Next(const AudioKind& kind)
{
    switch (kind.type) {
    case AudioKind::Type::Silence:
        return 0;
    case AudioKind::Type::Tone: {
        const double v = kind.amplitude * Lookup(Tables().sine, m_phase);
        Advance(m_phase, kind.toneHz / m_rate);
        return Clamp16(v);
    }
    case AudioKind::Type::Noise:
        return static_cast<int>(m_random.Range(-kind.amplitude, kind.amplitude));
    case AudioKind::Type::Speech:
        return Speech(kind.amplitude);
    }
    return 0;
}

int CAudioSynth::Speech(int amplitude)
{
    const WaveTables& tables = Tables();
    // Pitch wanders between about 100 and 160 Hz, as a talking voice does.
    const double pitch = 130.0 + 30.0 * Lookup(tables.sine, m_pitchPhase);
    Advance(m_pitchPhase, 0.6 / m_rate);

    // Each syllable rises and falls (half a sine); at its end the next one gets its own length, loudness, and
    // now and then a pause instead of sound.
    const double envelope = m_pause ? 0.0 : Lookup(tables.sine, m_syllablePhase * 0.5) * m_syllableGain;
    if (Advance(m_syllablePhase, m_syllableHz / m_rate)) {
        m_syllableHz = 2.5 + 3.0 * m_random.Unit();
        m_syllableGain = 0.4 + 0.6 * m_random.Unit();
        m_pause = m_random.Chance(0.15);
    }

    const double buzz = Lookup(tables.voice, m_phase);
    Advance(m_phase, pitch / m_rate);
    const double breath = 0.04 * (2.0 * m_random.Unit() - 1.0);
    return Clamp16(amplitude * envelope * (buzz + breath));
}
