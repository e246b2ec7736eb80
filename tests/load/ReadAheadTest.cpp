#include "load/BlockReader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/Sound.h"
#include "decode/FrameReader.h"
#include "decode/RecordDecoder.h"
#include "fileio/ForwardingFileSystem.h"
#include "fileio/MemoryFileSystem.h"
#include "load/LogLoader.h"
#include "tests/load/LoadFixtures.h"
#include "tests/support/CaseName.h"
#include "tests/support/ForwardingFile.h"

namespace {

constexpr int64_t kBlockBytes = 2 * kBlockSamples;
// The header and the signature come before the first block.
constexpr int64_t kFirstBlockAt = 44 + 2 * 64;

// A file seam that counts the bytes read through it, on whichever thread, and lets a test wait until a count is
// reached.
class CountingFileSystem : public CForwardingFileSystem {
public:
    using CForwardingFileSystem::CForwardingFileSystem;

    std::unique_ptr<IFile> OpenRead(const std::string& path, FileLock lock, FileError& error) override
    {
        std::unique_ptr<IFile> inner = Inner().OpenRead(path, lock, error);
        if (!inner)
            return nullptr;
        return std::make_unique<Counted>(std::move(inner), *this);
    }

    int64_t BytesRead()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_read;
    }
    // Waits until at least bytes were read; false after a long while without, so that a broken test fails rather
    // than hangs.
    bool WaitForBytes(int64_t bytes)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::minutes(2), [&] { return m_read >= bytes; });
    }

private:
    class Counted : public ForwardingFile<> {
    public:
        Counted(std::unique_ptr<IFile> inner, CountingFileSystem& owner)
            : ForwardingFile(std::move(inner)), m_owner(owner)
        {
        }
        int64_t Read(void* buffer, size_t count) override
        {
            const int64_t got = m_inner->Read(buffer, count);
            if (got > 0) {
                {
                    const std::lock_guard<std::mutex> guard(m_owner.m_lock);
                    m_owner.m_read += got;
                }
                m_owner.m_changed.notify_all();
            }
            return got;
        }

    private:
        CountingFileSystem& m_owner;
    };

    std::mutex m_lock;
    std::condition_variable m_changed;
    int64_t m_read = 0;
};

std::string AsString(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// ---- The block reader alone --------------------------------------------------------------------------------------

// A 16-bit mono file whose sample i (after the 44-byte header) is i * 7, plus extraBytes odd bytes at the end.
std::string NumberedFile(int64_t samples, int extraBytes = 0)
{
    std::vector<uint8_t> bytes;
    const auto header = MakeWavHeader(19200, static_cast<uint32_t>(2 * samples));
    bytes.assign(header.begin(), header.end());
    for (int64_t i = 0; i < samples; ++i) {
        const auto value = static_cast<uint16_t>(i * 7);
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    bytes.insert(bytes.end(), static_cast<std::size_t>(extraBytes), 0x5A);
    return AsString(bytes);
}

// The blocks a reader hands out, as their lengths and all their samples in a row.
struct Blocks {
    std::vector<int> lengths;
    std::vector<int16_t> samples;
    bool operator==(const Blocks&) const = default;
};

Blocks ReadAll(CBlockReader& reader)
{
    Blocks blocks;
    const int16_t* block = nullptr;
    for (int got = reader.Next(block); got > 0; got = reader.Next(block)) {
        blocks.lengths.push_back(got);
        blocks.samples.insert(blocks.samples.end(), block, block + got);
    }
    EXPECT_EQ(block, nullptr);
    return blocks;
}

struct BlockCase {
    const char* name;
    int64_t fileSamples;
    int extraBytes;
    uint64_t asked; // samples the reader is asked for
    int ring;
};

// Rings of one to three slots wake each side at every block; the default ring at every half ring. The blocks end
// at the count asked for, at the end of the file, or on a half sample.
const BlockCase kBlockCases[] = {
    {"EmptyFile", 0, 0, 1000, 2},
    {"OneBlockExactly_RingOfOne", kBlockSamples, 0, kBlockSamples + 64, 1},
    {"AskedEndsInsideFile_RingOfTwo", 3 * kBlockSamples, 0, 2 * kBlockSamples + 5, 2},
    {"ManyBlocksHalfSampleAtEnd_RingOfThree", 10 * kBlockSamples + 17, 1, 1u << 30, 3},
    {"ManyBlocks_DefaultRing", 20 * kBlockSamples + 1, 0, 1u << 30, CBlockReader::kRingBlocks},
};

class BlockReaderTest : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockReaderTest, Next_Ahead_SameBlocksAsReadingOnCaller)
{
    const BlockCase& c = GetParam();
    MemoryFileSystem files;
    files.AddFile("n.wav", NumberedFile(c.fileSamples, c.extraBytes));
    int ch = 0, bits = 0, rate = 0;
    int64_t size = 0;

    CSound plain(files);
    ASSERT_TRUE(plain.OpenRead("n.wav", ch, bits, rate, size));
    CBlockReader onCaller(plain, c.asked, CBlockReader::Mode::OnCaller);
    const Blocks expected = ReadAll(onCaller);

    CSound sound(files);
    ASSERT_TRUE(sound.OpenRead("n.wav", ch, bits, rate, size));
    CBlockReader ahead(sound, c.asked, CBlockReader::Mode::Ahead, c.ring);
    EXPECT_TRUE(ahead.Threaded());
    EXPECT_EQ(ReadAll(ahead), expected);
    // Once ended, it stays ended.
    const int16_t* block = nullptr;
    EXPECT_EQ(ahead.Next(block), 0);
    ahead.Finish();
    EXPECT_EQ(ahead.Next(block), 0);
    EXPECT_EQ(sound.GetFileError(), FileError::None);
}

INSTANTIATE_TEST_SUITE_P(BlockReader, BlockReaderTest, testing::ValuesIn(kBlockCases), CaseName());

// The reader thread fills the ring while the caller still holds the first block: the reading overlaps the decoding.
// Only the reader thread can read while the test waits, so reaching the count shows it did.
TEST(BlockReader, Next_CallerHoldsBlock_ReaderFillsRingMeanwhile)
{
    MemoryFileSystem memory;
    memory.AddFile("n.wav", NumberedFile(40 * kBlockSamples));
    CountingFileSystem files(memory);
    CSound sound(files);
    int ch = 0, bits = 0, rate = 0;
    int64_t size = 0;
    ASSERT_TRUE(sound.OpenRead("n.wav", ch, bits, rate, size));
    CBlockReader reader(sound, 40 * kBlockSamples, CBlockReader::Mode::Ahead);
    const int16_t* block = nullptr;
    ASSERT_EQ(reader.Next(block), kBlockSamples);
    EXPECT_TRUE(files.WaitForBytes(44 + CBlockReader::kRingBlocks * kBlockBytes));
    reader.Finish();
    // Never more than the ring ahead of the block held.
    EXPECT_LE(files.BytesRead(), 44 + CBlockReader::kRingBlocks * kBlockBytes);
}

// ---- Whole loads: read ahead and on the caller give the same --------------------------------------------------------

// Everything a load leaves that a user or a caller can see, but for the count of event pumps (which follow the clock).
struct Outcome {
    bool ok = false;
    LogList all;
    LogIndexList shown;
    std::string wavPath;
    std::string csvPath;
    bool incomplete = false;
    double seconds = 0.0;
    FileError fileError = FileError::None;
    std::vector<std::string> calls;
    std::vector<int> positions;
    int cancelAsks = 0;
    std::string trace;
};

struct LoadCase {
    const char* name;
    int64_t samples;     // after the signature
    int transmissions;   // spread evenly over the recording, many across block boundaries
    int64_t dataSamples; // the header's sample count, the signature's included; -1: what was written
    int64_t cutBytes;    // bytes cut off the end of the file after writing
    size_t maxRead;      // the file's reads hand out at most this many bytes (0: all asked)
    int64_t readErrorAt; // a read reaching this byte fails (-1: none)
    int cancelAt;        // the block after which the user cancels (0: never)
    bool readError;      // what the case is about: the load reports a read error
};

constexpr int64_t kLong = 24 * kBlockSamples + 1000; // 25 blocks, more than the ring holds
static_assert(kLong / kBlockSamples > 1 + CBlockReader::kRingBlocks,
              "a cancel after the first block leaves blocks unread");

const LoadCase kLoadCases[] = {
    {"SmallInsideOneBlock", 30000, 1, -1, 0, 0, -1, 0, false},
    {"FileEndsAtBlockBoundary", 3 * kBlockSamples, 3, -1, 0, 0, -1, 0, false},
    {"HeaderCountEndsAtBlockBoundary", 3 * kBlockSamples, 3, 2 * kBlockSamples, 0, 0, -1, 0, false},
    {"HeaderCountBeyondFile", 5 * kBlockSamples, 5, 0x3FFFFFFF, 0, 0, -1, 0, false},
    {"TruncatedMidBlockOnHalfSample", kLong, 30, -1, 14 * kBlockBytes + 777, 0, -1, 0, false},
    {"Long", kLong, 30, -1, 0, 0, -1, 0, false},
    {"ShortReads", kLong, 30, -1, 0, 999, -1, 0, false},
    {"ReadErrorInFirstBlock", kLong, 30, -1, 0, 0, kFirstBlockAt + 1000, 0, true},
    {"ReadErrorAtBlockBoundary", kLong, 30, -1, 0, 0, kFirstBlockAt + 5 * kBlockBytes, 0, true},
    {"ReadErrorBeyondRing", kLong, 30, -1, 0, 0, kFirstBlockAt + 20 * kBlockBytes + 777, 0, true},
    {"ReadErrorInLastBlock", kLong, 30, -1, 0, 0, kFirstBlockAt + 24 * kBlockBytes + 10, 0, true},
    {"ReadErrorWithShortReads", kLong, 30, -1, 0, 999, kFirstBlockAt + 9 * kBlockBytes + 1, 0, true},
    {"CancelAfterFirstBlock", kLong, 30, -1, 0, 0, -1, 1, false},
    {"CancelAfterTenthBlock", kLong, 30, -1, 0, 0, -1, 10, false},
    {"CancelAfterLastBlock", kLong, 30, -1, 0, 0, -1, 25, false},
    {"CancelAfterReadError", kLong, 30, -1, 0, 0, kFirstBlockAt + 3 * kBlockBytes + 5, 4, false},
};

std::string MakeRecording(const LoadCase& c)
{
    CRecordingWriter w;
    w.Signature();
    const uint8_t modes[] = {kModeP25, kModeDmr, kModeDStar, kModeAnalog};
    const int64_t spacing = c.samples / (c.transmissions + 1);
    for (int t = 0; t < c.transmissions; ++t) {
        const int64_t startPos = spacing * t + 300;
        w.AudioTo(startPos - static_cast<int64_t>(kStartFrameSize) + 1, AudioKind::Noise());
        // Every fifth is shorter than a second, for the pruning's lines in the trace.
        const int64_t length = t % 5 == 4 ? 5000 : 20000;
        w.Transmission(Start(modes[t % 4], t % 60), Term(static_cast<uint8_t>(20 + t), DmrInfo(t % 16)), length,
                       AudioKind::Speech());
    }
    w.AudioTo(c.samples + 1, AudioKind::Noise());
    if (c.dataSamples >= 0) {
        WavHeaderOverride header;
        header.dataSize = static_cast<uint32_t>(2 * c.dataSamples);
        w.OverrideHeader(header);
    }
    std::string bytes = AsString(w.FileBytes());
    bytes.resize(bytes.size() - static_cast<std::size_t>(c.cutBytes));
    return bytes;
}

Outcome Load(IFileSystem& files, CLogLoader::ReadAhead readAhead, int cancelAt)
{
    Outcome out;
    Console console(&out.trace);
    FrameReader reader(console);
    RecordDecoder decoder(console);
    CRecordingView view(out.all, out.shown, console);
    view.m_cancelAt = cancelAt;
    CLogLoader loader(reader, decoder, console, CLogLoader::Probe::MustExist, files, readAhead);
    out.ok = loader.LoadLogFile(
        "rec.wav", view,
        LoadTarget{out.wavPath, out.csvPath, out.all, out.shown, &out.incomplete, &out.seconds, &out.fileError});
    out.calls = view.m_calls;
    out.positions = view.m_positions;
    out.cancelAsks = view.m_cancelAsks;
    return out;
}

class ReadAheadLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(ReadAheadLoadTest, LoadLogFile_ReadAhead_SameAsReadingOnCaller)
{
    const LoadCase& c = GetParam();
    MemoryFileSystem memory;
    memory.AddFile("rec.wav", MakeRecording(c));
    MemoryFileSystem::Faults faults;
    faults.maxRead = c.maxRead;
    faults.readErrorAt = c.readErrorAt;
    memory.SetFaults("rec.wav", faults);

    const Outcome expected = Load(memory, CLogLoader::ReadAhead::Off, c.cancelAt);
    // The case shows what its name says.
    ASSERT_EQ(expected.ok, c.cancelAt == 0);
    ASSERT_EQ(expected.incomplete, c.readError);
    if (c.cancelAt == 0 && !c.readError) {
        ASSERT_FALSE(expected.all.empty());
    }

    CountingFileSystem files(memory);
    const Outcome ahead = Load(files, CLogLoader::ReadAhead::On, c.cancelAt);
    EXPECT_EQ(ahead.ok, expected.ok);
    EXPECT_EQ(ahead.all, expected.all);
    EXPECT_EQ(ahead.shown, expected.shown);
    EXPECT_EQ(ahead.incomplete, expected.incomplete);
    EXPECT_EQ(ahead.fileError, expected.fileError);
    EXPECT_EQ(ahead.calls, expected.calls);
    EXPECT_EQ(ahead.positions, expected.positions);
    EXPECT_EQ(ahead.cancelAsks, expected.cancelAsks);
    EXPECT_EQ(ahead.trace, expected.trace);
    EXPECT_EQ(ahead.wavPath, expected.wavPath);
    EXPECT_EQ(ahead.csvPath, expected.csvPath);
    EXPECT_EQ(ahead.seconds, expected.seconds);
    // A cancel stops the reader: it read no more than the ring beyond the blocks the load took.
    if (c.cancelAt != 0) {
        EXPECT_LE(files.BytesRead(), kFirstBlockAt + (c.cancelAt + CBlockReader::kRingBlocks) * kBlockBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(ReadAhead, ReadAheadLoadTest, testing::ValuesIn(kLoadCases), CaseName());

} // namespace
