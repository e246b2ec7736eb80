/*
 * Checks how CSound reads and writes WAV files. It covers what OpenRead reports from a header and
 * which files it refuses, how ReadMono and SkipMono move through the samples, and what OpenWrite,
 * WriteMono, Close and the destructor leave on disk. It also covers output device names, locks
 * between objects and names that cannot be opened. Most groups are table-driven: a case struct, a
 * constant array of cases, an empty TestWithParam class and INSTANTIATE_TEST_SUITE_P named through
 * CaseName. CSound objects built on a MemoryFileSystem let a test set file bytes, cap read sizes
 * and limit free space, while default-built ones use a TempDir on the real disk. The installed
 * ISoundBackend and the DebugTrace settings are process-wide, so the tests that change them put
 * the previous state back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>

#include "audio/DebugTrace.h"
#include "audio/ISoundBackend.h"
#include "audio/Sound.h"
#include "fileio/MemoryFileSystem.h"
#include "tests/audio/SoundTestAccess.h"
#include "tests/support/TempDir.h"
#include "tests/audio/WavBytes.h"
#include "tests/support/CaseName.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// OpenRead: what the header reports, and which files are refused.

struct OpenReadCase {
    const char* name;
    std::string bytes;
    // Expected return of OpenRead; when false, all four outputs must keep the -5 they were given.
    bool opens;
    // Expected channels, bits per sample and sample rate as read from offsets 22, 34 and 24.
    int ch, bit, smpl;
    // Expected sample count: the 32-bit data size read as signed, divided by whole bytes per
    // sample.
    int64_t size;
};

// Only these four fields are set; the rest keep HeaderFields' defaults, which the Header44Bytes
// case shows read back as mono, 16 bits, 19200 Hz and data size 0.
HeaderFields With(uint16_t channels, uint16_t blockAlign, uint16_t bits, uint32_t dataSize)
{
    HeaderFields f;
    f.channels = channels;
    f.blockAlign = blockAlign;
    f.bits = bits;
    f.dataSize = dataSize;
    return f;
}

// Size is computed with integer division by bits/8. Stereo 4000/2 gives 2000, 24 bits gives 1000/3
// = 333, and 12 bits gives 1000/1 = 1000. 0x80000000 as int32 is -2147483648, and halved that is
// -1073741824, while -7/2 truncates to -3. Files with bits below 8, where bits/8 would be zero,
// are refused, as are files with a zero block align.
const OpenReadCase kOpenReadCases[] = {
    {"File43Bytes_Fails", HeaderBytes({}).substr(0, 43), false, 0, 0, 0, 0},
    {"Empty_Fails", "", false, 0, 0, 0, 0},
    {"Header44Bytes_OpensWithSizeZero", HeaderBytes({}), true, 1, 16, 19200, 0},
    {"Mono16_SizeIsSampleCount", HeaderBytes(With(1, 2, 16, 2000)) + std::string(2000, '\0'), true, 1, 16, 19200, 1000},
    // Whatever stands at offsets 22, 24, 34 and 40 is reported; nothing is checked against "RIFF" or "WAVE".
    {"TextFile_ReportsNumbersAtOffsets", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqr", true, 22615, 27241, 1650547289,
     563887},
    {"DataSizeTopBitSet_GivesNegativeSize", HeaderBytes(With(1, 2, 16, 0x80000000u)), true, 1, 16, 19200, -1073741824},
    {"NegativeOddDataSize_TruncatesTowardZero", HeaderBytes(With(1, 2, 16, static_cast<uint32_t>(-7))), true, 1, 16,
     19200, -3},
    {"Stereo16_SizeCountsValuesNotFrames", HeaderBytes(With(2, 4, 16, 4000)), true, 2, 16, 19200, 2000},
    {"Bits8_SizeIsDataSize", HeaderBytes(With(1, 1, 8, 1000)), true, 1, 8, 19200, 1000},
    {"Bits24_SizeTruncates", HeaderBytes(With(1, 3, 24, 1000)), true, 1, 24, 19200, 333},
    {"Bits12_DividesByOneByte", HeaderBytes(With(1, 2, 12, 1000)), true, 1, 12, 19200, 1000},
    {"BitsUnder8_Refused", HeaderBytes(With(1, 2, 7, 1000)), false, 0, 0, 0, 0},
    {"BitsZero_Refused", HeaderBytes(With(1, 2, 0, 1000)), false, 0, 0, 0, 0},
    {"BlockAlignZero_Refused", HeaderBytes(With(1, 0, 16, 1000)), false, 0, 0, 0, 0},
};

class OpenReadTest : public testing::TestWithParam<OpenReadCase> {};

TEST_P(OpenReadTest, ReportsHeaderOrRefuses)
{
    const OpenReadCase& c = GetParam();
    MemoryFileSystem files;
    const std::string path = "in.wav";
    files.AddFile(path, c.bytes);

    CSound sound(files);
    // Sentinels: an output written by a failed open would show a value other than -5.
    int ch = -5, bit = -5, smpl = -5;
    int64_t size = -5;
    // ASSERT, so that a wrong open result does not go on to compare outputs that mean nothing.
    ASSERT_EQ(sound.OpenRead(path, ch, bit, smpl, size), c.opens);
    if (c.opens) {
        EXPECT_EQ(sound.GetMode(), CSound::ModeReadFile);
        EXPECT_EQ(ch, c.ch);
        EXPECT_EQ(bit, c.bit);
        EXPECT_EQ(smpl, c.smpl);
        EXPECT_EQ(size, c.size);
    } else {
        EXPECT_EQ(sound.GetMode(), CSound::ModeIdle);
        EXPECT_EQ(ch, -5);
        EXPECT_EQ(bit, -5);
        EXPECT_EQ(smpl, -5);
        EXPECT_EQ(size, -5);
        // Nothing stays open: another object can have the file at once.
        CSound other(files);
        // The refused bytes are replaced by a bare valid header, so this second open can only fail
        // if the first object still holds the file.
        files.AddFile(path, HeaderBytes({}));
        EXPECT_TRUE(other.OpenRead(path, ch, bit, smpl, size));
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, OpenReadTest, testing::ValuesIn(kOpenReadCases), CaseName());

// ---------------------------------------------------------------------------------------------------------------
// ReadMono: a sequence of requests against one file.

struct ReadMonoCase {
    const char* name;
    std::string bytes;
    // Sample counts passed to ReadMono one after another on the same open file.
    std::vector<int> requests;
    // Expected return of each request, in the same order.
    std::vector<int> counts;
    std::vector<int16_t> values; // every sample returned, in order; empty: not looked at
};

// The declared data size is set apart from the payload on purpose, so a case can declare more,
// less, or a negative size compared with what follows the header.
std::string Mono(uint32_t dataSize, const std::string& payload)
{
    return HeaderBytes(With(1, 2, 16, dataSize)) + payload;
}

// Reading ignores the declared size and runs to end of file in whole samples: 101 bytes give 50
// samples and drop the odd byte, and a declared 4 bytes still gives 5 samples. Counts of zero or
// less return 0 and keep the position, so the later request of 2 still gets 7 and 8. Stereo, 8-bit
// and a block align under 2 all give 0. In the partial-block case, 14 bytes hold blocks of 4:
// request 1 moves 4 bytes and hands out 0; request 4 finds 10 bytes, 2 whole blocks, and hands out
// 2 and 3.
const ReadMonoCase kReadMonoCases[] = {
    {"Header44Bytes_FirstReadGivesZero", Mono(0, ""), {1}, {0}, {}},
    {"HundredBytesLeft_Gives50Then0", Mono(100, SampleBytes(Ramp(50))), {0x8000, 0x8000}, {50, 0}, Ramp(50)},
    {"OddTrailingByte_IsDropped", Mono(101, SampleBytes(Ramp(50)) + "\x7F"), {0x8000, 0x8000}, {50, 0}, Ramp(50)},
    {"ReadsPastDataChunkToEndOfFile", Mono(4, SampleBytes(Ramp(5))), {0x8000}, {5}, Ramp(5)},
    {"NegativeDataSize_StillReadsToEnd", Mono(0x80000000u, SampleBytes(Ramp(3))), {10}, {3}, Ramp(3)},
    {"SmallRequests_ContinueWhereTheLastStopped",
     Mono(20, SampleBytes(Ramp(10))),
     {3, 3, 3, 3},
     {3, 3, 3, 1},
     Ramp(10)},
    {"LittleEndianSigned", Mono(6, std::string("\x34\x12\xFF\xFF\x00\x80", 6)), {3}, {3}, {0x1234, -1, -32768}},
    {"ZeroOrNegativeCount_ReadsNothing", Mono(4, SampleBytes({7, 8})), {0, -1, INT_MIN, 2}, {0, 0, 0, 2}, {7, 8}},
    {"Stereo16_GivesZero", HeaderBytes(With(2, 4, 16, 8)) + SampleBytes(Ramp(4)), {4}, {0}, {}},
    {"Bits8_GivesZero", HeaderBytes(With(1, 1, 8, 8)) + SampleBytes(Ramp(4)), {4}, {0}, {}},
    {"BlockAlignNarrowerThanSample_GivesZero", HeaderBytes(With(1, 1, 16, 8)) + SampleBytes(Ramp(4)), {4}, {0}, {}},
    // A block of 4 bytes per sample: each request moves 4n bytes and hands out the first n values it read.
    {"WideBlockAlign_MovesByBlocks",
     HeaderBytes(With(1, 4, 16, 16)) + SampleBytes(Ramp(8)),
     {2, 2, 2},
     {2, 2, 0},
     {0, 1, 4, 5}},
    {"WideBlockAlign_PartialBlockAtEnd",
     HeaderBytes(With(1, 4, 16, 16)) + SampleBytes(Ramp(7)),
     {1, 4},
     {1, 2},
     {0, 2, 3}},
};

class ReadMonoTest : public testing::TestWithParam<ReadMonoCase> {};

// Each case is read as the system hands the bytes out in one piece, and again in short pieces of 1, 3 and 7 bytes,
// as a pipe-like or network file system may: the counts and samples must not change.
TEST_P(ReadMonoTest, ReturnsCountsAndSamples)
{
    const ReadMonoCase& c = GetParam();
    // Piece 0 leaves reads uncapped; caps of 1, 3 and 7 bytes make samples straddle read
    // boundaries, and 1 splits every sample across two system reads.
    for (const size_t piece : {size_t{0}, size_t{1}, size_t{3}, size_t{7}}) {
        SCOPED_TRACE("read pieces of " + std::to_string(piece) + " bytes (0: whole)");
        MemoryFileSystem files;
        const std::string path = "in.wav";
        files.AddFile(path, c.bytes);
        MemoryFileSystem::Faults faults;
        faults.maxRead = piece;
        files.SetFaults(path, faults);

        CSound sound(files);
        int ch, bit, smpl;
        int64_t size;
        ASSERT_TRUE(sound.OpenRead(path, ch, bit, smpl, size));
        std::vector<int16_t> seen;
        for (size_t i = 0; i < c.requests.size(); ++i) {
            // At least one element, so data() points at storage even for requests of zero or less;
            // 0x5555 marks slots ReadMono never wrote.
            std::vector<int16_t> buffer(static_cast<size_t>(std::max(c.requests[i], 1)), 0x5555);
            const int got = sound.ReadMono(buffer.data(), c.requests[i]);
            EXPECT_EQ(got, c.counts[i]) << "request " << i;
            // Copies min(got, request), each clamped at zero, so a negative or oversized return
            // cannot index past the buffer; the count itself is checked just above.
            seen.insert(seen.end(), buffer.begin(),
                        buffer.begin() + std::min(std::max(got, 0), std::max(c.requests[i], 0)));
        }
        // Cases with empty values check counts only.
        if (!c.values.empty()) {
            EXPECT_EQ(seen, c.values);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, ReadMonoTest, testing::ValuesIn(kReadMonoCases), CaseName());

// A default-built CSound works on the real disk; ReadMono gives 0 both before any open and while
// the object is writing.
TEST(Sound, ReadMono_WhenIdleOrWriting_GivesZero)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    CSound sound;
    int16_t buffer[4];
    EXPECT_EQ(sound.ReadMono(buffer, 4), 0);
    ASSERT_TRUE(sound.OpenWrite(dir.File("out.wav"), 1, 16, 19200));
    const std::vector<int16_t> samples = Ramp(4);
    sound.WriteMono(samples.data(), 4);
    EXPECT_EQ(sound.ReadMono(buffer, 4), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// SkipMono: leaves the position exactly where reading and dropping the same count in chunks would.

struct SkipCase {
    const char* name;
    // Bytes after the header, also written as the declared data size; an odd count ends in one
    // trailing byte.
    int payloadBytes;
    uint16_t blockAlign;
    // Samples to pass over; the same count goes to ReadAndDrop on one object and SkipMono on the
    // other.
    int64_t count;
};

// AcrossManyChunks takes ReadAndDrop through two full chunks of 0x8000 (65536 samples) and a last
// one of 4465. In HugeCountWideBlock, INT64_MAX/2 samples of 0xFFFF bytes is far beyond the int64
// range in bytes, yet the skip must still stop at end of file. The negative count must move
// nothing, just as ReadAndDrop's loop never runs for it.
const SkipCase kSkipCases[] = {
    {"WithinFile", 1000, 2, 100},
    {"ExactlyToEnd", 1000, 2, 500},
    {"OneBeyondEnd", 1000, 2, 501},
    {"OddTrailingByte", 1001, 2, 500},
    {"OddTrailingByte_SkipAll", 1001, 2, 501},
    {"ZeroCount", 1000, 2, 0},
    {"NegativeCount_MovesNothing", 1000, 2, -3},
    {"HugeCount_StopsAtEnd", 1000, 2, INT64_MAX},
    {"HugeCountWideBlock_StopsAtEnd", 1000, 0xFFFF, INT64_MAX / 2},
    {"WideBlockAlign", 1000, 4, 7},
    {"AcrossManyChunks", 200000, 2, 70001},
};

// What the clip cutter did before it could skip: read and drop in blocks of 0x8000.
void ReadAndDrop(CSound& sound, int64_t count)
{
    std::vector<int16_t> drop(0x8000);
    // A count of zero or less skips the loop, so nothing is read.
    while (count > 0) {
        const int chunk = static_cast<int>(std::min<int64_t>(count, 0x8000));
        // A short read means end of file, so later chunks would read nothing more.
        if (sound.ReadMono(drop.data(), chunk) < chunk)
            break;
        count -= chunk;
    }
}

// Gathers every sample from the current position until ReadMono returns 0 or less; SkipMonoTest
// compares these remainders to see where each object was left.
std::vector<int16_t> ReadRest(CSound& sound)
{
    std::vector<int16_t> all, buffer(0x8000);
    for (int got; (got = sound.ReadMono(buffer.data(), 0x8000)) > 0;)
        all.insert(all.end(), buffer.begin(), buffer.begin() + got);
    return all;
}

class SkipMonoTest : public testing::TestWithParam<SkipCase> {};

TEST_P(SkipMonoTest, LandsWhereReadingWould)
{
    const SkipCase& c = GetParam();
    MemoryFileSystem files;
    const std::string path = "in.wav";
    // Ramp starting at -300 gives distinct values, so a skip that lands one sample off yields a
    // different remainder.
    std::string payload = SampleBytes(Ramp(c.payloadBytes / 2, -300));
    if (c.payloadBytes % 2 != 0)
        payload += '\x11';
    files.AddFile(path, HeaderBytes(With(1, c.blockAlign, 16, static_cast<uint32_t>(c.payloadBytes))) + payload);

    int ch, bit, smpl;
    int64_t size;
    // Both objects open the same MemoryFileSystem file; the reader is closed before the skipper
    // opens it.
    CSound reader(files), skipper(files);
    ASSERT_TRUE(reader.OpenRead(path, ch, bit, smpl, size));
    ReadAndDrop(reader, c.count);
    const std::vector<int16_t> expected = ReadRest(reader);
    reader.Close();

    ASSERT_TRUE(skipper.OpenRead(path, ch, bit, smpl, size));
    // SkipMono reports success in every case here, including a negative count and counts past the
    // end.
    EXPECT_TRUE(skipper.SkipMono(c.count));
    EXPECT_EQ(ReadRest(skipper), expected);
}

INSTANTIATE_TEST_SUITE_P(Sound, SkipMonoTest, testing::ValuesIn(kSkipCases), CaseName());

// SkipMono returns false when idle, on a stereo file and while writing.
TEST(Sound, SkipMono_WithoutReadableMonoFile_RefusesAndMovesNothing)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    CSound sound;
    EXPECT_FALSE(sound.SkipMono(1));

    int ch, bit, smpl;
    int64_t size;
    const std::string stereo = dir.File("stereo.wav");
    WriteBytes(stereo, HeaderBytes(With(2, 4, 16, 8)) + SampleBytes(Ramp(4)));
    ASSERT_TRUE(sound.OpenRead(stereo, ch, bit, smpl, size));
    EXPECT_FALSE(sound.SkipMono(1));

    ASSERT_TRUE(sound.OpenWrite(dir.File("out.wav"), 1, 16, 19200));
    EXPECT_FALSE(sound.SkipMono(1));
}

// ---------------------------------------------------------------------------------------------------------------
// OpenWrite, WriteMono, Close: the file on disk.

struct WriteHeaderCase {
    const char* name;
    int ch, bit, smpl;
    // Expected byte rate at offset 28 and block align at offset 32.
    uint32_t byteRate;
    uint16_t blockAlign;
};

// Byte rate is expected as ch*bit*smpl/8 and block align as ch*bit/8, both truncated: 12 bits at
// 1000 Hz give 12000/8 = 1500 and 12/8 = 1. In the last case 2*16*2000000000 = 64000000000 wraps
// to -424509440, which divided by 8 is -53063680 and reads back unsigned as 4241903616.
const WriteHeaderCase kWriteHeaderCases[] = {
    {"Mono16At19200", 1, 16, 19200, 38400, 2},
    {"Stereo16At44100", 2, 16, 44100, 176400, 4},
    {"Mono8At8000", 1, 8, 8000, 8000, 1},
    {"Three24At48000", 3, 24, 48000, 432000, 9},
    {"Mono12_TruncatesBlockAlign", 1, 12, 1000, 1500, 1},
    // Out of 32-bit range: the product wraps as a signed 32-bit value and is then divided.
    {"HugeRate_WrapsIn32Bits", 2, 16, 2000000000, 4241903616u, 4},
};

class WriteHeaderTest : public testing::TestWithParam<WriteHeaderCase> {};

TEST_P(WriteHeaderTest, WritesCanonicalHeader)
{
    const WriteHeaderCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("out.wav");
    {
        CSound sound;
        ASSERT_TRUE(sound.OpenWrite(path, c.ch, c.bit, c.smpl));
        EXPECT_EQ(sound.GetMode(), CSound::ModeWriteFile);
    }
    const std::string bytes = ReadBytes(path);
    // Canonical header: RIFF size 36 (file length less the 8-byte RIFF preamble), an fmt chunk of
    // 16 bytes, format 1 and data size 0.
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32At(bytes, 4), 36u);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32At(bytes, 16), 16u);
    EXPECT_EQ(Le16At(bytes, 20), 1);
    EXPECT_EQ(Le16At(bytes, 22), c.ch);
    EXPECT_EQ(Le32At(bytes, 24), static_cast<uint32_t>(c.smpl));
    EXPECT_EQ(Le32At(bytes, 28), c.byteRate);
    EXPECT_EQ(Le16At(bytes, 32), c.blockAlign);
    EXPECT_EQ(Le16At(bytes, 34), c.bit);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(Le32At(bytes, 40), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sound, WriteHeaderTest, testing::ValuesIn(kWriteHeaderCases), CaseName());

TEST(Sound, WriteMono1000Samples_CloseGivesFinalSizesAndReadsBack)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("out.wav");
    const std::vector<int16_t> samples = Ramp(1000, -500);
    CSound sound;
    ASSERT_TRUE(sound.OpenWrite(path, 1, 16, 19200));
    // The two calls add up to 1000 samples of 2 bytes each, 2000 data bytes.
    sound.WriteMono(samples.data(), 600);
    sound.WriteMono(samples.data() + 600, 400);
    // Until Close the file keeps the header of an empty file. On Windows the writer's lock keeps every reader out
    // until then, so nobody can see it.
    const std::string early = ReadBytes(path);
#ifdef _WIN32
    EXPECT_TRUE(early.empty());
#else
    // Elsewhere the samples are already on disk (44 + 2000 bytes) while the header on disk still
    // says 36 and 0.
    ASSERT_EQ(early.size(), 2044u);
    EXPECT_EQ(Le32At(early, 4), 36u);
    EXPECT_EQ(Le32At(early, 40), 0u);
#endif
    // GetHeader holds the running sizes in memory, with riffSize equal to dataSize plus 36.
    EXPECT_EQ(sound.GetHeader().dataSize, 2000);
    EXPECT_EQ(sound.GetHeader().riffSize, 2036u);

    sound.Close();
    EXPECT_EQ(sound.GetMode(), CSound::ModeIdle);
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 2044u);
    EXPECT_EQ(Le32At(bytes, 4), 2036u);
    EXPECT_EQ(Le32At(bytes, 40), 2000u);
    EXPECT_EQ(bytes.substr(44), SampleBytes(samples));

    int ch, bit, smpl;
    int64_t size;
    // After Close the same object can reopen the file, whose header now gives 2000/2 = 1000
    // samples.
    ASSERT_TRUE(sound.OpenRead(path, ch, bit, smpl, size));
    EXPECT_EQ(size, 1000);
    EXPECT_EQ(ReadRest(sound), samples);
}

// The object goes out of scope without Close: its destructor gives the file its final header.
struct FinishCase {
    const char* name;
    std::string existing; // the file's bytes before OpenWrite; empty: no file
    int samples;
    // Expected final data size (2 bytes per sample) and RIFF size (data size plus 36).
    uint32_t dataSize, riffSize;
};

// The 5000-byte existing files show that OpenWrite truncates: the result is exactly 44 bytes plus
// the data size.
const FinishCase kFinishCases[] = {
    {"NoSamples_BareHeader", "", 0, 0, 36},
    {"ExistingFile_Replaced", std::string(5000, 'x'), 0, 0, 36},
    {"TenSamples_FinalSizes", "", 10, 20, 56},
    {"ExistingFileWithTenSamples_Replaced", std::string(5000, 'x'), 10, 20, 56},
};

class FinishTest : public testing::TestWithParam<FinishCase> {};

TEST_P(FinishTest, DestructorWritesFinalHeader)
{
    const FinishCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("out.wav");
    if (!c.existing.empty())
        WriteBytes(path, c.existing);
    const std::vector<int16_t> samples = Ramp(c.samples, 300);
    {
        CSound sound;
        ASSERT_TRUE(sound.OpenWrite(path, 1, 16, 8000));
        sound.WriteMono(samples.data(), c.samples);
    }
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 44u + c.dataSize);
    EXPECT_EQ(Le32At(bytes, 40), c.dataSize);
    EXPECT_EQ(Le32At(bytes, 4), c.riffSize);
    EXPECT_EQ(bytes.substr(44), SampleBytes(samples));
}

INSTANTIATE_TEST_SUITE_P(Sound, FinishTest, testing::ValuesIn(kFinishCases), CaseName());

TEST(Sound, OpenReadWhileWriting_FinishesTheWrittenFileFirst)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("out.wav");
    CSound sound;
    ASSERT_TRUE(sound.OpenWrite(path, 1, 16, 8000));
    const std::vector<int16_t> samples = Ramp(10);
    sound.WriteMono(samples.data(), 10);
    // The same object reopens its own file: only possible once the writing side let go of it.
    int ch, bit, smpl;
    int64_t size;
    // Size 10 shows the header was finished before the reopen, since an unfinished header reports
    // data size 0.
    ASSERT_TRUE(sound.OpenRead(path, ch, bit, smpl, size));
    EXPECT_EQ(sound.GetMode(), CSound::ModeReadFile);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(ReadRest(sound), samples);
}

TEST(Sound, WriteMono_IgnoredWithoutMono16FileOrSamples)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::vector<int16_t> samples = Ramp(8);
    struct Writer {
        const char* name;
        int ch, bit, count;
    };
    // Stereo and 8-bit files take no samples, and neither do counts of zero or less; each file
    // stays a bare 44-byte header.
    const Writer kWriters[] = {{"Stereo", 2, 16, 8},
                               {"Bits8", 1, 8, 8},
                               {"ZeroCount", 1, 16, 0},
                               {"NegativeCount", 1, 16, -8},
                               {"MinCount", 1, 16, INT_MIN}};
    for (const Writer& w : kWriters) {
        const std::string path = dir.File(std::string(w.name) + ".wav");
        {
            CSound sound;
            ASSERT_TRUE(sound.OpenWrite(path, w.ch, w.bit, 8000));
            sound.WriteMono(samples.data(), w.count);
            EXPECT_EQ(sound.GetHeader().dataSize, 0) << w.name;
        }
        EXPECT_EQ(ReadBytes(path).size(), 44u) << w.name;
    }

    // Not writing: an idle object and a reading one change nothing.
    CSound idle;
    idle.WriteMono(samples.data(), 8);
    const std::string path = dir.File("read.wav");
    const std::string bytes = HeaderBytes(With(1, 2, 16, 16)) + SampleBytes(samples);
    WriteBytes(path, bytes);
    int ch, bit, smpl;
    int64_t size;
    CSound reader;
    ASSERT_TRUE(reader.OpenRead(path, ch, bit, smpl, size));
    // WriteMono on a reading object must leave the file byte for byte as it was.
    reader.WriteMono(samples.data(), 8);
    reader.Close();
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(Sound, WriteMono_DataSizeSaturatesBelowFourGigabytes)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    CSound sound;
    ASSERT_TRUE(sound.OpenWrite(dir.File("big.wav"), 1, 16, 8000));
    // SoundTestAccess exposes the header for writing, so the test starts near the 4 GiB limit
    // without writing gigabytes.
    SoundTestAccess::Header(sound).dataSize = static_cast<int32_t>(0xFFFFFFD0u);
    const std::vector<int16_t> samples = Ramp(100);
    // 200 more bytes would pass 2^32. The data size stops at 0xFFFFFFDB so that it plus 36 is
    // exactly 0xFFFFFFFF, and the second write changes neither value.
    sound.WriteMono(samples.data(), 100);
    EXPECT_EQ(static_cast<uint32_t>(sound.GetHeader().dataSize), 0xFFFFFFDBu);
    EXPECT_EQ(sound.GetHeader().riffSize, 0xFFFFFFFFu);
    sound.WriteMono(samples.data(), 100);
    EXPECT_EQ(static_cast<uint32_t>(sound.GetHeader().dataSize), 0xFFFFFFDBu);
    EXPECT_EQ(sound.GetHeader().riffSize, 0xFFFFFFFFu);
}

TEST(Sound, WriteMono_RefusedByDisk_KeepsSizesAndLengthAndTraces)
{
    MemoryFileSystem files;
    const std::string path = "out.wav";
    const std::vector<int16_t> first = Ramp(400), refused = Ramp(200, 1000), last = Ramp(100, 5000);
    std::string trace;
    // Trace lines go to this local string; both settings are global and are switched off again
    // after the block.
    DebugTrace::SetBuffer(&trace);
    DebugTrace::SetEnabled(true);
    {
        // Room for the header and 1000 data bytes. The first 400 samples use 800; the refused 200
        // samples need 400 where only 200 are left; the last 100 samples fill those 200.
        files.SetSpaceLeft(44 + 1000);
        CSound sound(files);
        ASSERT_TRUE(sound.OpenWrite(path, 1, 16, 8000));
        sound.WriteMono(first.data(), 400);
        EXPECT_TRUE(trace.empty());
        // 200 of its 400 bytes would fit: the part that got through is taken back.
        sound.WriteMono(refused.data(), 200);
        EXPECT_EQ(sound.GetHeader().dataSize, 800);
        EXPECT_EQ(files.Contents(path).size(), 844u);
        sound.WriteMono(last.data(), 100);
        EXPECT_EQ(sound.GetHeader().dataSize, 1000);
    }
    DebugTrace::SetEnabled(false);
    DebugTrace::SetBuffer(nullptr);
    EXPECT_NE(trace.find("Sound.cpp:"), std::string::npos) << trace;
    // Only the refused write leaves a trace, a single line naming the source file.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << trace;

    const std::string bytes = files.Contents(path);
    ASSERT_EQ(bytes.size(), 1044u);
    EXPECT_EQ(Le32At(bytes, 40), 1000u);
    // Nothing of the refused write remains: the first samples are followed directly by the last.
    EXPECT_EQ(bytes.substr(44), SampleBytes(first) + SampleBytes(last));
}

// ---------------------------------------------------------------------------------------------------------------
// Device names, exclusive use, files that cannot be opened.

class NamedOutputs : public ISoundBackend {
public:
    // Lists the given names as output devices, each with an empty second field, and no inputs;
    // opening any device returns nullptr.
    explicit NamedOutputs(std::vector<std::string> names)
    {
        for (std::string& name : names)
            m_devices.push_back({std::move(name), ""});
    }
    std::vector<SoundDeviceEntry> InDevices() override { return {}; }
    std::vector<SoundDeviceEntry> OutDevices() override { return m_devices; }
    std::unique_ptr<ISoundDevice> OpenIn(const SoundDeviceEntry&, const WaveFormat&, DeviceProc, void*) override
    {
        return nullptr;
    }
    std::unique_ptr<ISoundDevice> OpenOut(const SoundDeviceEntry&, const WaveFormat&, DeviceProc, void*) override
    {
        return nullptr;
    }

private:
    std::vector<SoundDeviceEntry> m_devices;
};

TEST(Sound, OpenWrite_OutputDeviceName_CreatesNothing)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string device = dir.File("Speakers");
    NamedOutputs backend({"Headphones", device});
    // Install returns the backend it replaces, and that backend is put back at the end.
    ISoundBackend* previous = ISoundBackend::Install(&backend);

    CSound sound;
    EXPECT_EQ(sound.GetOutDevNames(), (std::vector<std::string>{"Headphones", device}));
    // An exact output device name is accepted without creating a file: the object stays idle, and
    // the write and Close after it leave nothing on disk.
    EXPECT_TRUE(sound.OpenWrite(device, 1, 16, 19200));
    EXPECT_EQ(sound.GetMode(), CSound::ModeIdle);
    const std::vector<int16_t> samples = Ramp(10);
    sound.WriteMono(samples.data(), 10);
    sound.Close();
    EXPECT_FALSE(std::filesystem::exists(device));

    // Only the exact name counts: another case or a longer name is a file.
    for (const std::string& name : {dir.File("speakers"), device + " "}) {
        EXPECT_TRUE(sound.OpenWrite(name, 1, 16, 19200));
        EXPECT_EQ(sound.GetMode(), CSound::ModeWriteFile);
        sound.Close();
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
    }
    ISoundBackend::Install(previous);
}

TEST(Sound, DefaultBackend_ListsNoOutputs)
{
    // Installing nullptr selects the default backend, which lists no output devices.
    ISoundBackend* previous = ISoundBackend::Install(nullptr);
    CSound sound;
    EXPECT_TRUE(sound.GetOutDevNames().empty());
    ISoundBackend::Install(previous);
}

// Readers share a recording (two loads of one file, the list and a clip cut), a writer excludes everyone: no file
// is read while it is written or written while it is read, and the refusal says it was the lock.
TEST(Sound, OpenFile_ReadersShareAWriterExcludesEveryone)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("in.wav");
    const std::string bytes = HeaderBytes(With(1, 2, 16, 8)) + SampleBytes(Ramp(4));
    WriteBytes(path, bytes);
    int ch, bit, smpl;
    int64_t size;

    CSound holder, other, writer;
    ASSERT_TRUE(holder.OpenRead(path, ch, bit, smpl, size));
    EXPECT_TRUE(other.OpenRead(path, ch, bit, smpl, size));
    int16_t samples[4] = {};
    EXPECT_EQ(holder.ReadMono(samples, 4), 4);
    EXPECT_EQ(other.ReadMono(samples, 4), 4);
    // The refused writer neither truncates the file nor leaves idle mode, and it reports Locked.
    EXPECT_FALSE(writer.OpenWrite(path, 1, 16, 8000));
    EXPECT_EQ(writer.GetFileError(), FileError::Locked);
    EXPECT_EQ(writer.GetMode(), CSound::ModeIdle);
    EXPECT_EQ(ReadBytes(path), bytes);

    holder.Close();
    other.Close();
    ASSERT_TRUE(writer.OpenWrite(path, 1, 16, 8000));
    // While the file is being written, readers are refused with Locked, and so is a second writer.
    EXPECT_FALSE(other.OpenRead(path, ch, bit, smpl, size));
    EXPECT_EQ(other.GetFileError(), FileError::Locked);
    EXPECT_FALSE(holder.OpenWrite(path, 1, 16, 8000));
    writer.Close();
    EXPECT_TRUE(other.OpenRead(path, ch, bit, smpl, size));
    // GetFileError follows the latest open, so a successful open sets it back to None.
    EXPECT_EQ(other.GetFileError(), FileError::None);
}

// A folder holding a recording and a FIFO (on Windows the NUL device, the special file that must be refused there,
// since it has no FIFOs), for names that cannot be opened.
class UnusableNamePlace {
public:
    // Outside Windows a FIFO is made in the temp folder. real.wav holds a bare valid header, so a
    // name cut at a NUL byte would reach a file that opens.
    UnusableNamePlace()
    {
#ifdef _WIN32
        m_fifo = "NUL";
#else
        m_fifo = m_dir.File("fifo");
        m_made = ::mkfifo(m_fifo.c_str(), 0600) == 0;
#endif
        WriteBytes(m_dir.File("real.wav"), HeaderBytes({}));
    }
    // False if the folder or the FIFO could not be made; on Windows m_made stays true.
    bool Ok() const
    {
        return m_dir.Ok() && m_made;
    }
    const TempDir& Dir() const
    {
        return m_dir;
    }
    const std::string& Fifo() const
    {
        return m_fifo;
    }

private:
    TempDir m_dir;
    std::string m_fifo;
    bool m_made = true;
};

struct UnusableNameCase {
    const char* name;
    bool write; // opened for writing; else for reading
    // Builds the name from the place, since each test gets its own temp folder.
    std::string (*path)(const UnusableNamePlace& place);
};

// The read NUL case appends a NUL byte and "x" to real.wav, so a name cut at the NUL would open
// and the case would fail. The write NUL case would create "a" if cut there. /dev/zero and the
// FIFO are not regular files.
const UnusableNameCase kUnusableNameCases[] = {
    {"Read_Missing", false, [](const UnusableNamePlace& p) { return p.Dir().File("missing.wav"); }},
    {"Read_Folder", false, [](const UnusableNamePlace& p) { return p.Dir().Path(); }},
    {"Read_Fifo", false, [](const UnusableNamePlace& p) { return p.Fifo(); }},
    {"Read_NameWithNul", false,
     [](const UnusableNamePlace& p) { return p.Dir().File("real.wav") + std::string(1, '\0') + "x"; }},
    {"Read_Empty", false, [](const UnusableNamePlace&) { return std::string(); }},
    {"Read_DevZero", false, [](const UnusableNamePlace&) { return std::string("/dev/zero"); }},
    {"Write_NoSuchFolder", true, [](const UnusableNamePlace& p) { return p.Dir().File("no/such/dir.wav"); }},
    {"Write_Folder", true, [](const UnusableNamePlace& p) { return p.Dir().Path(); }},
    {"Write_Fifo", true, [](const UnusableNamePlace& p) { return p.Fifo(); }},
    {"Write_NameWithNul", true, [](const UnusableNamePlace& p) { return p.Dir().File("a") + '\0'; }},
    {"Write_Empty", true, [](const UnusableNamePlace&) { return std::string(); }},
};

class UnusableNameTest : public testing::TestWithParam<UnusableNameCase> {};

// Refused at once, the object left idle; a read gives nothing back, and a name cut at its NUL byte makes no file.
TEST_P(UnusableNameTest, Open_UnusableName_FailsPromptly)
{
    const UnusableNamePlace place;
    ASSERT_TRUE(place.Ok());
    const std::string name = GetParam().path(place);
    CSound sound;
    if (GetParam().write) {
        EXPECT_FALSE(sound.OpenWrite(name, 1, 16, 8000)) << name;
    } else {
        int ch = -1, bit = -1, smpl = -1;
        int64_t size = -1;
        EXPECT_FALSE(sound.OpenRead(name, ch, bit, smpl, size)) << name;
        // Each output started at -1, so a sum of -4 is the check that none was written.
        EXPECT_EQ(ch + bit + smpl + size, -4);
    }
    EXPECT_EQ(sound.GetMode(), CSound::ModeIdle);
    // Checked for every case: a write name cut at its NUL byte would leave a file named a.
    EXPECT_FALSE(std::filesystem::exists(place.Dir().File("a")));
}

INSTANTIATE_TEST_SUITE_P(Sound, UnusableNameTest, testing::ValuesIn(kUnusableNameCases), CaseName());

// ---------------------------------------------------------------------------------------------------------------
// Never a crash: random and truncated headers, random requests.

TEST(Sound, RandomFiles_NeverMisbehave)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("random.wav");
    // A fixed seed makes the 300 rounds repeat exactly.
    std::mt19937 random(20240611);
    // Boundary values for 16-bit fields: zero, small counts, the sign bit and the maximum.
    const uint16_t kInteresting16[] = {0, 1, 2, 3, 4, 7, 8, 15, 16, 17, 0x7FFF, 0x8000, 0xFFFF};
    for (int round = 0; round < 300; ++round) {
        HeaderFields f;
        f.channels = kInteresting16[random() % std::size(kInteresting16)];
        f.blockAlign = kInteresting16[random() % std::size(kInteresting16)];
        f.bits = kInteresting16[random() % std::size(kInteresting16)];
        f.rate = static_cast<uint32_t>(random());
        f.dataSize = static_cast<uint32_t>(random());
        std::string bytes = HeaderBytes(f);
        const size_t payload = random() % 300;
        for (size_t i = 0; i < payload; ++i)
            bytes.push_back(static_cast<char>(random()));
        // Cuts 0 to 49 bytes off the end, which can reach into the 44-byte header.
        bytes.resize(bytes.size() - random() % 50);
        WriteBytes(path, bytes);

        CSound sound;
        int ch, bit, smpl;
        int64_t size;
        if (!sound.OpenRead(path, ch, bit, smpl, size)) {
            // Refusal is accepted for files under 44 bytes. When bits are under 8 or block align
            // is 0, the bound rises to 1044, above the largest possible file of 44 + 299, so any
            // refusal passes.
            EXPECT_LT(bytes.size(), 44u + (f.bits < 8 || f.blockAlign == 0 ? 1000 : 0));
            continue;
        }
        std::vector<int16_t> buffer(0x8000);
        for (int call = 0; call < 6; ++call) {
            // Calls 0 and 3 ask for the whole buffer and the others for -5 to 34; call 4 skips
            // instead, with a count that can be negative.
            const int n = call % 3 == 0 ? 0x8000 : static_cast<int>(random() % 40) - 5;
            if (call == 4) {
                sound.SkipMono(static_cast<int64_t>(random()) - 100);
                continue;
            }
            const int got = sound.ReadMono(buffer.data(), n);
            // Each read must return between 0 and the request, with negative requests counted as
            // 0.
            EXPECT_GE(got, 0);
            EXPECT_LE(got, std::max(n, 0));
        }
    }
}

} // namespace
