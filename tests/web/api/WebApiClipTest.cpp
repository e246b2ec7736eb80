// Clips whose recording is gone, changed or too long: the search says so in the row and the clip is refused with
// the reason, never cut from what is there now.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archive/Archive.h"
#include "archive/ArchiveIndexer.h"
#include "load/FreshLoad.h"
#include "tests/web/api/WebApiFixture.h"

using namespace web_api_test;

namespace {

class WebApiClipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.Ok());
        DemoOptions options;
        options.minutes = 0.5;
        options.transmissions = 6;
        options.seed = 7;
        m_recording = m_dir.File("kept.wav");
        ASSERT_TRUE(MakeDemo(m_recording, options));
        m_db = m_dir.File("a.kolvane");
        ASSERT_EQ(RunCli({"--index", m_db, m_recording}).code, 0);
        m_api = std::make_unique<CWebApi>(ApiOptions(m_db, m_dir.File("clips")));
        std::string error;
        ASSERT_TRUE(m_api->Open(error)) << error;
    }
    WebResponse Ask(const std::string& path, const Params& params, Language language = Language::English)
    {
        return Call(*m_api, path, params, m_dir.Path(), language);
    }
    JsonValue FirstRow()
    {
        const JsonValue answer = JsonOf(Ask("/api/search", {{"limit", "1"}}));
        EXPECT_EQ(answer["rows"].items.size(), 1u);
        return answer["rows"].items.empty() ? JsonValue() : answer["rows"].items[0];
    }

    TempDir m_dir;
    std::string m_recording;
    std::string m_db;
    std::unique_ptr<CWebApi> m_api;
};

TEST_F(WebApiClipTest, ARecordingChangedOrGoneIsToldInTheRowAndItsClipRefused)
{
    const JsonValue before = FirstRow();
    EXPECT_EQ(before["clip"].text, "ok");
    const std::string id = before["id"].text;
    ASSERT_EQ(Ask("/api/clip", {{"id", id}}).m_status, 200);

    const struct {
        const char* name;
        std::function<void()> change;
        const char* clip;
        Msg reason;
    } cases[] = {
        {"changed", [&] { std::ofstream(m_recording, std::ios::binary | std::ios::app) << 'x'; }, "changed",
         Msg::ClipSourceChanged},
        {"gone", [&] { std::filesystem::remove(m_recording); }, "missing", Msg::ClipSourceMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        for (const Language language : {Language::English, Language::Japanese}) {
            const JsonValue answer = JsonOf(Ask("/api/search", {{"limit", "1"}}, language));
            ASSERT_EQ(answer["rows"].items.size(), 1u);
            const JsonValue& row = answer["rows"].items[0];
            EXPECT_EQ(row["clip"].text, c.clip);
            EXPECT_EQ(row["reason"].text, TextIn(language, c.reason));
            const WebResponse refused = Ask("/api/clip", {{"id", id}}, language);
            EXPECT_EQ(refused.m_status, 409);
            EXPECT_TRUE(refused.m_file.empty());
            const std::string error = JsonOf(refused)["error"].text;
            EXPECT_NE(error.find("kept.wav"), std::string::npos) << error;
            EXPECT_NE(error.find(TextIn(language, c.reason)), std::string::npos) << error;
        }
    }
}

// A row whose Audio Length is over an hour is refused before anything is cut; one at the hour is not refused for
// its length.
TEST_F(WebApiClipTest, AClipOverAnHourIsRefusedBeforeItIsCut)
{
    Console quiet;
    const LoadedRecording loaded = LoadQuietly(m_recording, quiet, CLogLoader::Probe::MustExist);
    ASSERT_FALSE(loaded.m_allLogs.empty());
    // The same recording under another name, indexed with the lengths of its first two rows made long.
    const std::string other = m_dir.File("long.wav");
    std::filesystem::copy_file(m_recording, other);
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(m_db, CArchive::Access::Index, error);
    ASSERT_TRUE(archive) << error;
    CArchive::Recording recording;
    recording.m_path = CArchiveIndexer::AbsolutePath(other);
    const PathInfo info = IFileSystem::Native().Stat(other, true);
    recording.m_size = info.size;
    recording.m_modifiedNs = info.modifiedNs;
    LogList items = loaded.m_allLogs;
    items.resize(2);
    items[0][LogAudioLength] = "3600.001";
    items[1][LogAudioLength] = "3600.000";
    ASSERT_TRUE(archive->Store(recording, items, error)) << error;
    archive.reset();

    const std::string prefix = std::to_string(recording.m_id) + "-";
    const WebResponse tooLong = Ask("/api/clip", {{"id", prefix + "1"}});
    EXPECT_EQ(tooLong.m_status, 413);
    EXPECT_NE(JsonOf(tooLong)["error"].text.find("3600.001"), std::string::npos) << tooLong.m_body;
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.File("clips")));
    EXPECT_NE(Ask("/api/clip", {{"id", prefix + "2"}}).m_status, 413);
}

} // namespace
