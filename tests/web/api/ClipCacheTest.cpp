// The cache of cut clips: bounded in clips and bytes, least recently asked for first out, and a file still being
// sent is removed only when its answer lets it go.
#include "web/api/ClipCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TempDir.h"

namespace {

class ClipCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }

    // A cut that writes bytes bytes and counts its calls.
    std::function<bool(const std::string&)> Cut(std::size_t bytes)
    {
        return [this, bytes](const std::string& path) {
            ++m_cuts;
            std::ofstream(path, std::ios::binary) << std::string(bytes, 'c');
            return true;
        };
    }
    std::size_t FilesIn(const std::string& folder) const
    {
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++files;
        return files;
    }

    TempDir m_dir;
    int m_cuts = 0;
};

TEST_F(ClipCacheTest, KeepsTheMostRecentlyAskedWithinItsBounds)
{
    const std::string folder = m_dir.File("clips");
    CClipCache cache(folder, 2, 1000);
    ASSERT_TRUE(cache.Prepare());
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
#endif

    const std::string a = cache.Get("a", Cut(100))->Path();
    const std::string b = cache.Get("b", Cut(100))->Path();
    EXPECT_EQ(cache.Get("a", Cut(100))->Path(), a); // a asked again: now the most recent
    EXPECT_EQ(m_cuts, 2);
    cache.Get("c", Cut(100)); // b goes
    EXPECT_EQ(cache.Clips(), 2u);
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_EQ(cache.Get("a", Cut(100))->Path(), a);
    EXPECT_EQ(m_cuts, 3);

    // Bytes bound as well: one large clip pushes out the others, and is kept itself though it alone is over.
    const std::string large = cache.Get("large", Cut(1500))->Path();
    EXPECT_EQ(cache.Clips(), 1u);
    EXPECT_EQ(cache.Bytes(), 1500);
    EXPECT_TRUE(std::filesystem::exists(large));
    EXPECT_EQ(FilesIn(folder), 1u);
}

TEST_F(ClipCacheTest, AClipBeingSentOutlivesItsPlaceInTheCache)
{
    const std::string folder = m_dir.File("clips");
    CClipCache cache(folder, 1, 1000);
    ASSERT_TRUE(cache.Prepare());
    std::shared_ptr<const CClipCache::Clip> held = cache.Get("a", Cut(10));
    ASSERT_TRUE(held);
    cache.Get("b", Cut(10)); // a leaves the cache, but an answer holds it
    EXPECT_TRUE(std::filesystem::exists(held->Path()));
    EXPECT_EQ(std::string(10, 'c'), [&] {
        std::ifstream in(held->Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    const std::string path = held->Path();
    held.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(FilesIn(folder), 1u);
}

TEST_F(ClipCacheTest, AFailedCutKeepsNothingAndIsTriedAgain)
{
    CClipCache cache(m_dir.File("clips"), 4, 1000);
    ASSERT_TRUE(cache.Prepare());
    EXPECT_FALSE(cache.Get("a", [](const std::string&) { return false; }));
    EXPECT_EQ(cache.Clips(), 0u);
    EXPECT_TRUE(cache.Get("a", Cut(10)));
    EXPECT_EQ(m_cuts, 1);
}

// What a run left in the folder (it was killed) is removed at the next start; other files there are left alone.
TEST_F(ClipCacheTest, PrepareRemovesTheClipsAnEarlierRunLeft)
{
    const std::string folder = m_dir.File("clips");
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/kolvane-clip-123-4.wav") << "old";
    std::ofstream(folder + "/mine.wav") << "mine";
    CClipCache cache(folder, 4, 1000);
    ASSERT_TRUE(cache.Prepare());
    EXPECT_FALSE(std::filesystem::exists(folder + "/kolvane-clip-123-4.wav"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/mine.wav"));

    CClipCache nowhere(m_dir.File("no/such/folder"), 4, 1000);
    EXPECT_FALSE(nowhere.Prepare());
}

// The cache going takes its files with it, except those still held.
TEST_F(ClipCacheTest, TheCacheGoingRemovesItsFiles)
{
    const std::string folder = m_dir.File("clips");
    std::shared_ptr<const CClipCache::Clip> held;
    {
        CClipCache cache(folder, 4, 1000);
        ASSERT_TRUE(cache.Prepare());
        cache.Get("a", Cut(10));
        held = cache.Get("b", Cut(10));
    }
    EXPECT_EQ(FilesIn(folder), 1u);
    held.reset();
    EXPECT_EQ(FilesIn(folder), 0u);
}

} // namespace
