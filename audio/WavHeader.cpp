/*
 * Converts the WavHeader struct to and from the 44 little-endian bytes at the start of a WAVE
 * file, and builds the header for a new PCM file. Get16/Get32 and Put16/Put32 do the byte order,
 * so the result is the same on any host. DecodeWavHeader and EncodeWavHeader use the same fixed
 * offsets, so a header round-trips unchanged.
 */
#include "audio/WavHeader.h"

#include <cstring>

namespace {

// Low byte first: bytes {0x34, 0x12} give 0x1234.
uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

// Reads fixed offsets 0 to 43 with no check of the tags or sizes, so raw must hold at least 44
// bytes.
WavHeader DecodeWavHeader(const uint8_t* raw)
{
    WavHeader h{};
    std::memcpy(h.riff, raw + 0, 4);
    h.riffSize = Get32(raw + 4);
    std::memcpy(h.wave, raw + 8, 4);
    std::memcpy(h.fmt, raw + 12, 4);
    h.fmtSize = Get32(raw + 16);
    h.formatTag = Get16(raw + 20);
    h.channels = Get16(raw + 22);
    h.sampleRate = Get32(raw + 24);
    h.byteRate = Get32(raw + 28);
    h.blockAlign = Get16(raw + 32);
    h.bitsPerSample = Get16(raw + 34);
    std::memcpy(h.data, raw + 36, 4);
    // The field is read unsigned and then taken as signed, so a stored size above INT32_MAX
    // becomes negative.
    h.dataSize = static_cast<int32_t>(Get32(raw + 40));
    return h;
}

void EncodeWavHeader(const WavHeader& h, uint8_t* raw)
{
    std::memcpy(raw + 0, h.riff, 4);
    Put32(raw + 4, h.riffSize);
    std::memcpy(raw + 8, h.wave, 4);
    std::memcpy(raw + 12, h.fmt, 4);
    Put32(raw + 16, h.fmtSize);
    Put16(raw + 20, h.formatTag);
    Put16(raw + 22, h.channels);
    Put32(raw + 24, h.sampleRate);
    Put32(raw + 28, h.byteRate);
    Put16(raw + 32, h.blockAlign);
    Put16(raw + 34, h.bitsPerSample);
    std::memcpy(raw + 36, h.data, 4);
    Put32(raw + 40, static_cast<uint32_t>(h.dataSize));
}

// The header OpenWrite writes and the device modes keep. The rates are worked out in 32-bit signed arithmetic as
// the file format has always had them, with the wrap of out-of-range arguments made explicit.
WavHeader BuildWavHeader(int ch, int bit, int smpl)
{
    WavHeader h{};
    std::memcpy(h.riff, "RIFF", 4);
    // Data size 0 plus 36; a writer must raise this as samples are added.
    h.riffSize = 36;
    std::memcpy(h.wave, "WAVE", 4);
    std::memcpy(h.fmt, "fmt ", 4);
    h.fmtSize = 16;
    h.formatTag = 1;
    h.channels = static_cast<uint16_t>(ch);
    h.sampleRate = static_cast<uint32_t>(smpl);
    const uint32_t rateBits = static_cast<uint32_t>(smpl) * static_cast<uint32_t>(ch) * static_cast<uint32_t>(bit);
    // For example, 44100 Hz stereo 16-bit: 44100 x 2 x 16 = 1411200 bits, / 8 = 176400 bytes per
    // second.
    h.byteRate = static_cast<uint32_t>(static_cast<int32_t>(rateBits) / 8);
    const uint32_t frameBits = static_cast<uint32_t>(ch) * static_cast<uint32_t>(bit);
    // Stereo 16-bit: 2 x 16 / 8 = 4 bytes per sample frame.
    h.blockAlign = static_cast<uint16_t>(static_cast<int32_t>(frameBits) / 8);
    h.bitsPerSample = static_cast<uint16_t>(bit);
    std::memcpy(h.data, "data", 4);
    h.dataSize = 0;
    return h;
}
