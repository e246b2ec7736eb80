/*
 * Checks two parts of the frame reader. CheckSignature looks for "VORKEN" spelled in bits 1 to 8
 * of up to 64 16-bit samples, before the first zero character. GetLogFrame is a byte-at-a-time
 * state machine: it hunts for a doubled '-' or 'D' header, then takes a length byte, the payload
 * and a two-byte checksum into the caller's buffer. The stream cases feed bytes one by one and
 * record the index at which each frame completes, the console trace and the final state. Other
 * tests cover query calls, Reset, the process-wide reader and a long random stream.
 */
#include "decode/FrameReader.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/decode/RecordBytes.h"
#include "tests/support/CaseName.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- Signature ---------------------------------------------------------------------------------------------------

// Samples whose bits 1 to 8 spell text from index at, with bit 0 and the high bits set as given.
std::vector<int16_t> SignatureSamples(const std::string& text, int at, int16_t fill, int16_t bits)
{
    // All 64 samples start as fill, so a fill whose bits 1 to 8 are zero ends the search before a
    // text placed later is reached, as the BehindZeroCharacter cases expect.
    std::vector<int16_t> samples(64, fill);
    // Each character is shifted up one bit and or-ed with bits, so the character sits in bits 1 to
    // 8 and bits supplies bit 0 and the high bits; at plus the text size must stay within 64.
    for (size_t i = 0; i < text.size(); ++i)
        samples[static_cast<size_t>(at) + i] =
            static_cast<int16_t>(static_cast<uint16_t>(bits) | (static_cast<uint8_t>(text[i]) << 1));
    return samples;
}

struct SignatureCase {
    const char* name;
    std::string text;
    int at;
    int16_t fill; // every other sample
    int16_t bits; // or-ed into the signature's samples: bit 0 and bits 9 to 15
    // count is the sample count handed to CheckSignature; zero and negative counts must find
    // nothing.
    int count;
    bool expected;
};

// A blank in bits 1 to 8 with bit 0 clear is a non-zero character that is not part of the
// signature, so it neither ends the search nor matches.
constexpr int16_t kBlank = ' ' << 1;

// The six characters starting at index 58 just fit in 64 samples, and a count of 63 cuts off the
// 'N'. The last case puts "VORKE" at 59, so only a sample beyond the 64th could complete it.
const SignatureCase kSignatureCases[] = {
    {"AtStart", "VORKEN", 0, kBlank, 0, 64, true},
    {"InLastSixCharacters", "VORKEN", 58, kBlank, 0, 64, true},
    {"Bit0Ignored", "VORKEN", 10, kBlank, 1, 64, true},
    // -170 style samples: the sign bits do not reach the character.
    {"HighBitsIgnored", "VORKEN", 10, kBlank, static_cast<int16_t>(0xFE01), 64, true},
    {"BehindZeroCharacter", "VORKEN", 20, 0, 0, 64, false},
    {"ZeroCharacterFromBit0Only", "VORKEN", 20, 1, 0, 64, false},
    {"SmallLetters", "vorken", 0, kBlank, 0, 64, false},
    {"Broken", "VORK N", 0, kBlank, 0, 64, false},
    {"FewerSamplesCutTheText", "VORKEN", 58, kBlank, 0, 63, false},
    {"FewerSamplesEnough", "VORKEN", 0, kBlank, 0, 6, true},
    {"NoSamples", "VORKEN", 0, kBlank, 0, 0, false},
    {"NegativeCount", "VORKEN", 0, kBlank, 0, -5, false},
    {"MoreThan64UsesOnly64", "VORKE", 59, kBlank, 0, 200, false},
};

class SignatureTest : public testing::TestWithParam<SignatureCase> {};

TEST_P(SignatureTest, CheckSignature_Samples_FindsVorkenBeforeFirstZero)
{
    const SignatureCase& c = GetParam();
    std::vector<int16_t> samples = SignatureSamples(c.text, c.at, c.fill, c.bits);
    // Samples past the 64th spell the missing 'N' so that reading beyond 64 would be noticed.
    samples.resize(static_cast<size_t>(std::max(c.count, 64)), static_cast<int16_t>('N' << 1));
    EXPECT_EQ(CheckSignature(samples.data(), c.count), c.expected);
}

INSTANTIATE_TEST_SUITE_P(FrameReader, SignatureTest, testing::ValuesIn(kSignatureCases), CaseName());

TEST(FrameReader, CheckSignature_NegativeSample_GivesBits1To8)
{
    // -170 carries 0xAB; an 0xAB in front of "VORKEN" must not end the text.
    std::vector<int16_t> samples = SignatureSamples("VORKEN", 1, kBlank, 0);
    // As 16 bits, -170 is 0xFF56; shifted right once and masked to 8 bits, it gives 0xAB, a
    // non-zero character.
    samples[0] = -170;
    EXPECT_TRUE(CheckSignature(samples.data()));
    samples[0] = -32768; // carries 0x00: ends the text at once
    EXPECT_FALSE(CheckSignature(samples.data()));
}

// ---- Frame reader ------------------------------------------------------------------------------------------------

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Repeat(uint8_t b, size_t n)
{
    return Bytes(n, b);
}

// The smallest frame is a doubled '-' header, length 1, payload 0x7F and checksum 0x00DA, written
// high byte first. The checksum is 0x2D + 0x2D + 0x01 + 0x7F = 218.
const Bytes kMinimal = {0x2D, 0x2D, 0x01, 0x7F, 0x00, 0xDA};

struct StreamCase {
    const char* name;
    Bytes bytes;
    unsigned bufSize;
    std::vector<size_t> completions; // indices of the bytes that complete a frame
    // trace is the exact console text the reader writes while the bytes go through, and finalState
    // is GetState() after the last byte, showing where a cut-off frame left the reader.
    std::string trace;
    FrameReader::State finalState;
};

// After a frame, a single header byte completes the next header when it matches that frame's
// header: a 'D' after a '-' frame still needs both bytes. A header byte inside a payload does not
// resync. With a length of 0 or over 45, the reader gives up once 45 bytes follow the length byte.
// A buffer below 44 bytes drops every byte. A 50-byte frame in a 44- or 49-byte buffer is given
// up.
const StreamCase kStreamCases[] = {
    {"MinimalFrame_Completes", kMinimal, 1024, {5}, "", FrameReader::State::Hunt},
    {"ChecksumBytesSwapped_FormatError",
     {0x2D, 0x2D, 0x01, 0x7F, 0xDA, 0x00},
     1024,
     {},
     "format error!\n",
     FrameReader::State::Hunt},
    {"TermHeader_Completes", EncodeFrame('D', {0x7F}), 1024, {5}, "", FrameReader::State::Hunt},
    {"NoiseBeforeHeader_Skipped",
     Concat({{0x00, 0x2D, 0x41, 0x44}, kMinimal}),
     1024,
     {9},
     "",
     FrameReader::State::Hunt},
    {"SingleDashAfterStartFrame_CompletesHeader",
     Concat({kMinimal, {0x2D, 0x01, 0x7F, 0x00, 0xDA}}),
     1024,
     {5, 10},
     "",
     FrameReader::State::Hunt},
    {"SingleDAfterStartFrame_NeedsBothBytes",
     Concat({kMinimal, {0x44, 0x01, 0x7F, 0x01, 0x08}, EncodeFrame('D', {0x7F})}),
     1024,
     {5, 16},
     "",
     FrameReader::State::Hunt},
    {"SingleDAfterTermFrame_CompletesHeader",
     Concat({EncodeFrame('D', {0x7F}), {0x44, 0x01, 0x7F, 0x01, 0x08}}),
     1024,
     {5, 10},
     "",
     FrameReader::State::Hunt},
    {"SyncKeptAfterRefusedFrame",
     Concat({{0x2D, 0x2D, 0x01, 0x7F, 0xDA, 0x00}, {0x2D, 0x01, 0x7F, 0x00, 0xDA}}),
     1024,
     {10},
     "format error!\n",
     FrameReader::State::Hunt},
    {"HeaderBytesInsidePayload_NotResynced",
     EncodeFrame('-', {0x2D, 0x2D, 0x44, 0x44}),
     1024,
     {8},
     "",
     FrameReader::State::Hunt},
    {"BytesSummedUnsigned", EncodeFrame('-', {0xFF, 0xFF, 0x80}), 1024, {7}, "", FrameReader::State::Hunt},
    {"Length45_Completes", EncodeFrame('-', Repeat(0x33, 45)), 1024, {49}, "", FrameReader::State::Hunt},
    {"Length44_Completes", EncodeFrame('D', Repeat(0x44, 44)), 1024, {48}, "", FrameReader::State::Hunt},
    {"Length46_GivesUpAtByte45AndHunts",
     Concat({{0x2D, 0x2D, 46}, Repeat(0x11, 45), {0x2D, 0x01, 0x7F, 0x00, 0xDA}}),
     1024,
     {52},
     "size error\n",
     FrameReader::State::Hunt},
    {"Length0_GivesUpAtByte45AndHunts",
     Concat({{0x44, 0x44, 0}, Repeat(0x11, 45), {0x44}}),
     1024,
     {},
     "size error\n",
     FrameReader::State::Length},
    {"CutShort_StaysInFrame", {0x2D, 0x2D, 0x05, 0x01}, 1024, {}, "", FrameReader::State::Payload},
    {"CutInChecksum_StaysInFrame", {0x2D, 0x2D, 0x01, 0x7F, 0x00}, 1024, {}, "", FrameReader::State::Checksum},
    {"BufferOf43_DropsEveryByte",
     kMinimal,
     43,
     {},
     "buff size error\nbuff size error\nbuff size error\nbuff size error\nbuff size error\nbuff size error\n",
     FrameReader::State::Hunt},
    {"BufferOf44_HoldsTermRecord", EncodeFrame('D', Repeat(0x01, 39)), 44, {43}, "", FrameReader::State::Hunt},
    {"BufferOf44_GivesUpLongerFrame",
     Concat({EncodeFrame('-', Repeat(0x01, 45)), kMinimal}),
     44,
     {55},
     "size error\n",
     FrameReader::State::Hunt},
    {"BufferOf49_GivesUpAtLastChecksumByte",
     EncodeFrame('-', Repeat(0x01, 45)),
     49,
     {},
     "size error\n",
     FrameReader::State::Hunt},
};

class FrameStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(FrameStreamTest, GetLogFrame_ByteStream_CompletesExpectedFrames)
{
    const StreamCase& c = GetParam();
    std::string trace;
    Console console(&trace);
    FrameReader reader(console);
    // Exactly bufSize bytes, so a write past the stated size is caught by the address checker.
    std::vector<uint8_t> buf(std::max(c.bufSize, 1u), 0xEE);
    std::vector<size_t> completions;
    // GetLogFrame returns true only on the byte that completes a frame, so the recorded index is
    // that frame's last checksum byte.
    for (size_t i = 0; i < c.bytes.size(); ++i) {
        if (!reader.GetLogFrame(0, buf.data(), c.bytes[i], c.bufSize))
            continue;
        completions.push_back(i);
        // The frame stands at offset 0: doubled header, then everything from the length byte on as received.
        const size_t length = buf[2];
        // This guards the subtraction below: with i as the last checksum byte, the length byte
        // came in at i - length - 2, which needs i >= length + 2.
        ASSERT_GE(i + 1, length + 3);
        EXPECT_EQ(buf[0], buf[1]);
        EXPECT_TRUE(buf[0] == '-' || buf[0] == 'D');
        // Compares length + 3 bytes at buffer offset 2 (the length byte, payload and both checksum
        // bytes) with the input. For kMinimal, completing at i = 5 with length 1, that is input
        // bytes 2 to 5.
        EXPECT_TRUE(std::equal(buf.begin() + 2, buf.begin() + static_cast<long>(length) + 5,
                               c.bytes.begin() + static_cast<long>(i - length - 2)))
            << "frame ending at byte " << i;
    }
    EXPECT_EQ(completions, c.completions);
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(reader.GetState(), c.finalState);
}

INSTANTIATE_TEST_SUITE_P(FrameReader, FrameStreamTest, testing::ValuesIn(kStreamCases), CaseName());

TEST(FrameReader, GetLogFrame_Query_ReportsHalfFrameAndChangesNothing)
{
    std::string trace;
    Console console(&trace);
    FrameReader reader(console);
    uint8_t buf[kFrameBufferSize] = {};

    // On a fresh reader, a query with a null buffer and size 0 answers false and prints nothing.
    EXPECT_FALSE(reader.GetLogFrame(1, nullptr, 0x2D, 0));
    EXPECT_EQ(trace, "");

    bool completed = false;
    std::string queries;
    for (uint8_t b : kMinimal) {
        // Bytes are fed in mode 0, and the frame must still complete on the sixth byte despite the
        // queries between them.
        completed = reader.GetLogFrame(0, buf, b, sizeof buf);
        trace.clear();
        // A query with a header byte and a tiny size must neither feed the byte nor check the size.
        EXPECT_FALSE(reader.GetLogFrame(1, buf, 0x2D, 1));
        // Each query is classed as '.' for no trace, 'q' for the in-frame message, or '?' for
        // anything else.
        queries += trace.empty() ? '.' : (trace == "state nokori!\n" ? 'q' : '?');
    }
    EXPECT_TRUE(completed);
    // Only while a frame is under way, from the second header byte to the first checksum byte,
    // does a query print its message. After the first byte and after completion it prints nothing.
    EXPECT_EQ(queries, ".qqqq.");
}

TEST(FrameReader, GetLogFrame_AfterReset_HuntsLikeANewReader)
{
    std::string trace;
    Console console(&trace);
    FrameReader reader(console);
    uint8_t buf[kFrameBufferSize] = {};
    // A finished '-' frame, so a lone '-' could stand for the next header, followed by a header
    // and length 5 that leave the reader mid-payload.
    for (uint8_t b : kMinimal)
        reader.GetLogFrame(0, buf, b, sizeof buf);
    for (uint8_t b : {0x2D, 0x2D, 0x05})
        reader.GetLogFrame(0, buf, b, sizeof buf);
    ASSERT_EQ(reader.GetState(), FrameReader::State::Payload);

    reader.Reset();
    EXPECT_EQ(reader.GetState(), FrameReader::State::Hunt);
    // The sync register is cleared too: a single '-' no longer completes a header.
    const Bytes single = {0x2D, 0x01, 0x7F, 0x00, 0xDA};
    int frames = 0;
    for (uint8_t b : single)
        frames += reader.GetLogFrame(0, buf, b, sizeof buf) ? 1 : 0;
    EXPECT_EQ(frames, 0);
    // The doubled header then gives one frame as on a new reader, and nothing was printed at any
    // point.
    for (uint8_t b : kMinimal)
        frames += reader.GetLogFrame(0, buf, b, sizeof buf) ? 1 : 0;
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(trace, "");
}

TEST(FrameReader, GetLogFrame_ProcessReader_WritesToProcessConsole)
{
    std::string trace;
    // The free GetLogFrame goes through ProcessFrameReader, whose messages go to Console::Process;
    // that console is pointed at trace here.
    Console::Process().SetBuffer(&trace);
    // The process-wide reader keeps its state between tests, so it is reset before use.
    ProcessFrameReader().Reset();
    uint8_t buf[kFrameBufferSize] = {};
    int frames = 0;
    for (uint8_t b : {0x2D, 0x2D, 0x01, 0x7F, 0xDA, 0x00})
        frames += GetLogFrame(0, buf, b, sizeof buf) ? 1 : 0;
    // After the refused frame, a lone '-' still completes the header, as in the
    // SyncKeptAfterRefusedFrame case.
    for (uint8_t b : {0x2D, 0x01, 0x7F, 0x00, 0xDA})
        frames += GetLogFrame(0, buf, b, sizeof buf) ? 1 : 0;
    // The console is switched off and the reader reset again, so this test's buffer pointer and
    // reader state do not reach later tests.
    Console::Process().SetOff();
    ProcessFrameReader().Reset();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(trace, "format error!\n");
}

// Random bytes rich in header bytes, with real frames among them: every reported frame really is one, and nothing
// is written past the buffer.
TEST(FrameReader, GetLogFrame_RandomBytes_ReportsOnlyFramesThatCheck)
{
    // A fixed seed gives the same stream on every run.
    std::mt19937 random(20240501);
    const uint8_t favourites[] = {0x2D, 0x44, 0x01, 0x00};
    Bytes stream;
    int written = 0;
    while (stream.size() < 1000000) {
        // About one chunk in four is an encoded frame with 1 to 45 random payload bytes; the rest
        // are noise runs of 1 to 60 bytes.
        if (random() % 4 == 0) {
            Bytes payload(1 + random() % 45);
            for (uint8_t& b : payload)
                b = static_cast<uint8_t>(random());
            const Bytes frame = EncodeFrame(random() % 2 == 0 ? '-' : 'D', payload);
            stream.insert(stream.end(), frame.begin(), frame.end());
            ++written;
            continue;
        }
        for (uint32_t n = 1 + random() % 60; n > 0; --n) {
            const uint32_t r = random();
            // When bits 8 and 9 of r are both clear (one time in four), the byte is the favourite
            // picked by the low two bits; otherwise it is bits 16 to 23 of r.
            stream.push_back((r & 0x300) == 0 ? favourites[r & 3] : static_cast<uint8_t>(r >> 16));
        }
    }

    Console quiet;
    FrameReader reader(quiet);
    std::vector<uint8_t> buf(kFrameBufferSize);
    int frames = 0;
    for (uint8_t b : stream) {
        if (!reader.GetLogFrame(0, buf.data(), b, static_cast<unsigned>(buf.size())))
            continue;
        ++frames;
        // A reported frame always leaves the reader hunting.
        ASSERT_EQ(reader.GetState(), FrameReader::State::Hunt);
        const size_t length = buf[2];
        ASSERT_TRUE(length >= 1 && length <= 45) << length;
        unsigned sum = 0;
        for (size_t k = 0; k < length + 3; ++k)
            sum += buf[k];
        // The stored checksum is the low 16 bits of the sum of the header, length and payload
        // bytes, high byte first.
        EXPECT_EQ(sum & 0xFFFF, (buf[length + 3] << 8u) | buf[length + 4]);
    }
    // A random run before a frame can swallow its header, so not every frame written is found.
    EXPECT_GT(frames, written / 4);
    // Noise now and then forms a frame whose checksum holds, so a small excess over the written
    // count is allowed.
    EXPECT_LE(frames, written + 10);
}

} // namespace
