#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/AudioSynth.h"
#include "tools/FrameEncoder.h"

// What a demo recording holds.
struct DemoOptions {
    double minutes = 3.0;
    // Transmissions of at least one second, the ones a load keeps; the short ones come on top where there is room.
    int transmissions = 40;
    uint64_t seed = 1;
    int rate = 19200;
    // 0: every transmission draws its own frequency and mode-specific details, so nearly each is a channel of its
    // own. N above 0: the transmissions are drawn from a plan of N channels (each a fixed frequency, mode and
    // information area), the same plan for every seed, as a receiver hears the same channels day after day.
    int channels = 0;
    // -1: the recording starts at a time of 2024 or 2025 drawn from the seed. Else it starts this many seconds after
    // 1970/01/01 00:00:00 as the receiver's clock reads (no time zone), from 2000 to before 2200, so that recordings
    // can follow one another as a receiver's do; the rest of the file is as with -1.
    int64_t start = -1;
};

// The most channels a plan may hold.
inline constexpr int kDemoMaxChannels = 100000;

// One transmission laid into a demo recording, as a test or benchmark may want to check it.
struct DemoTransmission {
    StartRecord start;
    TermRecord term;
    int64_t startPosition = 0; // position of the start frame's last byte
    int64_t termPosition = 0;  // position of the term frame's last byte
    AudioKind audio;
    bool shortOne = false; // made under one second on purpose
};

inline constexpr int kDemoMinRate = 8000;
inline constexpr int kDemoMaxRate = 192000;

// The samples one kept transmission needs at the least: a little silence, its start frame and one second of the
// decoder's count (19200 positions) up to its term frame's last byte.
inline constexpr int64_t kDemoKeptSlot = 19200 + 16 + 8 + 8;
// The most samples a demo holds: the WAV header's sizes are unsigned 32-bit numbers, the RIFF size 36 bytes above
// the data size. Past 2 GiB of data the data size reads as negative, and a load then reads to the end of the file.
inline constexpr int64_t kDemoMaxSamples = (0xFFFFFFFFll - 36) / 2;

// The most kept transmissions that fit a demo of these minutes at this rate, packed as tightly as a kept one allows
// (kDemoKeptSlot each); 0 when the minutes or the rate are out of range.
int DemoMaxTransmissions(double minutes, int rate);

// True when MakeDemo can lay out options: minutes above 0 with at most kDemoMaxSamples samples (4 GiB of data), a
// rate from kDemoMinRate to kDemoMaxRate, 0 to DemoMaxTransmissions transmissions, 0 to kDemoMaxChannels channels and a start of -1 or from 2000 to
// before 2200.
bool DemoFits(const DemoOptions& options);

// Writes a demo recording to path: the signature, then options.transmissions transmissions of at least one second
// spread over the minutes with silence between them, each with a start and a term record and audible audio
// (speech-like or a tone). Where the minutes leave room, a transmission under one second comes before every eighth
// one (the fifth, the thirteenth, ...), on top of the options.transmissions, so that a load keeps exactly
// options.transmissions items; a tight layout has none. Modes cycle through all eight (each one present when there
// are 8 or more), frequencies lie between 26 and 1300 MHz, levels between 20 and 120, dates in 2024 and 2025 (or
// from options.start on). With
// options.channels above 0, each transmission's frequency, mode and information area are those of a channel of the
// plan (channel k has mode k % 8 + 1, so each mode is present with 8 or more channels; with fewer the modes are
// those of the plan; two channels of a plan may come out alike). The same options give the same file, byte for byte.
// The file is streamed, so an hour takes little memory. When placed is given it receives what was laid down, in
// order, short ones included. Returns false when !DemoFits(options)
// (nothing is written) or the file cannot be created or written.
bool MakeDemo(const std::string& path, const DemoOptions& options = {},
              std::vector<DemoTransmission>* placed = nullptr);
