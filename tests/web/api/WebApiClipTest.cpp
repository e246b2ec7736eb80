// Clips whose recording is gone, changed or too long: the search says so in the row and the clip is refused with
// the reason, never cut from what is there now.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archive/Archive.h"
#include "archive/ArchiveIndexer.h"
#include "loglist/CsvField.h"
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

// Texts of any bytes (a damaged recording's) come back through the JSON as text a browser reads: each byte that is
// no UTF-8 as U+FFFD, everything else as it was; the CSV download keeps the bytes themselves, as kolvane-cli does.
TEST_F(WebApiClipTest, TextsOfAnyBytesReadBackFromTheJson)
{
    Console quiet;
    const LoadedRecording loaded = LoadQuietly(m_recording, quiet, CLogLoader::Probe::MustExist);
    ASSERT_FALSE(loaded.m_allLogs.empty());
    const std::string other = m_dir.File("odd #1 \xe6\xb8\xaf.wav");
    std::filesystem::copy_file(m_recording, other);
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(m_db, CArchive::Access::Index, error);
    ASSERT_TRUE(archive) << error;
    CArchive::Recording recording;
    recording.m_path = CArchiveIndexer::AbsolutePath(other);
    LogList items(1, loaded.m_allLogs[0]);
    const std::string odd = std::string("<b>\"x\"</b>\\\x01\x7f\xff\xe6\x97 \xe6\xb8\xaf\0end", 24);
    items[0][LogInformation] = odd;
    ASSERT_TRUE(archive->Store(recording, items, error)) << error;
    archive.reset();

    const WebResponse response = Ask("/api/search", {{"info", "<b>"}});
    const JsonValue answer = JsonOf(response);
    ASSERT_EQ(answer["rows"].items.size(), 1u) << response.m_body;
    const std::string replaced = std::string("<b>\"x\"</b>\\\x01\x7f\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd "
                                             "\xe6\xb8\xaf\0end",
                                             30);
    EXPECT_EQ(answer["rows"].items[0]["information"].text, replaced);
    EXPECT_EQ(answer["rows"].items[0]["file"].text, "odd #1 \xe6\xb8\xaf.wav");
    const ProgramRun cli = RunCli({"--archive", m_db, "--format", "csv", "--info", "<b>"});
    ASSERT_EQ(cli.code, 0) << cli.err;
    EXPECT_NE(cli.out.find("\xe6\x97 "), std::string::npos);
    EXPECT_EQ(Streamed(Ask("/api/export.csv", {{"info", "<b>"}})), cli.out);
}

// An archive that cannot be opened is named by its file name alone, at the start and in every answer.
TEST(WebApiOpenTest, AnArchiveThatIsNotThereIsNamedWithoutItsFolder)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    CWebApi api(ApiOptions(dir.File("none.kolvane"), dir.File("clips")));
    std::string error;
    EXPECT_FALSE(api.Open(error));
    EXPECT_EQ(error.rfind(dir.File("none.kolvane"), 0), 0u) << error;
    for (const char* path : {"/api/search", "/api/count", "/api/info", "/api/summary", "/api/export.csv"}) {
        const WebResponse response = Call(api, path, {}, dir.Path());
        EXPECT_EQ(response.m_status, 500) << path;
        EXPECT_NE(JsonOf(response)["error"].text.find("none.kolvane"), std::string::npos) << response.m_body;
    }
}

} // namespace
