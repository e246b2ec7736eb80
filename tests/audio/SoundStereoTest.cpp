/*
 * Checks CSound's stereo paths against WAV bytes laid out by hand with the WavBytes helpers. The
 * tests write frames through OpenWrite and WriteStereo, then check the data size at byte 40 and
 * the RIFF size at byte 4. They read the frames back through the 16-bit and double forms of
 * ReadStereo, and feed the reader headers whose block align is wide, narrow or mono. They also
 * check a long WriteMono list and a write that a MemoryFileSystem with little space left refuses.
 * ConsoleCollector captures what the load says on the process console, so the tests can check when
 * "end" is reported.
 */
#include <gtest/gtest.h>

#include "audio/Sound.h"
#include "decode/Console.h"
#include "fileio/MemoryFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/audio/WavBytes.h"

namespace {

// Builds the expected data chunk: for each frame the left sample, then the right, each as two
// little-endian bytes. For example, left {1, 2} and right {9, 8} give the samples 1, 9, 2, 8. The
// loop is driven by left's length, so right must be at least as long.
std::string Interleaved(const std::vector<int16_t>& left, const std::vector<int16_t>& right)
{
    std::vector<int16_t> frames;
    for (size_t i = 0; i < left.size(); ++i) {
        frames.push_back(left[i]);
        frames.push_back(right[i]);
    }
    return SampleBytes(frames);
}

// Header fields for a two-channel file with the given bytes per frame and data size; rate and bit
// depth keep the HeaderFields defaults.
HeaderFields Stereo(uint16_t blockAlign, uint32_t dataSize)
{
    HeaderFields f;
    f.channels = 2;
    f.blockAlign = blockAlign;
    f.dataSize = dataSize;
    return f;
}

// Collects what the load's console is given while it lives.
class ConsoleCollector {
public:
    // Sends Console::Process output into m_text from construction until the destructor turns the
    // console off, so only text from this object's lifetime is collected.
    ConsoleCollector() { Console::Process().SetBuffer(&m_text); }
    ~ConsoleCollector() { Console::Process().SetOff(); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

TEST(Sound, WriteStereo_CloseGivesInterleavedFrames_ReadStereoGivesThemBack)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("stereo.wav");
    // Left runs -150..149 and right 20000..20299, so each frame's position can be read from its
    // values and all of them fit in int16_t.
    const std::vector<int16_t> left = Ramp(300, -150), right = Ramp(300, 20000);
    {
        CSound sound;
        ASSERT_TRUE(sound.OpenWrite(path, 2, 16, 8000));
        sound.WriteStereo(left.data(), right.data(), 200);
        sound.WriteStereo(left.data() + 200, right.data() + 200, 100);
        // The zero and negative counts must add nothing: the size checks below allow exactly 300
        // frames.
        sound.WriteStereo(left.data(), right.data(), 0);
        sound.WriteStereo(left.data(), right.data(), -4);
        // Mono samples do not go into a stereo file.
        sound.WriteMono(left.data(), 10);
    }
    const std::string bytes = ReadBytes(path);
    // 300 frames × 2 channels × 2 bytes = 1200 data bytes after the 44-byte header; the RIFF size
    // is 1200 + 36 = 1236.
    ASSERT_EQ(bytes.size(), 44u + 1200u);
    EXPECT_EQ(Le32At(bytes, 40), 1200u);
    EXPECT_EQ(Le32At(bytes, 4), 1236u);
    EXPECT_EQ(bytes.substr(44), Interleaved(left, right));

    ConsoleCollector console;
    CSound sound;
    int ch, bit, smpl;
    int64_t size;
    ASSERT_TRUE(sound.OpenRead(path, ch, bit, smpl, size));
    std::vector<int16_t> l(200), r(200);
    ASSERT_EQ(sound.ReadStereo(l.data(), r.data(), 100), 100);
    EXPECT_EQ(std::vector<int16_t>(l.begin(), l.begin() + 100), std::vector<int16_t>(left.begin(), left.begin() + 100));
    EXPECT_EQ(std::vector<int16_t>(r.begin(), r.begin() + 100),
              std::vector<int16_t>(right.begin(), right.begin() + 100));
    std::vector<double> dl(200), dr(200);
    // The double form carries on at frame 100: dl[0] is left[100] = -150 + 100 = -50, and dr[149]
    // is right[249] = 20000 + 249 = 20249. That leaves 50 of the 300 frames.
    ASSERT_EQ(sound.ReadStereo(dl.data(), dr.data(), 150), 150);
    EXPECT_EQ(dl[0], -50.0);
    EXPECT_EQ(dr[149], 20249.0);
    EXPECT_TRUE(console.Text().empty());
    // 50 frames left: the 16-bit form wants all it asked for and says "end".
    EXPECT_EQ(sound.ReadStereo(l.data(), r.data(), 100), 0);
    EXPECT_EQ(console.Text(), "end");
    // The double form also has to give 0 after the failed 16-bit read.
    EXPECT_EQ(sound.ReadStereo(dl.data(), dr.data(), 100), 0);
    // Mono reads give nothing from a stereo file.
    EXPECT_EQ(sound.ReadMono(l.data(), 10), 0);
}

TEST(Sound, ReadStereoDouble_StopsAtLastWholeFrame)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("stereo.wav");
    const std::vector<int16_t> left = Ramp(10, 1), right = Ramp(10, -10);
    // The header declares 40 data bytes at 4 bytes per frame, so 10 frames. The three bytes after
    // them are not part of any frame.
    WriteBytes(path, HeaderBytes(Stereo(4, 40)) + Interleaved(left, right) + "\x01\x02\x03");
    CSound sound;
    int ch, bit, smpl;
    int64_t size;
    ASSERT_TRUE(sound.OpenRead(path, ch, bit, smpl, size));
    std::vector<double> dl(20), dr(20);
    // Asks for 20 frames and gets the 10 that exist. dl[9] = 1 + 9 = 10 and dr[9] = -10 + 9 = -1.
    ASSERT_EQ(sound.ReadStereo(dl.data(), dr.data(), 20), 10);
    EXPECT_EQ(dl[9], 10.0);
    EXPECT_EQ(dr[9], -1.0);
    EXPECT_EQ(sound.ReadStereo(dl.data(), dr.data(), 20), 0);
}

TEST(Sound, ReadStereo_BlockAlignDecidesFrames)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    int ch, bit, smpl;
    int64_t size;
    std::vector<int16_t> l(4), r(4);

    // Frames of 8 bytes: left and right are the first two values of each.
    const std::string wide = dir.File("wide.wav");
    // 16 bytes at 8 per frame make 2 frames. Frame 1 holds 5, 6, 7, 8, so left is 5, right is 6,
    // and 7 and 8 are skipped.
    WriteBytes(wide, HeaderBytes(Stereo(8, 16)) + SampleBytes({1, 2, 3, 4, 5, 6, 7, 8}));
    CSound sound;
    ASSERT_TRUE(sound.OpenRead(wide, ch, bit, smpl, size));
    ASSERT_EQ(sound.ReadStereo(l.data(), r.data(), 2), 2);
    EXPECT_EQ(l[1], 5);
    EXPECT_EQ(r[1], 6);

    // Frames too narrow for two 16-bit values, and mono files, give nothing.
    const std::string narrow = dir.File("narrow.wav");
    WriteBytes(narrow, HeaderBytes(Stereo(2, 16)) + SampleBytes(Ramp(8)));
    ASSERT_TRUE(sound.OpenRead(narrow, ch, bit, smpl, size));
    EXPECT_EQ(sound.ReadStereo(l.data(), r.data(), 2), 0);
    const std::string mono = dir.File("mono.wav");
    // Default fields mean one channel, 2-byte frames.
    WriteBytes(mono, HeaderBytes({}) + SampleBytes(Ramp(8)));
    ASSERT_TRUE(sound.OpenRead(mono, ch, bit, smpl, size));
    EXPECT_EQ(sound.ReadStereo(l.data(), r.data(), 2), 0);
    std::vector<double> dl(4), dr(4);
    EXPECT_EQ(sound.ReadStereo(dl.data(), dr.data(), 2), 0);

    // Not reading: nothing, and nothing said on the console.
    ConsoleCollector console;
    // Never opened, so there is no stream to read and no "end" to report.
    CSound idle;
    EXPECT_EQ(idle.ReadStereo(l.data(), r.data(), 2), 0);
    EXPECT_TRUE(console.Text().empty());
}

TEST(Sound, WriteMonoList_WritesEverySample)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("list.wav");
    // 70000 samples, more than a 16-bit count can hold, at 2 bytes each: 140000 data bytes.
    const std::vector<int16_t> samples = Ramp(70000, -35000);
    {
        CSound sound;
        ASSERT_TRUE(sound.OpenWrite(path, 1, 16, 8000));
        sound.WriteMono(samples);
        sound.WriteMono(std::vector<int16_t>{});
    }
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(Le32At(bytes, 40), 140000u);
    EXPECT_EQ(bytes.substr(44), SampleBytes(samples));
}

TEST(Sound, WriteStereo_RefusedByDisk_KeepsSizesAndLength)
{
    MemoryFileSystem files;
    const std::string path = "stereo.wav";
    const std::vector<int16_t> left = Ramp(300), right = Ramp(300, 1000);
    {
        // Room for the header plus 1000 data bytes. The first write takes 100 × 4 = 400 bytes. The
        // second needs 800 more, which would make 1200, so it is refused whole: the header keeps
        // 400 and the file ends at 444 bytes.
        files.SetSpaceLeft(44 + 1000);
        CSound sound(files);
        ASSERT_TRUE(sound.OpenWrite(path, 2, 16, 8000));
        sound.WriteStereo(left.data(), right.data(), 100);
        sound.WriteStereo(left.data() + 100, right.data() + 100, 200);
        EXPECT_EQ(sound.GetHeader().dataSize, 400);
    }
    const std::string bytes = files.Contents(path);
    ASSERT_EQ(bytes.size(), 444u);
    EXPECT_EQ(Le32At(bytes, 40), 400u);
}

} // namespace
