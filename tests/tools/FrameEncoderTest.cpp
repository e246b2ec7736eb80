/*
 * Checks the frame encoder byte by byte: each table row builds a frame with EncodeFrame,
 * EncodeStartFrame, EncodeTermFrame or a helper and compares it with bytes written out by hand. A
 * frame is its marker twice, a length byte, the payload and a 16-bit sum of all earlier bytes,
 * high byte first: 0x2D + 0x2D + 0x01 + 0x7F = 0xDA gives the first row's 0x00 0xDA. Further tests
 * cover text padding and cutting, the sizes the reader expects, checksum corruption and the sum's
 * wrap.
 */
#include "tools/FrameEncoder.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Expected frames are written out by hand: the leading bytes that matter, zeros up to size - 2, then the checksum
// summed by hand.
struct FrameCase {
    const char* name;
    // Captureless lambdas in the table turn into this function pointer.
    Bytes (*make)();
    Bytes head;
    std::size_t size;
    uint8_t checksumHigh;
    uint8_t checksumLow;
};

const FrameCase kFrameCases[] = {
    {"OneBytePayload", [] { return EncodeFrame('-', {0x7F}); }, {0x2D, 0x2D, 0x01, 0x7F}, 6, 0x00, 0xDA},
    {"StartRecord",
     [] {
         StartRecord s;
         s.freqHz = 145000000; // 0x08A48640
         s.mode = kModeDStar;
         s.year = 2024;
         s.month = 5;
         s.day = 1;
         s.hour = 12;
         s.minute = 34;
         s.second = 56;
         return EncodeStartFrame(s);
     },
     {0x2D, 0x2D, 0x0B, 0x08, 0xA4, 0x86, 0x40, 0x03, 0x18, 0x05, 0x01, 0x0C, 0x22, 0x38},
     16,
     0x02,
     0x5E},
    {"AnalogTermWithCtcssAndDcs",
     [] {
         return EncodeTermFrame({56, AnalogInfo(1, "88.5", 19)});
     },
     {0x44, 0x44, 0x27, 0x38, 0x01, 0x01, '8', '8', '.', '5', 0x00, 0x00, 0x01, 0x00, 0x13, 0x00},
     44,
     0x01,
     0xD0},
    {"AnalogTermWithoutTones",
     [] {
         return EncodeTermFrame({0, AnalogInfo(2)});
     },
     {0x44, 0x44, 0x27, 0x00, 0x02},
     44,
     0x00,
     0xB1},
    {"NxdnTermValuesLittleEndian",
     [] {
         return EncodeTermFrame({0, NxdnInfo(228, 5, 12345, 7)});
     },
     {0x44, 0x44, 0x27, 0x00, 0xE4, 0x00, 0x05, 0x00, 0x39, 0x30, 0x07, 0x00},
     44,
     0x02,
     0x08},
    {"P25TermNac",
     [] {
         return EncodeTermFrame({20, P25Info(0x293)});
     },
     {0x44, 0x44, 0x27, 0x14, 0x93, 0x02},
     44,
     0x01,
     0x58},
    {"YaesuTermVw",
     [] {
         return EncodeTermFrame({0, YaesuInfo(true)});
     },
     {0x44, 0x44, 0x27, 0x00, 0x01},
     44,
     0x00,
     0xB0},
    {"YaesuTermDn",
     [] {
         return EncodeTermFrame({0, YaesuInfo(false)});
     },
     {0x44, 0x44, 0x27, 0x00, 0x00},
     44,
     0x00,
     0xAF},
    {"DmrTermColourCode",
     [] {
         return EncodeTermFrame({0, DmrInfo(7)});
     },
     {0x44, 0x44, 0x27, 0x00, 0x07, 0x00},
     44,
     0x00,
     0xB6},
    {"LengthByteThatLies",
     [] {
         return EncodeFrameWithLength('-', 46, {0xAA, 0xBB});
     },
     {0x2D, 0x2D, 0x2E, 0xAA, 0xBB},
     7,
     0x01,
     0xED},
    {"ChecksumCorrupted",
     [] { return CorruptChecksum(EncodeFrame('-', {0x7F})); },
     {0x2D, 0x2D, 0x01, 0x7F},
     6,
     0x00,
     0x25},
};

class FrameEncoding : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameEncoding, MatchesHandComputedBytes)
{
    const FrameCase& c = GetParam();
    Bytes expected = c.head;
    // Pads the hand-written head with zeros up to where the checksum begins.
    expected.resize(c.size - 2, 0);
    expected.push_back(c.checksumHigh);
    expected.push_back(c.checksumLow);
    EXPECT_EQ(c.make(), expected);
}

INSTANTIATE_TEST_SUITE_P(FrameEncoder, FrameEncoding, ::testing::ValuesIn(kFrameCases), CaseName());

TEST(FrameEncoder, DStarText_PaddedWithBlanksTo37)
{
    const Bytes frame = EncodeTermFrame({100, DStarInfo("CQCQCQ  JA1ABC  /ID51 HELLO")});
    ASSERT_EQ(frame.size(), kTermFrameSize);
    const std::string text(frame.begin() + 4, frame.begin() + 4 + 37);
    EXPECT_EQ(text, "CQCQCQ  JA1ABC  /ID51 HELLO          ");
    EXPECT_EQ(frame[41], 0); // the 38th byte of the area is not part of the text
    // The last two bytes are the sum over the 42 before them.
    EXPECT_EQ(frame[42], 0x08);
    EXPECT_EQ(frame[43], 0xC7);
}

TEST(FrameEncoder, DStarText_LongerThan37_IsCut)
{
    const auto info = DStarInfo(std::string(40, 'A'));
    EXPECT_EQ(info[36], 'A');
    EXPECT_EQ(info[37], 0);
}

TEST(FrameEncoder, AnalogCtcss_SixCharactersFillTheRoomWithoutTerminator_LongerIsCut)
{
    // Seven characters where six fit: the sixth fills the area, the seventh is dropped, and code
    // 0x1FF is stored low byte first, FF 01.
    const auto info = AnalogInfo(1, "1234567", 0x1FF);
    EXPECT_EQ(std::string(info.begin() + 2, info.begin() + 8), "123456");
    EXPECT_EQ(info[8], 1); // the DCS flag follows the text directly
    EXPECT_EQ(info[10], 0xFF);
    EXPECT_EQ(info[11], 0x01);
}

TEST(FrameEncoder, EveryStartAndTermFrame_HasTheLengthAndSizeTheReaderExpects)
{
    // Default records still make frames of full size with the fixed length byte, 11 for start and
    // 39 for term.
    const Bytes start = EncodeStartFrame({});
    const Bytes term = EncodeTermFrame({});
    EXPECT_EQ(start.size(), 16u);
    EXPECT_EQ(start[2], 11);
    EXPECT_EQ(term.size(), 44u);
    EXPECT_EQ(term[2], 39);
}

TEST(FrameEncoder, CorruptChecksum_AlwaysDiffersInTheChecksumOnly)
{
    // Tries every value of the first payload byte, so every low byte of the good sum is met.
    for (int b = 0; b < 256; ++b) {
        const Bytes good = EncodeFrame('D', {static_cast<uint8_t>(b), 0x10});
        const Bytes bad = CorruptChecksum(good);
        ASSERT_EQ(bad.size(), good.size());
        EXPECT_TRUE(std::equal(good.begin(), good.end() - 2, bad.begin()));
        const uint16_t goodSum = static_cast<uint16_t>(good[good.size() - 2] << 8 | good.back());
        const uint16_t badSum = static_cast<uint16_t>(bad[bad.size() - 2] << 8 | bad.back());
        EXPECT_NE(goodSum, badSum) << "payload byte " << b;
        // The corrupted sum must also disagree with a sum worked afresh over the unchanged bytes.
        EXPECT_NE(badSum, FrameChecksum(bad.data(), bad.size() - 2));
    }
}

TEST(FrameEncoder, Checksum_WrapsAt65536)
{
    // 300 × 255 = 76,500 overflows 16 bits, and only the remainder 76,500 - 65,536 = 10,964 is
    // kept.
    const Bytes many(300, 0xFF); // 76500
    EXPECT_EQ(FrameChecksum(many.data(), many.size()), 76500 - 65536);
}

} // namespace
