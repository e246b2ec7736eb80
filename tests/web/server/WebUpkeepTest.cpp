/*
 * Tests the background upkeep: indexing the recording folders into the archive at start and again
 * on request, re-reading the channel list when its file changes, and stopping in any order. Each
 * test calls Open, then Start, then waits on the upkeep or on Heard, and calls Stop before
 * checking the reported lines. Heard takes the two callbacks, which the upkeep may call from its
 * own thread, so every member is reached under one mutex. Only Read signals the condition
 * variable, because only channel lists are waited for.
 */
#include "web/WebUpkeep.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/Demo.h"

namespace {

// What the upkeep told, and the channel lists it read, kept for the test to wait on.
struct Heard {
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::vector<std::shared_ptr<const CChannelList>> m_lists;

    void Say(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }
    // Notifies after the lock is released, so a woken WaitList does not block again on the mutex.
    void Read(std::shared_ptr<const CChannelList> list)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lists.push_back(std::move(list));
        }
        m_changed.notify_all();
    }
    // Blocks until at least count lists have arrived, then returns the count-th one, counting from
    // 1.
    std::shared_ptr<const CChannelList> WaitList(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_lists.size() >= count; });
        return m_lists[count - 1];
    }
    // Copies the lines under the lock so that text still arriving from the upkeep cannot change
    // the vector while it is read.
    std::string Lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string text;
        for (const std::string& line : m_lines)
            text += line + "\n";
        return text;
    }
};

// Opens the archive for search and returns its item count, or -1 with a failure recorded when the
// open or the count fails.
int64_t Items(const std::string& archivePath)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(archivePath, CArchive::Access::Search, error);
    int64_t count = -1;
    if (!archive || !archive->ItemCount(count, error))
        ADD_FAILURE() << error;
    return count;
}

// Writes the file whole under its name in one step, as an editor saving it does: the upkeep never sees half of it.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path + ".new", std::ios::binary) << text;
    // The rename replaces any file already at path, so a reader sees either the old text or the
    // new text, never a mix.
    std::filesystem::rename(path + ".new", path);
}

TEST(WebUpkeep, IndexesAtStart_AndAgain_NewRecordingsAppear)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::filesystem::create_directory(dir.File("recordings"));
    DemoOptions demo;
    demo.minutes = 1;
    demo.transmissions = 5;
    // Five transmissions are meant to give five archive items.
    ASSERT_TRUE(MakeDemo(dir.File("recordings/a.wav"), demo));
    Heard heard;
    CWebUpkeep::Options options;
    options.m_archive = dir.File("receiver.kolvane");
    options.m_folders = {dir.File("recordings")};
    options.m_indexEvery = std::chrono::hours(1); // only IndexNow starts a second run here
    CWebUpkeep upkeep(
        options, [&](const std::string& line) { heard.Say(line); }, [](auto) {});
    std::string error;
    ASSERT_TRUE(upkeep.Open(error)) << error;
    EXPECT_TRUE(std::filesystem::exists(options.m_archive)) << "opened, a missing archive is made at once";
    upkeep.Start();
    // The test expects WaitIndexRuns(n) to return the number of finished runs once more than n
    // have finished, so at least 1 here.
    ASSERT_GE(upkeep.WaitIndexRuns(0), 1u);
    EXPECT_EQ(Items(options.m_archive), 5);

    // With a new seed, b.wav differs from a.wav; its 3 transmissions raise the total from 5 to 8.
    demo.seed = 2;
    demo.transmissions = 3;
    ASSERT_TRUE(MakeDemo(dir.File("recordings/b.wav"), demo));
    upkeep.IndexNow();
    ASSERT_GE(upkeep.WaitIndexRuns(1), 2u);
    EXPECT_EQ(Items(options.m_archive), 8);
    upkeep.Stop();
    EXPECT_NE(heard.Lines().find("1 recordings found, 1 added"), std::string::npos) << heard.Lines();
    // The second run found a.wav unchanged and added b.wav, which the per-file counts in this line
    // show.
    EXPECT_NE(heard.Lines().find("2 recordings found, 1 added, 0 changed, 1 unchanged"), std::string::npos)
        << heard.Lines();
}

TEST(WebUpkeep, ChannelListChanged_ReadAgain)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("channels.csv");
    WriteText(path, "Frequency,Name\n438.250,Repeater\n");
    Heard heard;
    CWebUpkeep::Options options;
    options.m_archive = dir.File("receiver.kolvane");
    options.m_channels = path;
    // A 1 ms check interval lets the rewrite be noticed almost at once.
    options.m_channelsEvery = std::chrono::milliseconds(1);
    CWebUpkeep upkeep(
        options, [&](const std::string& line) { heard.Say(line); },
        [&](std::shared_ptr<const CChannelList> list) { heard.Read(std::move(list)); });
    std::string error;
    ASSERT_TRUE(upkeep.Open(error)) << error;
    EXPECT_FALSE(std::filesystem::exists(options.m_archive)) << "no folders to index: the archive is left alone";
    upkeep.Start();
    WriteText(path, "Frequency,Name\n438.250,Repeater\n145.500,Calling\nnot a number,x\n");
    // The test expects the first list passed to the callback to be the rewritten one, with 2
    // rules, not the list read at Open.
    const std::shared_ptr<const CChannelList> list = heard.WaitList(1);
    EXPECT_EQ(list->Rules().size(), 2u);
    upkeep.Stop();
    EXPECT_NE(heard.Lines().find(path + ", line 4:"), std::string::npos) << heard.Lines();
    EXPECT_NE(heard.Lines().find(path + ": the channel list was read again"), std::string::npos) << heard.Lines();
}

TEST(WebUpkeep, StopBeforeStartAndTwice_Harmless)
{
    CWebUpkeep::Options options;
    // Open is never called, so no archive is made under this name.
    options.m_archive = "unused.kolvane";
    CWebUpkeep upkeep(
        options, [](const std::string&) {}, [](auto) {});
    upkeep.Stop();
    upkeep.Start();
    upkeep.Stop();
    upkeep.Stop();
    // After Stop, a waiter gets 0 at once instead of waiting for a run that will not come.
    EXPECT_EQ(upkeep.WaitIndexRuns(0), 0u) << "a stopped upkeep does not keep a waiter waiting";
}

} // namespace
