// The fixture writer is written apart from the program's reader and decoder; here each is held against the other.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "decode/FrameReader.h"
#include "decode/RecordDecoder.h"
#include "tests/tools/TestFiles.h"
#include "tools/Demo.h"
#include "tools/RecordingWriter.h"

namespace {

using fixture_test::ReadFileBytes;
using fixture_test::SamplesOf;
using fixture_test::TempPath;

// Every sample of the file through CSound, in the blocks the load uses.
std::vector<int16_t> ReadThroughSound(const std::string& path, int& ch, int& bit, int& rate, int64_t& size)
{
    // Stays empty when OpenRead fails.
    std::vector<int16_t> all;
    CSound sound;
    if (!sound.OpenRead(path, ch, bit, rate, size))
        return all;
    std::vector<int16_t> block(0x8000);
    int n;
    // ReadMono returns how many samples it filled; the loop stops on zero or a negative result.
    while ((n = sound.ReadMono(block.data(), static_cast<int>(block.size()))) > 0)
        all.insert(all.end(), block.begin(), block.begin() + n);
    return all;
}

TEST(ReaderCrossCheck, WrittenRecording_ReadsBackSampleForSampleThroughSound)
{
    const std::string path = TempPath("round.wav");
    // The in-memory writer and the file writer share rate 22050 and seed 3 and get the same calls.
    // The in-memory samples are therefore what the file must hold.
    CRecordingWriter memory(22050, 3);
    {
        CRecordingWriter file(path, 22050, 3);
        for (CRecordingWriter* w : {&memory, &file}) {
            w->Signature();
            w->Audio(50000, AudioKind::Speech());
            w->Transmission({}, {60, AnalogInfo(1, "88.5", 19)}, 30000, AudioKind::Tone(900, 20000));
            w->Audio(1000, AudioKind::Noise(32767));
        }
        // Finish runs inside the block, before the file writer is destroyed, so the file is
        // complete when it is read below.
        ASSERT_TRUE(file.Finish());
    }
    int ch = 0, bit = 0, rate = 0;
    // Starts at -1 so that a value never set by OpenRead is visible.
    int64_t size = -1;
    const std::vector<int16_t> read = ReadThroughSound(path, ch, bit, rate, size);
    EXPECT_EQ(ch, 1);
    EXPECT_EQ(bit, 16);
    EXPECT_EQ(rate, 22050);
    // For this mono 16-bit file the reported size equals the sample count.
    EXPECT_EQ(size, memory.SampleCount());
    EXPECT_TRUE(read == memory.Samples());
    std::remove(path.c_str());
}

TEST(ReaderCrossCheck, TwoChannelHeader_IsReportedAndNotReadAsMono)
{
    const std::string path = TempPath("stereo.wav");
    {
        // Only channels is overridden. The 64 signature samples plus 100 audio samples give the
        // 164 values checked below.
        CRecordingWriter w(path);
        WavHeaderOverride override;
        override.channels = 2;
        w.OverrideHeader(override);
        w.Signature();
        w.Audio(100);
    }
    int ch = 0, bit = 0, rate = 0;
    int64_t size = -1;
    // The reader reports two channels and yields no samples.
    EXPECT_TRUE(ReadThroughSound(path, ch, bit, rate, size).empty());
    EXPECT_EQ(ch, 2);
    EXPECT_EQ(size, 164); // 16-bit values, not frames
    std::remove(path.c_str());
}

// What Decode finds: the position of each completed frame, the decoded log items, and anything the
// reader or decoder printed.
struct Found {
    std::vector<int64_t> framePositions;
    LogList items;
    std::string console;
};

// The load's loop over the data channel, without the load driver: positions count from the sample after the
// signature; each data byte goes to the reader, each frame to the decoder.
Found Decode(const std::vector<int16_t>& samples)
{
    Found found;
    // Reader and decoder messages go into found.console, so an empty string means neither
    // complained.
    Console console(&found.console);
    FrameReader reader(console);
    RecordDecoder decoder(console);
    uint8_t buf[1024] = {};
    LogItem item;
    // Index 64 is the first sample after the signature. Only samples with bit 0 set carry a byte,
    // taken from bits 1 to 8.
    for (std::size_t f = 64; f < samples.size(); ++f) {
        if ((samples[f] & 1) == 0)
            continue;
        // Index 64 gives position 1, the same as the writer's rule that position p sits at index p
        // + 63.
        const int64_t position = static_cast<int64_t>(f) - 63;
        // True only once buf holds a whole frame, so the recorded position is that of the frame's
        // last byte.
        if (!reader.GetLogFrame(0, buf, static_cast<uint8_t>((samples[f] >> 1) & 0xFF), sizeof buf))
            continue;
        found.framePositions.push_back(position);
        // Per the checks below, each demo transmission gives two frame positions (start and term)
        // but only one item.
        if (decoder.CnvLogData(buf, position, item))
            found.items.push_back(item);
    }
    return found;
}

TEST(ReaderCrossCheck, Demo_DecoderFindsEveryFrameWhereItWasPlacedWithItsValues)
{
    const std::string path = TempPath("demo.wav");
    std::vector<DemoTransmission> placed;
    // placed receives the start and term records and both frame positions of every transmission
    // MakeDemo laid down.
    ASSERT_TRUE(MakeDemo(path, {0.75, 16, 11, 19200}, &placed));
    const std::vector<int16_t> samples = SamplesOf(ReadFileBytes(path));
    std::remove(path.c_str());
    ASSERT_GE(samples.size(), 64u);
    EXPECT_TRUE(CheckSignature(samples.data(), 64));

    const Found found = Decode(samples);
    EXPECT_EQ(found.console, "");
    std::vector<int64_t> expected;
    for (const DemoTransmission& t : placed) {
        expected.push_back(t.startPosition);
        expected.push_back(t.termPosition);
    }
    EXPECT_EQ(found.framePositions, expected);
    ASSERT_EQ(found.items.size(), placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const LogItem& item = found.items[i];
        const DemoTransmission& t = placed[i];
        char text[32];
        EXPECT_EQ(item[LogMode], ModeTable[t.start.mode]);
        // The level is printed as its negation in four characters, for example level 77 as "-077".
        std::snprintf(text, sizeof text, "%04d", -t.term.level);
        EXPECT_EQ(item[LogLevel], text);
        // The frequency is shown in MHz with six decimals in an 11-character field.
        std::snprintf(text, sizeof text, "%11.6f", t.start.freqHz / 1e6);
        EXPECT_EQ(item[LogFrequency], text);
        // Audio length is the distance from the start frame's last byte to the term frame's last
        // byte, times kSecondsPerSample.
        std::snprintf(text, sizeof text, "%7.3f", (t.termPosition - t.startPosition) * kSecondsPerSample);
        EXPECT_EQ(item[LogAudioLength], text);
        if (t.start.mode == kModeDStar) {
            // For D-STAR only the first 37 characters of the term info appear in the item.
            EXPECT_EQ(item[LogInformation], std::string(t.term.info.begin(), t.term.info.begin() + 37));
        }
    }
}

TEST(ReaderCrossCheck, SignatureBitZeroIgnored_MissingNameRefused)
{
    CRecordingWriter named;
    // Every signature sample has bit 0 set and the name is preceded by other text, yet the check
    // still passes.
    named.Signature("xx VORKEN", ~0ull);
    EXPECT_TRUE(CheckSignature(named.Samples().data(), 64));
    CRecordingWriter other;
    other.Signature("VORKE N RECORDER");
    // The same letters split by a space are refused.
    EXPECT_FALSE(CheckSignature(other.Samples().data(), 64));
}

TEST(ReaderCrossCheck, DamagedFrames_AreRefusedAndTheNextGoodOneFound)
{
    CRecordingWriter w;
    w.Signature();
    // A start frame with a bad checksum, which gives the "format error!" line.
    w.Frame(CorruptChecksum(EncodeStartFrame({})));
    w.Frame({0x00}); // the reader's header register keeps "--" across frames; this byte clears it
    w.Audio(20);
    // A frame whose length field says 46 but which carries 45 bytes, spaced 3 apart; this gives
    // the "size error" line.
    w.Frame(EncodeFrameWithLength('-', 46, std::vector<uint8_t>(45, 0x00)), 3);
    w.Audio(20);
    const int64_t first = w.Position();
    w.Frame(EncodeStartFrame({}), 2, AudioKind::Tone(800, 20000));
    const Found found = Decode(w.Samples());
    EXPECT_EQ(found.console, "format error!\nsize error\n");
    ASSERT_EQ(found.framePositions.size(), 1u);
    // The good start frame's 16 bytes sit 3 positions apart, so its last byte is at first + 15 ×
    // 3.
    EXPECT_EQ(found.framePositions[0], first + 15 * 3);
}

} // namespace
