#pragma once

#include <cstdint>

// The format handed to a sound device when it opens: 16-bit or 8-bit PCM, interleaved channels.
struct WaveFormat {
    uint16_t formatTag = 0; // 1, PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0; // block align x rate
    uint16_t blockAlign = 0;     // channels x bits / 8
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0; // 0: no extra format bytes
};
