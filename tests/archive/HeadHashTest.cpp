/*
 * Tests CHeadHash, which must give one value for the first CHeadHash::kHeadBytes of its input
 * however the input is split across Add calls, and ignore everything after them. A second test
 * loads recordings through CHashingFileSystem and checks that the hash it gathered from the load's
 * own reads equals the one CArchiveIndexer::HeadHash reads from the file. It also checks that a
 * load stopped by a foreign signature leaves no hash.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/ArchiveIndexer.h"
#include "archive/HashingFileSystem.h"
#include "archive/HeadHash.h"
#include "decode/Console.h"
#include "fileio/MemoryFileSystem.h"
#include "load/FreshLoad.h"
#include "tools/RecordingWriter.h"

namespace {

// Feeds bytes to a fresh CHeadHash in pieces of piece bytes, the last one shorter: 10 bytes in
// pieces of 4 go as 4, 4 and 2.
uint64_t HashInPieces(const std::string& bytes, std::size_t piece)
{
    CHeadHash hash;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        hash.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
    return hash.Value();
}

// Gives reproducible bytes: each step advances seed and keeps its top eight bits, so one size and
// seed always give the same string.
std::string Bytes(std::size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 24);
    }
    return bytes;
}

TEST(HeadHashTest, DependsOnTheFirstMiBAloneHoweverItArrives)
{
    // The 5000 bytes past the head give the hash something it must ignore.
    const std::string bytes = Bytes(CHeadHash::kHeadBytes + 5000, 1);
    const uint64_t whole = HashInPieces(bytes, bytes.size());
    for (const std::size_t piece : {1u, 7u, 32u, 33u, 4096u, 65536u})
        EXPECT_EQ(HashInPieces(bytes, piece), whole) << piece;

    std::string later = bytes;
    later[CHeadHash::kHeadBytes + 10] ^= 1;
    EXPECT_EQ(HashInPieces(later, 4096), whole) << "bytes past the first MiB do not count";
    // Flips at the first byte, at an inner byte and at the head's last byte must each change the
    // value.
    for (const std::size_t at : {std::size_t{0}, std::size_t{31}, CHeadHash::kHeadBytes - 1}) {
        std::string changed = bytes;
        changed[at] ^= 1;
        EXPECT_NE(HashInPieces(changed, 4096), whole) << at;
    }
    EXPECT_NE(HashInPieces(bytes.substr(0, 100), 10), HashInPieces(bytes.substr(0, 101), 10));
    EXPECT_NE(HashInPieces(std::string(64, '\0'), 64), HashInPieces(std::string(65, '\0'), 65)) << "the length counts";
}

// The hash a load leaves through the hashing seam is the one the indexer would read itself, for recordings longer
// and shorter than a MiB; a load that stops early (no signature) leaves none.
TEST(HeadHashTest, ALoadThroughTheHashingSeamGivesTheHashOfTheFile)
{
    MemoryFileSystem files;
    for (const int64_t samples : {int64_t{1000}, int64_t{900000}}) {
        CRecordingWriter writer;
        writer.Signature();
        writer.Audio(samples);
        ASSERT_TRUE(writer.Finish());
        const std::vector<uint8_t> bytes = writer.FileBytes();
        files.AddFile("/r.wav", std::string(bytes.begin(), bytes.end()));

        // Only reads of /r.wav are hashed, and the load reaches files through this wrapper.
        CHashingFileSystem hashing(files, "/r.wav");
        Console quiet;
        EXPECT_TRUE(LoadQuietly("/r.wav", quiet, CLogLoader::Probe::MustExist, hashing).m_ok);
        uint64_t seen = 0;
        ASSERT_TRUE(hashing.Complete(seen)) << samples;
        bool ok = false;
        EXPECT_EQ(seen, CArchiveIndexer::HeadHash("/r.wav", files, ok));
        EXPECT_TRUE(ok);
    }

    // A foreign signature makes the load stop early, so Complete below must give no hash.
    CRecordingWriter other;
    other.Signature("NOT THE ONE");
    other.Audio(900000);
    ASSERT_TRUE(other.Finish());
    const std::vector<uint8_t> bytes = other.FileBytes();
    files.AddFile("/other.wav", std::string(bytes.begin(), bytes.end()));
    CHashingFileSystem hashing(files, "/other.wav");
    Console quiet;
    EXPECT_FALSE(LoadQuietly("/other.wav", quiet, CLogLoader::Probe::MustExist, hashing).m_ok);
    uint64_t seen = 0;
    EXPECT_FALSE(hashing.Complete(seen));
}

} // namespace
