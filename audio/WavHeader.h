#pragma once

#include <cstddef>
#include <cstdint>

// The canonical 44-byte RIFF/WAVE header, little-endian, as it lies at the start of every file CSound reads or
// writes. Nothing in it is validated when reading; the samples are taken to start at byte 44.
struct WavHeader {
    char riff[4];       // "RIFF"
    uint32_t riffSize;  // data size + 36
    char wave[4];       // "WAVE"
    char fmt[4];        // "fmt "
    uint32_t fmtSize;   // 16
    uint16_t formatTag; // 1, PCM
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t byteRate;   // rate x channels x bits / 8
    uint16_t blockAlign; // channels x bits / 8
    uint16_t bitsPerSample;
    char data[4];     // "data"
    int32_t dataSize; // read as a signed value: the sample count and the end of the data follow from it
};
static_assert(sizeof(WavHeader) == 44, "WavHeader must be the 44 bytes of the file header");

inline constexpr std::size_t kWavHeaderBytes = sizeof(WavHeader);

// The header as it lies in the file's first 44 bytes, and back.
WavHeader DecodeWavHeader(const uint8_t* raw);
void EncodeWavHeader(const WavHeader& header, uint8_t* raw);
// The header CSound writes for a new file and keeps for a device: PCM, rates and block align worked out from the
// arguments, data size 0.
WavHeader BuildWavHeader(int ch, int bit, int smpl);
