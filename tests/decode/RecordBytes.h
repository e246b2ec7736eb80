#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tools/FrameEncoder.h"

// What the decoding tests add to the fixture writer's frame encoder: compact start records, raw information areas
// for layouts the per-mode builders do not make, and the frame buffer the decoder is handed.

inline constexpr int kFrameBufferSize = 50;

// A 145 MHz analog start record on the given date.
inline StartRecord Dated(int year, int month, int day, int hour, int minute, int second)
{
    StartRecord start;
    start.year = year;
    start.month = month;
    start.day = day;
    start.hour = hour;
    start.minute = minute;
    start.second = second;
    return start;
}

inline std::vector<uint8_t> StartFrame(uint32_t frequencyHz, int mode,
                                       StartRecord start = Dated(2024, 5, 1, 12, 34, 56))
{
    start.freqHz = frequencyHz;
    start.mode = static_cast<uint8_t>(mode);
    return EncodeStartFrame(start);
}

// A term record's information area addressed by record offset (4 to 41), zero except for the bytes set.
struct TermInfo {
    std::array<uint8_t, kTermInfoSize> bytes{};

    TermInfo& Set(int at, std::initializer_list<uint8_t> values)
    {
        for (uint8_t v : values)
            bytes[static_cast<size_t>(at++ - 4)] = v;
        return *this;
    }
    // A little-endian 16-bit value.
    TermInfo& Set16(int at, unsigned value)
    {
        return Set(at, {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)});
    }
    TermInfo& Text(int at, const char* text)
    {
        while (*text != '\0')
            bytes[static_cast<size_t>(at++ - 4)] = static_cast<uint8_t>(*text++);
        return *this;
    }
};

inline std::vector<uint8_t> TermFrame(int level, const std::array<uint8_t, kTermInfoSize>& info = {})
{
    return EncodeTermFrame(TermRecord{static_cast<uint8_t>(level), info});
}

// frame at offset 0 of a zeroed frame buffer, as the decoder is handed it.
inline std::array<uint8_t, kFrameBufferSize> InBuffer(const std::vector<uint8_t>& frame)
{
    std::array<uint8_t, kFrameBufferSize> buffer{};
    for (size_t i = 0; i < frame.size() && i < buffer.size(); ++i)
        buffer[i] = frame[i];
    return buffer;
}
