/*
 * Tests CRecordingWriter, which makes mono 16-bit WAV recordings. Sample bit 0 marks a data byte
 * held in bits 1 to 8, and position p lies at sample index p + 63 after a 64-sample signature.
 * Placement tests check that frames land on their expected positions under silence, tone, noise
 * and speech and leave the audio's upper bits alone. Other tests cover audio levels, signature
 * bits, transmission spacing, the canonical and overridden WAV headers, and a streamed file
 * matching the in-memory form. The rest cover failing and finished writers, seed reproducibility
 * and WriteFileBytes.
 */
#include "tools/RecordingWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tools/TestFiles.h"
#include "tests/support/CaseName.h"

namespace {

using fixture_test::Little;
using fixture_test::ReadFileBytes;
using fixture_test::SamplesOf;
using fixture_test::TempPath;

int DataByte(int16_t s)
{
    // Bits 1 to 8; for example 0x83 gives 0x41.
    return (s >> 1) & 0xFF;
}

// The sample at position p sits at index p + 63.
int16_t At(const CRecordingWriter& w, int64_t position)
{
    // at() throws on a bad index, so a wrong position fails the test instead of reading past the
    // end.
    return w.Samples().at(static_cast<std::size_t>(position + 63));
}

TEST(RecordingWriter, Positions_FollowTheDecodersCount)
{
    CRecordingWriter w;
    // Before the signature the position is -63, so the 64 signature samples bring it to 1.
    EXPECT_EQ(w.Position(), -63);
    w.Signature();
    EXPECT_EQ(w.Position(), 1);
    EXPECT_EQ(w.SampleCount(), 64);
    // Fills audio up to position 100, so the next frame byte lands exactly there: 64 + 100 = 164
    // samples.
    w.AudioTo(100);
    w.Frame({0x41});
    EXPECT_EQ(w.LastDataPosition(), 100);
    EXPECT_EQ(w.SampleCount(), 164);
    EXPECT_EQ(At(w, 100), 0x83); // 131: byte 0x41 with the data flag, over silence
    // A target already passed is refused and writes nothing; the position stays 101.
    EXPECT_FALSE(w.AudioTo(50));
    EXPECT_EQ(w.Position(), 101);
}

struct PlacementCase {
    const char* name;
    std::vector<uint8_t> bytes;
    // Samples of audio between consecutive data bytes; 0 packs the bytes side by side.
    int64_t gap;
    AudioKind under;
};

const PlacementCase kPlacementCases[] = {
    {"ConsecutiveOverSilence", {0x2D, 0x2D, 0x01, 0x7F, 0x00, 0xDA}, 0, AudioKind::Silence()},
    {"SpacedOverSilence", {0x00, 0xFF, 0x80, 0x01}, 7, AudioKind::Silence()},
    {"ConsecutiveUnderTone", {0x00, 0xFF, 0x80, 0x01, 0x55, 0xAA}, 0, AudioKind::Tone(700, 30000)},
    {"SpacedUnderNoise", {0x00, 0xFF, 0x80, 0x01, 0x55, 0xAA}, 3, AudioKind::Noise(32767)},
    {"SpacedUnderSpeech", {0x44, 0x44, 0x27, 0xFE}, 500, AudioKind::Speech(32767)},
};

class DataPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(DataPlacement, EachByteReadsBackAtItsPositionWithTheFlagAndNothingElseCarriesData)
{
    const PlacementCase& c = GetParam();
    CRecordingWriter w;
    w.Signature();
    // 1000 samples without data first.
    w.Audio(1000, c.under); // let the tone or voice grow loud under the data
    const int64_t first = w.Position();
    ASSERT_TRUE(w.Frame(c.bytes, c.gap, c.under));
    // A byte every gap + 1 positions: six bytes at gap 0 end at first + 5, four bytes at gap 7 at
    // first + 21.
    const int64_t step = c.gap + 1;
    EXPECT_EQ(w.LastDataPosition(), first + static_cast<int64_t>(c.bytes.size() - 1) * step);

    std::vector<uint8_t> readBack;
    // Scans every position after the signature, so any stray flagged sample off the grid is
    // caught.
    for (int64_t p = 1; p < w.Position(); ++p) {
        const int16_t s = At(w, p);
        if ((s & 1) == 0)
            continue;
        EXPECT_EQ((p - first) % step, 0) << "data flag at position " << p;
        readBack.push_back(static_cast<uint8_t>(DataByte(s)));
    }
    EXPECT_EQ(readBack, c.bytes);
}

TEST_P(DataPlacement, AudioUnderTheDataKeepsItsUpperBits)
{
    const PlacementCase& c = GetParam();
    // Two writers with the same seed make the same audio: one plain, one with the data laid in.
    CRecordingWriter plain;
    CRecordingWriter data;
    plain.Signature();
    data.Signature();
    plain.Audio(1000, c.under);
    data.Audio(1000, c.under);
    const int64_t first = data.Position();
    // Exactly the span the frame covers: (bytes − 1) × (gap + 1) + 1 samples, keeping both writers
    // in step.
    plain.Audio(static_cast<int64_t>(c.bytes.size() - 1) * (c.gap + 1) + 1, c.under);
    data.Frame(c.bytes, c.gap, c.under);
    ASSERT_EQ(plain.SampleCount(), data.SampleCount());
    bool loudSomewhere = false;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        const int64_t p = first + static_cast<int64_t>(i) * (c.gap + 1);
        // Masking off bits 0 to 8 leaves only the audio's share: the data may replace those bits
        // and nothing above them.
        EXPECT_EQ(At(data, p) & ~0x1FF, At(plain, p) & ~0x1FF) << "byte " << i;
        // Needs at least one loud data sample unless the audio is silence, so the comparison above
        // is not made only between zeros.
        loudSomewhere = loudSomewhere || std::abs(At(data, p)) >= 1024;
    }
    EXPECT_EQ(loudSomewhere, c.under.type != AudioKind::Type::Silence);
}

INSTANTIATE_TEST_SUITE_P(RecordingWriter, DataPlacement, ::testing::ValuesIn(kPlacementCases), CaseName());

struct AudioCase {
    const char* name;
    AudioKind kind;
    int minPeak; // 0: must be silent
};

const AudioCase kAudioCases[] = {
    {"Silence", AudioKind::Silence(), 0},
    {"Tone", AudioKind::Tone(1000, 8000), 7000},
    {"LoudestTone", AudioKind::Tone(440, 32767), 32000},
    {"Noise", AudioKind::Noise(3000), 2500},
    {"LoudestNoise", AudioKind::Noise(32767), 30000},
    {"Speech", AudioKind::Speech(9000), 3000},
    {"LoudestSpeech", AudioKind::Speech(32767), 12000},
};

class AudioSamples : public ::testing::TestWithParam<AudioCase> {};

// Checks that audio alone never sets the data flag and reaches its expected peak.
TEST_P(AudioSamples, HaveBitZeroClearedAndAreAudible)
{
    const AudioCase& c = GetParam();
    CRecordingWriter w;
    w.Signature();
    // Three seconds at 19200 Hz.
    w.Audio(3 * 19200, c.kind);
    int peak = 0;
    for (int64_t p = 1; p < w.Position(); ++p) {
        const int16_t s = At(w, p);
        ASSERT_EQ(s & 1, 0) << "position " << p;
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    if (c.minPeak == 0)
        EXPECT_EQ(peak, 0);
    else
        EXPECT_GE(peak, c.minPeak);
}

INSTANTIATE_TEST_SUITE_P(RecordingWriter, AudioSamples, ::testing::ValuesIn(kAudioCases), CaseName());

TEST(RecordingWriter, Speech_HasPausesBetweenBursts)
{
    CRecordingWriter w;
    // No signature here, so every sample is speech.
    w.Audio(10 * 19200, AudioKind::Speech(10000));
    // Count 50 ms windows that are nearly quiet and ones that are loud: speech has both.
    int quiet = 0;
    int loud = 0;
    // 960 samples is 50 ms at 19200 Hz.
    for (std::size_t start = 0; start + 960 <= w.Samples().size(); start += 960) {
        int peak = 0;
        for (std::size_t i = start; i < start + 960; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(w.Samples()[i])));
        quiet += peak < 1500;
        loud += peak > 4000;
    }
    EXPECT_GT(quiet, 5);
    EXPECT_GT(loud, 50);
}

TEST(RecordingWriter, Signature_CarriesTheTextInBits1To8AndBit0AsAsked)
{
    CRecordingWriter w;
    const uint64_t mask = 0x8000000000000005ull; // samples 0, 2 and 63
    w.Signature("VORKEN", mask);
    ASSERT_EQ(w.Samples().size(), 64u);
    const std::string text = "VORKEN";
    for (int i = 0; i < 64; ++i) {
        const int16_t s = w.Samples()[static_cast<std::size_t>(i)];
        // The six text bytes fill samples 0 to 5; the rest carry byte 0.
        const int expected = i < 6 ? static_cast<uint8_t>(text[static_cast<std::size_t>(i)]) : 0;
        EXPECT_EQ(DataByte(s), expected) << i;
        EXPECT_EQ(s & 1, static_cast<int>((mask >> i) & 1)) << i;
        // Bits 9 and up stay zero: signature samples hold only the byte and the flag.
        EXPECT_EQ(s & ~0x1FF, 0) << i;
    }
    EXPECT_EQ(w.Samples()[0], 172 + 1); // 'V' with bit 0 set
    // 'V' is 86, and 86 shifted left once is 172.
    EXPECT_EQ(w.Samples()[1], 158);     // 'O' with bit 0 clear
}

TEST(RecordingWriter, Signature_LongerThan64_IsCutAndHighCharactersKept)
{
    CRecordingWriter w;
    // 70 characters, of which only the first 64 become signature samples.
    std::string text(70, 'x');
    text[58] = 'V';
    text[63] = static_cast<char>(0xAB);
    w.Signature(text);
    ASSERT_EQ(w.SampleCount(), 64);
    EXPECT_EQ(DataByte(w.Samples()[58]), 'V');
    // 0xAB comes back whole, not sign-extended from char.
    EXPECT_EQ(DataByte(w.Samples()[63]), 0xAB);
}

TEST(RecordingWriter, Transmission_TermEndsLengthPositionsAfterStart)
{
    CRecordingWriter w;
    w.Signature();
    w.Audio(10);
    StartRecord start;
    start.mode = kModeDmr;
    const TermRecord term{77, DmrInfo(3)};
    // After Audio(10) the start frame's 16 bytes take positions 11 to 26. The length 19200 is
    // counted from the start frame's last byte, giving 11 + 15 + 19200 for the term frame's last
    // byte.
    ASSERT_TRUE(w.Transmission(start, term, 19200));
    const int64_t termEnd = w.LastDataPosition();
    EXPECT_EQ(termEnd, 11 + 15 + 19200);

    // The data bytes, in order, are exactly the two frames; the start frame ends where it should.
    std::vector<uint8_t> bytes;
    int64_t startEnd = 0;
    for (int64_t p = 1; p < w.Position(); ++p) {
        if (At(w, p) & 1) {
            bytes.push_back(static_cast<uint8_t>(DataByte(At(w, p))));
            if (bytes.size() == kStartFrameSize)
                startEnd = p;
        }
    }
    std::vector<uint8_t> expected = EncodeStartFrame(start);
    const std::vector<uint8_t> termFrame = EncodeTermFrame(term);
    expected.insert(expected.end(), termFrame.begin(), termFrame.end());
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(termEnd - startEnd, 19200);
}

TEST(RecordingWriter, Transmission_ShorterThanTheTermFrame_IsRefusedAndWritesNothing)
{
    CRecordingWriter w;
    w.Signature();
    // The start frame takes positions 1 to 16. A length of 44 puts the term frame's 44 bytes
    // straight after it, ending at 60; 43 would overlap and is refused.
    EXPECT_FALSE(w.Transmission({}, {}, 43));
    EXPECT_EQ(w.SampleCount(), 64);
    EXPECT_TRUE(w.Transmission({}, {}, 44)); // the term frame right behind the start frame
    EXPECT_EQ(w.LastDataPosition(), 16 + 44);
}

TEST(RecordingWriter, CanonicalHeader_FieldsAndSizes)
{
    CRecordingWriter w;
    w.Signature();
    // 64 + 936 = 1000 samples: 2000 data bytes plus a 44-byte header, and a RIFF size of 2044 − 8
    // = 2036.
    w.Audio(936); // 1000 samples in all
    const std::vector<uint8_t> file = w.FileBytes();
    ASSERT_EQ(file.size(), 2044u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(Little(file, 4, 4), 2036u);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    // fmt chunk of 16 bytes, PCM format 1, one channel, 19200 Hz, byte rate 19200 × 2, block align
    // 2, 16 bits.
    EXPECT_EQ(Little(file, 16, 4), 16u);
    EXPECT_EQ(Little(file, 20, 2), 1u);
    EXPECT_EQ(Little(file, 22, 2), 1u);
    EXPECT_EQ(Little(file, 24, 4), 19200u);
    EXPECT_EQ(Little(file, 28, 4), 38400u);
    EXPECT_EQ(Little(file, 32, 2), 2u);
    EXPECT_EQ(Little(file, 34, 2), 16u);
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
    EXPECT_EQ(Little(file, 40, 4), 2000u);
    EXPECT_EQ(SamplesOf(file), w.Samples());
}

struct HeaderCase {
    const char* name;
    void (*set)(WavHeaderOverride&);
    // The header values expected after the override.
    uint32_t channels, rate, byteRate, blockAlign, bits, dataSize, riffSize;
};

// 100 samples at 8000 Hz unless overridden.
const HeaderCase kHeaderCases[] = {
    {"Canonical", [](WavHeaderOverride&) {}, 1, 8000, 16000, 2, 16, 200, 236},
    {"DataSizeLiesLarger", [](WavHeaderOverride& o) { o.dataSize = 1000000; }, 1, 8000, 16000, 2, 16, 1000000, 1000036},
    {"DataSizeTopBitSet", [](WavHeaderOverride& o) { o.dataSize = 0x80000000u; }, 1, 8000, 16000, 2, 16, 0x80000000u,
     0x80000024u},
    {"TwoChannels", [](WavHeaderOverride& o) { o.channels = 2; }, 2, 8000, 32000, 4, 16, 200, 236},
    {"EightBits", [](WavHeaderOverride& o) { o.bitsPerSample = 8; }, 1, 8000, 8000, 1, 8, 200, 236},
    {"TwentyFourBits", [](WavHeaderOverride& o) { o.bitsPerSample = 24; }, 1, 8000, 24000, 3, 24, 200, 236},
    {"ZeroBits", [](WavHeaderOverride& o) { o.bitsPerSample = 0; }, 1, 8000, 0, 0, 0, 200, 236},
    {"BlockAlignZero", [](WavHeaderOverride& o) { o.blockAlign = 0; }, 1, 8000, 16000, 0, 16, 200, 236},
    {"RiffSizeAlone", [](WavHeaderOverride& o) { o.riffSize = 7; }, 1, 8000, 16000, 2, 16, 200, 7},
    {"OtherRate", [](WavHeaderOverride& o) { o.sampleRate = 44100; }, 1, 44100, 88200, 2, 16, 200, 236},
};

class HeaderOverride : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderOverride, WritesTheFieldsAskedForAndDerivesTheRest)
{
    const HeaderCase& c = GetParam();
    const std::string path = TempPath("h.wav");
    {
        // No signature, so 100 samples give 200 data bytes and a RIFF size of 236. Per the table,
        // an override of channels or bits also changes byte rate and block align, while overriding
        // block align or RIFF size changes only that field.
        CRecordingWriter w(path, 8000);
        WavHeaderOverride override;
        c.set(override);
        w.OverrideHeader(override);
        w.Audio(100);
        ASSERT_TRUE(w.Finish());
    }
    const std::vector<uint8_t> file = ReadFileBytes(path);
    // 44 + 200: the data written does not follow the header's claims.
    ASSERT_EQ(file.size(), 244u); // the samples are written whatever the header says
    EXPECT_EQ(Little(file, 22, 2), c.channels);
    EXPECT_EQ(Little(file, 24, 4), c.rate);
    EXPECT_EQ(Little(file, 28, 4), c.byteRate);
    EXPECT_EQ(Little(file, 32, 2), c.blockAlign);
    EXPECT_EQ(Little(file, 34, 2), c.bits);
    EXPECT_EQ(Little(file, 40, 4), c.dataSize);
    EXPECT_EQ(Little(file, 4, 4), c.riffSize);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(RecordingWriter, HeaderOverride, ::testing::ValuesIn(kHeaderCases), CaseName());

// Writes the same recording through w: long enough to pass the writer's block of samples several times, with holes.
void WriteBusyRecording(CRecordingWriter& w)
{
    // Bit 0 is set on signature samples 4 to 7 only.
    w.Signature("VORKEN TEST", 0xF0);
    for (int i = 0; i < 6; ++i) {
        w.Audio(9000 + i);
        // Holes across the writer's block, streamed as file positioning: the bytes are those of the zeros in memory.
        if (i % 3 == 1)
            w.Hole(40000 + i);
        StartRecord start;
        // Modes 1 to 6 across the six passes, with lengths growing by 7 each time.
        start.mode = static_cast<uint8_t>(i % 8 + 1);
        w.Transmission(start, {static_cast<uint8_t>(30 + i), P25Info(0x293)}, 15000 + 7 * i,
                       i % 2 ? AudioKind::Speech() : AudioKind::Noise(2000));
    }
    w.Frame(CorruptChecksum(EncodeStartFrame({})), 5, AudioKind::Tone(1200));
    const int16_t odd[] = {-1, -32767, 130, 131, -32768, 32767};
    // Written exactly as given, including values with bit 0 set and both extremes.
    w.Raw(odd, 6);
}

TEST(RecordingWriter, StreamedFile_EqualsTheInMemoryForm)
{
    const std::string path = TempPath("stream.wav");
    CRecordingWriter memory(19200, 5);
    WriteBusyRecording(memory);
    {
        CRecordingWriter file(path, 19200, 5);
        WriteBusyRecording(file);
        EXPECT_TRUE(file.Samples().size() < 40000u); // only a block is held, not the recording
        EXPECT_EQ(file.SampleCount(), memory.SampleCount());
        EXPECT_EQ(file.LastDataPosition(), memory.LastDataPosition());
        ASSERT_TRUE(file.Finish());
        EXPECT_TRUE(file.Finish()); // a second call gives the first result and writes nothing
    }
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    // More than three times 32768 samples, so the streamed file has passed through several writer
    // blocks.
    EXPECT_GT(memory.SampleCount(), 3 * 32768);
    EXPECT_EQ(bytes.size(), 44u + 2u * static_cast<std::size_t>(memory.SampleCount()));
    EXPECT_TRUE(bytes == memory.FileBytes());
    // The data size field counts 2 bytes per sample.
    EXPECT_EQ(Little(bytes, 40, 4), 2u * static_cast<uint32_t>(memory.SampleCount()));
    std::remove(path.c_str());
}

TEST(RecordingWriter, FileWithoutFinish_GetsItsSizesWhenTheWriterGoes)
{
    const std::string path = TempPath("unfinished.wav");
    {
        // No Finish: the sizes are written only when this writer is destroyed at the end of the
        // block.
        CRecordingWriter w(path);
        w.Signature();
        w.Audio(40000, AudioKind::Tone(500));
    }
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    // 64 signature samples + 40000 audio samples = 40064.
    ASSERT_EQ(bytes.size(), 44u + 2u * 40064u);
    EXPECT_EQ(Little(bytes, 40, 4), 2u * 40064u);
    EXPECT_EQ(Little(bytes, 4, 4), 2u * 40064u + 36u);
    std::remove(path.c_str());
}

TEST(RecordingWriter, UncreatableFile_FailsEveryStepAndFinish)
{
    // The folder is never created, so the file cannot be opened.
    CRecordingWriter w(TempPath("no-such-folder") + "/x.wav");
    EXPECT_FALSE(w.IsOk());
    EXPECT_FALSE(w.Signature());
    EXPECT_FALSE(w.Audio(10));
    EXPECT_FALSE(w.Frame({1, 2}));
    EXPECT_FALSE(w.Transmission({}, {}, 100));
    EXPECT_FALSE(w.Finish());
}

TEST(RecordingWriter, AfterFinish_NothingMoreIsWritten)
{
    CRecordingWriter w;
    w.Signature();
    EXPECT_TRUE(w.Finish());
    EXPECT_FALSE(w.Audio(5));
    EXPECT_FALSE(w.Frame({1}));
    // The refused calls added nothing after the 64 signature samples.
    EXPECT_EQ(w.SampleCount(), 64);
}

TEST(RecordingWriter, SameSeedSameAudio_OtherSeedOtherNoise)
{
    auto make = [](uint64_t seed) {
        // In memory only; the same calls with a given seed must give the same samples.
        CRecordingWriter w(19200, seed);
        w.Audio(2000, AudioKind::Noise());
        w.Audio(2000, AudioKind::Speech());
        return w.Samples();
    };
    EXPECT_EQ(make(3), make(3));
    EXPECT_NE(make(3), make(4));
}

TEST(WriteFileBytes, WritesExactlyTheBytes_FailsForAMissingFolder)
{
    const std::string path = TempPath("raw.bin");
    const std::vector<uint8_t> bytes = {1, 2, 3, 0, 255};
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    EXPECT_EQ(ReadFileBytes(path), bytes);
    // Writing no bytes still succeeds and leaves an empty file.
    ASSERT_TRUE(WriteFileBytes(path, {}));
    EXPECT_TRUE(ReadFileBytes(path).empty());
    EXPECT_FALSE(WriteFileBytes(TempPath("missing") + "/raw.bin", bytes));
    std::remove(path.c_str());
}

} // namespace
