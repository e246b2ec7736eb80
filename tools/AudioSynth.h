#pragma once

#include <cstdint>

#include "tools/Random.h"

// The sound laid under the data channel of a made recording.
struct AudioKind {
    enum class Type { Silence, Tone, Noise, Speech };

    Type type = Type::Silence;
    double toneHz = 1000.0; // Tone only
    int amplitude = 0;      // peak value, up to 32767

    static AudioKind Silence() { return {}; }
    static AudioKind Tone(double hz, int amplitude = 8000) { return {Type::Tone, hz, amplitude}; }
    static AudioKind Noise(int amplitude = 3000) { return {Type::Noise, 0.0, amplitude}; }
    // Voice-like bursts: a buzzing vowel sound whose pitch drifts, in syllables of varying loudness with pauses.
    static AudioKind Speech(int amplitude = 9000) { return {Type::Speech, 0.0, amplitude}; }
};

// Makes audio one sample at a time. Phases run on from one call to the next, so a tone interrupted by data samples or
// split over several calls stays continuous. The same rate and seed give the same samples on every machine. The hot
// path looks values up in tables and allocates nothing.
class CAudioSynth {
public:
    CAudioSynth(int rate, uint64_t seed);

    // The next audio value for kind, in -32768..32767. Bit 0 may be either; the writer decides what goes there.
    int Next(const AudioKind& kind);

private:
    int Speech(int amplitude);

    double m_rate;
    double m_phase = 0.0;         // tone and voice, in cycles
    double m_pitchPhase = 0.0;    // slow drift of the voice's pitch
    double m_syllablePhase = 0.0; // position within the current syllable
    double m_syllableHz = 4.0;
    double m_syllableGain = 1.0;
    bool m_pause = false;
    CRandom m_random;
};
