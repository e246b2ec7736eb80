#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Builds the frames a VORKEN receiver writes into its data channel: a start record in a "--" frame when a
// transmission begins and a term record in a "DD" frame when it ends. This encoder is written apart from the program's
// decoder on purpose, so that tests can hold one against the other.
//
// A frame is: two header bytes ("--" or "DD"), a length byte L, L payload bytes, then a 16-bit checksum, high byte
// first, which is the sum of the header, the length byte and the payload modulo 65536.

// Mode numbers of a start record.
inline constexpr uint8_t kModeAnalog = 1;
inline constexpr uint8_t kModeP25 = 2;
inline constexpr uint8_t kModeDStar = 3;
inline constexpr uint8_t kModeEj47 = 4;
inline constexpr uint8_t kModeNxdn = 5;
inline constexpr uint8_t kModeDpmr = 6;
inline constexpr uint8_t kModeYaesu = 7;
inline constexpr uint8_t kModeDmr = 8;

inline constexpr char kStartHeader = '-';
inline constexpr char kTermHeader = 'D';
inline constexpr std::size_t kStartPayloadSize = 11;
inline constexpr std::size_t kTermPayloadSize = 39;
inline constexpr std::size_t kStartFrameSize = kStartPayloadSize + 5; // 16
inline constexpr std::size_t kTermFrameSize = kTermPayloadSize + 5;   // 44
inline constexpr std::size_t kTermInfoSize = 38;
// Characters a D-STAR text of a term record carries.
inline constexpr std::size_t kDStarTextSize = 37;

// What a start record says. Every field goes into one byte as given (year as year - 2000), so out-of-range values
// (mode 9, month 13, year 1999) can be written on purpose.
struct StartRecord {
    uint32_t freqHz = 145000000;
    uint8_t mode = kModeAnalog;
    int year = 2024;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// What a term record says: the level byte (shown negated as the level) and the 38-byte information area, whose
// layout depends on the mode of the start record it closes. The builders below lay it out per mode.
struct TermRecord {
    uint8_t level = 0;
    std::array<uint8_t, kTermInfoSize> info{};
};

// ANALOG: sub-mode (0 to 8 are known), then a CTCSS text such as "88.5" (none when empty; at most 6 characters are
// kept, and a text of 5 or fewer is followed by a zero byte) and a DCS code (none when negative; the low 16 bits are
// written).
std::array<uint8_t, kTermInfoSize> AnalogInfo(uint8_t subMode, std::string_view ctcssText = {}, int dcsCode = -1);
// P25: the network access code.
std::array<uint8_t, kTermInfoSize> P25Info(uint16_t nac);
// D-STAR: the 37-character text. A shorter text is padded with blanks, a longer one is cut at 37.
std::array<uint8_t, kTermInfoSize> DStarInfo(std::string_view text);
// T98/NXDN: the four 16-bit values.
std::array<uint8_t, kTermInfoSize> NxdnInfo(uint16_t wc, uint16_t ran, uint16_t hiwa, uint16_t uc);
// YAESU: VW when vw is true, else DN.
std::array<uint8_t, kTermInfoSize> YaesuInfo(bool vw);
// DMR: the colour code.
std::array<uint8_t, kTermInfoSize> DmrInfo(uint16_t cc);

// The 16-bit sum of count bytes, each taken as unsigned, modulo 65536.
uint16_t FrameChecksum(const uint8_t* bytes, std::size_t count);

// A frame with header byte header ('-' or 'D', written twice; any byte is accepted to make unknown headers), the
// payload's size as its length byte, the payload and a correct checksum. A payload over 255 bytes gets the low byte
// of its size as the length byte.
std::vector<uint8_t> EncodeFrame(char header, const std::vector<uint8_t>& payload);
// The same with a length byte that need not match the payload (0 or 46 to make the reader give up); the checksum is
// still the correct sum of what is written. To make a truncated frame, resize the result.
std::vector<uint8_t> EncodeFrameWithLength(char header, uint8_t lengthByte, const std::vector<uint8_t>& payload);

// The 11-byte payload of a start record: frequency big-endian, mode, year - 2000, month, day, hour, minute, second.
std::vector<uint8_t> StartPayload(const StartRecord& start);
// The 39-byte payload of a term record: level, then the information area.
std::vector<uint8_t> TermPayload(const TermRecord& term);

// The 16-byte "--" frame of a start record.
std::vector<uint8_t> EncodeStartFrame(const StartRecord& start);
// The 44-byte "DD" frame of a term record.
std::vector<uint8_t> EncodeTermFrame(const TermRecord& term);

// A copy of frame whose checksum no longer matches (its last byte is inverted). A frame shorter than 2 bytes comes
// back unchanged.
std::vector<uint8_t> CorruptChecksum(const std::vector<uint8_t>& frame);
