#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "archive/ArchiveIndexer.h"
#include "archive/ContentHash.h"
#include "archive/HashingFileSystem.h"
#include "decode/Console.h"
#include "fileio/ForwardingFileSystem.h"
#include "fileio/MemoryFileSystem.h"
#include "tests/support/ForwardingFile.h"
#include "load/FreshLoad.h"
#include "tools/RecordingWriter.h"

namespace {

uint64_t HashInPieces(const std::string& bytes, std::size_t piece)
{
    CContentHash hash;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        hash.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
    return hash.Value();
}

std::string Bytes(std::size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 24);
    }
    return bytes;
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(ContentHashTest, DependsOnEveryByteHoweverItArrives)
{
    const std::string bytes = Bytes(kMiB + 5000, 1);
    const uint64_t whole = HashInPieces(bytes, bytes.size());
    for (const std::size_t piece : {1u, 7u, 32u, 33u, 4096u, 65536u})
        EXPECT_EQ(HashInPieces(bytes, piece), whole) << piece;
    // Hourly recordings that begin alike differ only further on: a byte past the first MiB counts too.
    for (const std::size_t at : {std::size_t{0}, std::size_t{31}, kMiB - 1, kMiB + 10, bytes.size() - 1}) {
        std::string changed = bytes;
        changed[at] ^= 1;
        EXPECT_NE(HashInPieces(changed, 4096), whole) << at;
    }
    EXPECT_NE(HashInPieces(bytes.substr(0, 100), 10), HashInPieces(bytes.substr(0, 101), 10));
    EXPECT_NE(HashInPieces(std::string(64, '\0'), 64), HashInPieces(std::string(65, '\0'), 65)) << "the length counts";
}

// The archive keeps these values, and an archive indexed on one system may be searched on another: the Windows
// build, which compiles xxHash from its header alone, must give the values Debian's library gives on Linux. One size
// for each of XXH3's code paths (empty, up to 3, 4 to 240 bytes in three steps, the long loop over 1 KiB stripes).
TEST(ContentHashTest, ValuesAreTheLibrarys)
{
    const struct {
        std::size_t size;
        uint64_t value;
    } cases[] = {
        {0, 0x2D06800538D394C2},           {3, 0xCB412FAFD0E16539},   {100, 0xA9F370CE66BDDBD1},
        {240, 0x46E148AC50290D2D},         {241, 0x98AA8179CC71FCB5}, {5000, 0xBA962471B7CA058D},
        {kMiB + 5000, 0x2E862557361AC363},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HashInPieces(Bytes(c.size, 1), 4096), c.value) << c.size;
}

// Counts the bytes read from the files below it.
class CountingFileSystem : public CForwardingFileSystem {
public:
    explicit CountingFileSystem(IFileSystem& inner) : CForwardingFileSystem(inner) {}
    std::unique_ptr<IFile> OpenRead(const std::string& path, FileLock lock, FileError& error) override
    {
        std::unique_ptr<IFile> file = CForwardingFileSystem::OpenRead(path, lock, error);
        return file ? std::make_unique<Counted>(std::move(file), m_read) : nullptr;
    }
    std::atomic<int64_t> m_read{0};

private:
    class Counted : public ForwardingFile<> {
    public:
        Counted(std::unique_ptr<IFile> inner, std::atomic<int64_t>& read)
            : ForwardingFile(std::move(inner)), m_read(read)
        {
        }
        int64_t Read(void* buffer, size_t count) override
        {
            const int64_t got = m_inner->Read(buffer, count);
            if (got > 0)
                m_read += got;
            return got;
        }

    private:
        std::atomic<int64_t>& m_read;
    };
};

struct SeamCase {
    const char* name;
    std::function<void(CRecordingWriter&)> write;
    bool loads;
};

const SeamCase kSeamCases[] = {
    {"Short", [](CRecordingWriter& w) { w.Signature(), w.Audio(1000); }, true},
    {"OverAMiB", [](CRecordingWriter& w) { w.Signature(), w.Audio(900000); }, true},
    // The load stops at the end of the data chunk; what follows is read for the hash alone.
    {"BytesAfterTheData",
     [](CRecordingWriter& w) {
         WavHeaderOverride header;
         header.dataSize = 2 * 600000;
         w.OverrideHeader(header);
         w.Signature(), w.Audio(640000);
     },
     true},
    // The load stops after the signature; the rest is read for the hash alone.
    {"NotVorken", [](CRecordingWriter& w) { w.Signature("NOT THE ONE"), w.Audio(900000); }, false},
};

class HashingSeamTest : public ::testing::TestWithParam<SeamCase> {};

// The hash a load leaves through the hashing seam is the hash of the whole file, and every byte of the file is read
// exactly once: by the load, or after it for what the load left.
TEST_P(HashingSeamTest, GivesTheWholeFilesHashReadingEveryByteOnce)
{
    MemoryFileSystem memory;
    CRecordingWriter writer;
    GetParam().write(writer);
    ASSERT_TRUE(writer.Finish());
    const std::vector<uint8_t> bytes = writer.FileBytes();
    const std::string content(bytes.begin(), bytes.end());
    memory.AddFile("/r.wav", content);

    CountingFileSystem counting(memory);
    CHashingFileSystem hashing(counting, "/r.wav");
    Console quiet;
    EXPECT_EQ(LoadQuietly("/r.wav", quiet, CLogLoader::Probe::MustExist, hashing).m_ok, GetParam().loads);
    uint64_t seen = 0;
    ASSERT_TRUE(hashing.Whole(seen));
    EXPECT_EQ(seen, HashInPieces(content, content.size()));
    EXPECT_EQ(counting.m_read.load(), static_cast<int64_t>(content.size()));
    bool ok = false;
    EXPECT_EQ(CArchiveIndexer::ContentHash("/r.wav", memory, ok), seen);
    EXPECT_TRUE(ok);
}

INSTANTIATE_TEST_SUITE_P(Cases, HashingSeamTest, ::testing::ValuesIn(kSeamCases),
                         [](const ::testing::TestParamInfo<SeamCase>& info) { return std::string(info.param.name); });

TEST(HashingSeamTest, ARestThatCannotBeReadGivesNoHash)
{
    MemoryFileSystem memory;
    memory.AddFile("/r.wav", Bytes(5000, 2));
    MemoryFileSystem::Faults faults;
    faults.readErrorAt = 4000;
    memory.SetFaults("/r.wav", faults);
    CHashingFileSystem hashing(memory, "/r.wav");
    uint64_t seen = 1;
    EXPECT_FALSE(hashing.Whole(seen));
    EXPECT_EQ(seen, 0u);
}

} // namespace
