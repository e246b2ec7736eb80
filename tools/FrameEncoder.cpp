/*
 * Builds the byte frames of the receiver's data channel and the per-mode information areas of term
 * records. Each mode builder returns a zeroed 38-byte area with only its fields filled in.
 * StartPayload and TermPayload turn records into payload bytes, and the two Encode frame functions
 * wrap them through EncodeFrame. EncodeFrame passes the payload's size on to
 * EncodeFrameWithLength, which writes the header byte twice, the length byte, the payload and a
 * checksum over everything before it. CorruptChecksum works on a finished frame.
 */
#include "tools/FrameEncoder.h"

#include <algorithm>

namespace {

// Values inside the information area are little-endian, unlike the big-endian frequency of a start record.
void PutLittle16(std::array<uint8_t, kTermInfoSize>& info, std::size_t at, uint16_t value)
{
    // Low byte first: 0x1234 puts 0x34 at at and 0x12 at at + 1. Callers must keep at + 1 below
    // 38, because operator[] does not check.
    info[at] = static_cast<uint8_t>(value & 0xFF);
    info[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Offsets below are into the information area, which begins at byte 4 of the term record.
constexpr std::size_t kAnalogSubMode = 0;
constexpr std::size_t kAnalogCtcssFlag = 1;
constexpr std::size_t kAnalogCtcssText = 2;
constexpr std::size_t kAnalogCtcssRoom = 6; // up to the DCS flag
constexpr std::size_t kAnalogDcsFlag = 8;
constexpr std::size_t kAnalogDcsCode = 10;

} // namespace

std::array<uint8_t, kTermInfoSize> AnalogInfo(uint8_t subMode, std::string_view ctcssText, int dcsCode)
{
    // The area starts zeroed, so absent flags read 0. A CTCSS text of 5 or fewer characters is
    // also left with a zero byte after it.
    std::array<uint8_t, kTermInfoSize> info{};
    info[kAnalogSubMode] = subMode;
    if (!ctcssText.empty()) {
        info[kAnalogCtcssFlag] = 1;
        // At most 6 characters, in bytes 2 to 7, so the text never reaches the DCS flag at byte 8.
        // "88.5" fills bytes 2 to 5 and leaves bytes 6 and 7 zero.
        const std::size_t n = std::min(ctcssText.size(), kAnalogCtcssRoom);
        std::copy_n(ctcssText.begin(), n, info.begin() + kAnalogCtcssText);
    }
    // A negative code leaves both the flag and the code zero. The cast keeps the low 16 bits, so
    // 65559 writes 23.
    if (dcsCode >= 0) {
        info[kAnalogDcsFlag] = 1;
        PutLittle16(info, kAnalogDcsCode, static_cast<uint16_t>(dcsCode));
    }
    return info;
}

std::array<uint8_t, kTermInfoSize> P25Info(uint16_t nac)
{
    std::array<uint8_t, kTermInfoSize> info{};
    PutLittle16(info, 0, nac);
    return info;
}

std::array<uint8_t, kTermInfoSize> DStarInfo(std::string_view text)
{
    std::array<uint8_t, kTermInfoSize> info{};
    // Bytes 0 to 36 hold the text or blanks, and byte 37 stays zero. "AB" gives 'A', 'B' and then
    // 35 blanks.
    for (std::size_t i = 0; i < kDStarTextSize; ++i)
        info[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : static_cast<uint8_t>(' ');
    return info;
}

std::array<uint8_t, kTermInfoSize> NxdnInfo(uint16_t wc, uint16_t ran, uint16_t hiwa, uint16_t uc)
{
    std::array<uint8_t, kTermInfoSize> info{};
    // The four values fill bytes 0 to 7 in argument order.
    PutLittle16(info, 0, wc);
    PutLittle16(info, 2, ran);
    PutLittle16(info, 4, hiwa);
    PutLittle16(info, 6, uc);
    return info;
}

std::array<uint8_t, kTermInfoSize> YaesuInfo(bool vw)
{
    std::array<uint8_t, kTermInfoSize> info{};
    info[0] = vw ? 1 : 0;
    return info;
}

std::array<uint8_t, kTermInfoSize> DmrInfo(uint16_t cc)
{
    std::array<uint8_t, kTermInfoSize> info{};
    PutLittle16(info, 0, cc);
    return info;
}

uint16_t FrameChecksum(const uint8_t* bytes, std::size_t count)
{
    uint16_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum = static_cast<uint16_t>(sum + bytes[i]);
    return sum;
}

std::vector<uint8_t> EncodeFrameWithLength(char header, uint8_t lengthByte, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> frame;
    // Five extra bytes: two header bytes, the length byte and the two checksum bytes.
    frame.reserve(payload.size() + 5);
    frame.push_back(static_cast<uint8_t>(header));
    frame.push_back(static_cast<uint8_t>(header));
    frame.push_back(lengthByte);
    frame.insert(frame.end(), payload.begin(), payload.end());
    // The sum is taken before the checksum bytes are appended, so it covers only the header, the
    // length byte and the payload.
    const uint16_t sum = FrameChecksum(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(sum >> 8));
    frame.push_back(static_cast<uint8_t>(sum & 0xFF));
    return frame;
}

std::vector<uint8_t> EncodeFrame(char header, const std::vector<uint8_t>& payload)
{
    // The length byte is the size modulo 256, so a 300-byte payload gets 44.
    return EncodeFrameWithLength(header, static_cast<uint8_t>(payload.size() & 0xFF), payload);
}

std::vector<uint8_t> StartPayload(const StartRecord& start)
{
    // The frequency goes big-endian: 145000000 is 0x08A48640 and is written as 08 A4 86 40. Each
    // int field keeps only its low byte, so a year of 1999 becomes 255.
    return {
        static_cast<uint8_t>(start.freqHz >> 24),
        static_cast<uint8_t>(start.freqHz >> 16),
        static_cast<uint8_t>(start.freqHz >> 8),
        static_cast<uint8_t>(start.freqHz),
        start.mode,
        static_cast<uint8_t>(start.year - 2000),
        static_cast<uint8_t>(start.month),
        static_cast<uint8_t>(start.day),
        static_cast<uint8_t>(start.hour),
        static_cast<uint8_t>(start.minute),
        static_cast<uint8_t>(start.second),
    };
}

std::vector<uint8_t> TermPayload(const TermRecord& term)
{
    std::vector<uint8_t> payload;
    payload.reserve(kTermPayloadSize);
    payload.push_back(term.level);
    payload.insert(payload.end(), term.info.begin(), term.info.end());
    return payload;
}

std::vector<uint8_t> EncodeStartFrame(const StartRecord& start)
{
    return EncodeFrame(kStartHeader, StartPayload(start));
}

std::vector<uint8_t> EncodeTermFrame(const TermRecord& term)
{
    return EncodeFrame(kTermHeader, TermPayload(term));
}

std::vector<uint8_t> CorruptChecksum(const std::vector<uint8_t>& frame)
{
    std::vector<uint8_t> bad = frame;
    // Inverting a byte always changes it, so the low checksum byte can no longer match.
    if (bad.size() >= 2)
        bad.back() = static_cast<uint8_t>(~bad.back());
    return bad;
}
