#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

// Raw bytes of WAV files for the tests: headers with any field values, hostile ones included, written byte by byte
// so that the reader under test is checked against the file format and not against itself.
struct HeaderFields {
    uint16_t channels = 1;
    uint32_t rate = 19200;
    uint16_t blockAlign = 2;
    uint16_t bits = 16;
    uint32_t dataSize = 0;
};

inline void AppendLe(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string HeaderBytes(const HeaderFields& f)
{
    std::string h = "RIFF";
    AppendLe(h, f.dataSize + 36u, 4);
    h += "WAVEfmt ";
    AppendLe(h, 16, 4);
    AppendLe(h, 1, 2);
    AppendLe(h, f.channels, 2);
    AppendLe(h, f.rate, 4);
    AppendLe(h, static_cast<uint64_t>(f.rate) * f.blockAlign, 4);
    AppendLe(h, f.blockAlign, 2);
    AppendLe(h, f.bits, 2);
    h += "data";
    AppendLe(h, f.dataSize, 4);
    return h;
}

inline std::string SampleBytes(const std::vector<int16_t>& samples)
{
    std::string out;
    for (int16_t s : samples)
        AppendLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

// Samples 0, 1, 2, ... count - 1: any misplaced byte or sample shows.
inline std::vector<int16_t> Ramp(int count, int first = 0)
{
    std::vector<int16_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<int16_t>(first + i));
    return out;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t Le32At(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)));
    return v;
}

inline uint16_t Le16At(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) | (static_cast<uint8_t>(bytes.at(at + 1)) << 8));
}
