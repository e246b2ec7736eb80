#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/AudioSynth.h"
#include "tools/FrameEncoder.h"

// What a demo recording holds.
struct DemoOptions {
    double minutes = 3.0;
    int transmissions = 40;
    uint64_t seed = 1;
    int rate = 19200;
};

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

// The most transmissions that fit a demo of these minutes at this rate (each needs a slot of a few hundred samples);
// 0 when the minutes or the rate are out of range.
int DemoMaxTransmissions(double minutes, int rate);

// True when MakeDemo can lay out options: minutes above 0 with data under 2 GiB (the header's data size is read as
// a signed 32-bit number), a rate from kDemoMinRate to kDemoMaxRate, and 0 to DemoMaxTransmissions transmissions.
bool DemoFits(const DemoOptions& options);

// Writes a demo recording to path: the signature, then options.transmissions transmissions spread over the minutes
// with silence between them, each with a start and a term record and audible audio (speech-like or a tone). Modes
// cycle through all eight (each one present when there are 8 or more), frequencies lie between 26 and 1300 MHz,
// levels between 20 and 120, dates in 2024 and 2025, and some transmissions last under one second. The same
// options give the same file, byte for byte. The file is streamed, so an hour takes little memory. When placed is
// given it receives what was laid down, in order. Returns false when !DemoFits(options) (nothing is written) or the
// file cannot be created or written.
bool MakeDemo(const std::string& path, const DemoOptions& options = {},
              std::vector<DemoTransmission>* placed = nullptr);
