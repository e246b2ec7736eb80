// kolvane-web started as a process: the address it prints, the key, a stop on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "lang/Version.h"
#include "tests/support/TempDir.h"
#include "tests/web/api/JsonReader.h"
#include "tools/Demo.h"

namespace {

// The program running, its standard output read through a pipe, standard error kept in a file.
class WebProcess {
public:
    // Forks and runs KOLVANE_WEB_PROGRAM with args. The child's standard output goes into a pipe,
    // whose read end the parent keeps as m_out, and its standard error goes into errPath. When
    // pipe fails, the constructor returns with m_pid at -1 and m_out null, so FirstLine and
    // RestOfOutput give empty text.
    WebProcess(const std::vector<std::string>& args, const std::string& errPath)
    {
        // out[0] is the read end and out[1] the write end.
        int out[2];
        if (::pipe(out) != 0)
            return;
        // fork returns 0 in the child and the child's pid in the parent. The child either becomes
        // the program through execv or leaves with status 127.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            // Mode "w" empties errPath, so tests that reuse one error file across starts read only
            // the latest start's messages.
            std::FILE* err = std::fopen(errPath.c_str(), "w");
            // When the file cannot be opened, the child keeps the standard error it inherited.
            if (err != nullptr)
                ::dup2(::fileno(err), 2);
            ::close(out[0]);
            ::close(out[1]);
            // execv takes a null-terminated array of mutable char pointers. program and copies own
            // those strings until execv replaces the process.
            std::vector<char*> argv;
            std::string program = KOLVANE_WEB_PROGRAM;
            argv.push_back(program.data());
            // Copied because data() on a const string yields const char*, which argv cannot hold.
            std::vector<std::string> copies = args;
            for (std::string& arg : copies)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::setenv("KOLVANE_LANG", "en", 1);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The write end was closed just above, so once the child exits nothing holds the pipe open
        // for writing. Reads on m_out then reach end of file instead of blocking.
        m_out = ::fdopen(out[0], "r");
    }
    // Kills and reaps a child that no test waited for, so a failed assertion leaves neither a
    // running server nor a zombie behind.
    ~WebProcess()
    {
        // m_pid > 0 excludes a failed fork (-1). The child never gets here, since it either execs
        // or exits.
        if (m_pid > 0 && !m_waited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out != nullptr)
            std::fclose(m_out);
    }

    // The first line the program writes to standard output (empty when it ended without one).
    std::string FirstLine()
    {
        // fgets keeps at most 511 characters, so a longer line would come back in pieces.
        char line[512];
        // Blocks until the program writes a whole line or closes its output. This is how the tests
        // wait for the server to be listening.
        if (m_out == nullptr || std::fgets(line, sizeof line, m_out) == nullptr)
            return {};
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }
    // Sends signal and waits for the exit. Returns the exit status, -1 when it did not exit normally.
    int Stop(int signal)
    {
        ::kill(m_pid, signal);
        return Wait();
    }
    int Wait()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_waited = true;
        // A process ended by a signal gives -1. A test expecting 0 after SIGTERM therefore shows
        // that the program caught the signal and returned normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Whatever else it wrote to standard output.
    std::string RestOfOutput()
    {
        std::string text;
        char block[512];
        // Reads until end of file. After Wait the pipe has no writer left, so this loop ends
        // rather than waits.
        for (std::size_t n; m_out != nullptr && (n = std::fread(block, 1, sizeof block, m_out)) > 0;)
            text.append(block, n);
        return text;
    }

private:
    // -1 until fork succeeds.
    pid_t m_pid = -1;
    std::FILE* m_out = nullptr;
    // Set by Wait, so the destructor does not signal a pid that was already reaped.
    bool m_waited = false;
};

// The address printed ("Open http://HOST:PORT/[?key=KEY]"): host, port and key.
struct Printed {
    // Stays false when the line does not match, and the other fields then keep their defaults.
    bool ok = false;
    std::string host;
    int port = 0;
    std::string key;
};

Printed ParsePrinted(const std::string& line)
{
    // The whole line must match: a host with no slash or colon, a decimal port, then optionally
    // "?key=" with exactly 32 lowercase hex digits.
    static const std::regex pattern(R"(^Open http://([^/:]+):([0-9]+)/(\?key=([0-9a-f]{32}))?$)");
    std::smatch match;
    Printed printed;
    if (!std::regex_match(line, match, pattern))
        return printed;
    printed.ok = true;
    printed.host = match[1];
    printed.port = std::stoi(match[2]);
    printed.key = match[4];
    return printed;
}

// Each test gets a fresh folder holding recordings/day.wav, a one-minute demo with six
// transmissions. It also gets the path receiver.kolvane for the archive, which SetUp does not
// create.
class WebProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.Ok());
        std::filesystem::create_directory(m_dir.File("recordings"));
        DemoOptions demo;
        demo.minutes = 1;
        // Six transmissions give the count of 6 and the pages of 4 and 2 that ArchiveOverLoopback
        // expects.
        demo.transmissions = 6;
        ASSERT_TRUE(MakeDemo(m_dir.File("recordings/day.wav"), demo));
        m_archive = m_dir.File("receiver.kolvane");
    }

    TempDir m_dir;
    std::string m_archive;
};

TEST_F(WebProgramTest, Loopback_PrintsAddressWithoutKey_AnswersThenStopsOnSigterm)
{
    // Port 0 lets the system choose a free port, and the program prints the one it bound.
    WebProcess web({m_archive, "--listen", "127.0.0.1:0", "--index", m_dir.File("recordings")}, m_dir.File("err"));
    const std::string line = web.FirstLine();
    const Printed printed = ParsePrinted(line);
    // On failure, shows the line and the program's standard error, where start-up messages go.
    ASSERT_TRUE(printed.ok) << line << "\n" << ReadWholeFile(m_dir.File("err"));
    EXPECT_EQ(printed.host, "127.0.0.1");
    EXPECT_NE(printed.port, 0) << "port 0 is replaced by the one bound";
    EXPECT_TRUE(printed.key.empty());
    // The key file would sit beside the archive, named after the archive plus ".key".
    EXPECT_FALSE(std::filesystem::exists(m_archive + ".key")) << "no key is made on the loopback address";

    httplib::Client client(printed.host, printed.port);
    client.set_read_timeout(std::chrono::seconds(60));
    const auto info = client.Get("/api/info");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, 200);
    // Searches the body for the compact pair "version":"<KolvaneVersion()>" without parsing it.
    EXPECT_NE(info->body.find(std::string("\"version\":\"") + KolvaneVersion() + "\""), std::string::npos)
        << info->body;

    // SIGTERM must end the program with exit status 0, not by the signal.
    EXPECT_EQ(web.Stop(SIGTERM), 0);
    // Read after the exit, so this is everything else the program wrote to standard output.
    EXPECT_EQ(web.RestOfOutput(), "") << "the address is printed once";
    EXPECT_NE(ReadWholeFile(m_dir.File("err")).find("kolvane-web stopped"), std::string::npos);
}

// Any other address asks for the key: made at the first start (owner-only, beside the archive), printed in the
// address then only, and the same at the next start.
TEST_F(WebProgramTest, OtherAddress_KeyMadeOnceAndAsked_SigintStops)
{
    // Kept from the first start and sent at both starts. An answer of 200 at the second start thus
    // shows that the stored key was reused.
    std::string firstKey;
    for (int start = 0; start < 2; ++start) {
        WebProcess web({m_archive, "--listen", "127.0.0.2:0", "--index", m_dir.File("recordings")}, m_dir.File("err"));
        const std::string line = web.FirstLine();
        const Printed printed = ParsePrinted(line);
        ASSERT_TRUE(printed.ok) << line << "\n" << ReadWholeFile(m_dir.File("err"));
        // The key is in the address of the start that made it only; a later start says where it is kept.
        if (start == 0) {
            ASSERT_EQ(printed.key.size(), 32u);
            firstKey = printed.key;
        } else {
            EXPECT_EQ(printed.key, "") << line;
            // The error file was emptied at this start, so the key file's path found here was
            // written by the second start.
            EXPECT_NE(ReadWholeFile(m_dir.File("err")).find(m_archive + ".key"), std::string::npos);
        }

        httplib::Client client(printed.host, printed.port);
        client.set_read_timeout(std::chrono::seconds(60));
        // Without Authorization the server refuses with 401.
        const auto refused = client.Get("/api/info");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 401);
        const auto answered = client.Get("/api/info", {{"Authorization", "Bearer " + firstKey}});
        ASSERT_TRUE(answered);
        EXPECT_EQ(answered->status, 200);
        EXPECT_EQ(web.Stop(SIGINT), 0);
    }
    // Checked after both starts have stopped.
    struct stat info {};
    ASSERT_EQ(::stat((m_archive + ".key").c_str(), &info), 0);
    // Masking with 0777 drops the file type bits. 0600 is read and write for the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The file holds the key followed by one newline.
    EXPECT_EQ(ReadWholeFile(m_archive + ".key"), firstKey + "\n");
}

// The archive's interface through the server over loopback gives what kolvane-cli gives for the same archive: the
// rows page by page through the cursor, their count, a clip's bytes (and a range of them) as --clip cuts it, the
// search's CSV; a bad filter is refused in JSON.
TEST_F(WebProgramTest, ArchiveOverLoopback_SameAsKolvaneCli)
{
    // kolvane-cli first builds the archive from the recordings. The web program then starts
    // without --index and serves that archive.
    const ProgramRun indexed =
        RunProgram(KOLVANE_CLI_PROGRAM, {"--index", m_archive, m_dir.File("recordings")}, m_dir.Path());
    ASSERT_EQ(indexed.code, 0) << indexed.err;
    WebProcess web({m_archive, "--listen", "127.0.0.1:0"}, m_dir.File("err"));
    const Printed printed = ParsePrinted(web.FirstLine());
    ASSERT_TRUE(printed.ok) << ReadWholeFile(m_dir.File("err"));
    httplib::Client client(printed.host, printed.port);
    client.set_read_timeout(std::chrono::seconds(60));
    // Fetches target, checks its status and parses the body as JSON. It returns an empty JsonValue
    // when no answer came. It uses EXPECT because gtest's ASSERT cannot appear in a function that
    // returns a value.
    const auto json = [&](const std::string& target, int status) {
        JsonValue value;
        const auto answer = client.Get(target.c_str());
        EXPECT_TRUE(answer) << target;
        if (!answer)
            return value;
        EXPECT_EQ(answer->status, status) << target << ": " << answer->body;
        EXPECT_TRUE(JsonReader::Read(answer->body, value)) << target << ": " << answer->body;
        return value;
    };

    const JsonValue count = json("/api/count", 200);
    // With no filter, count and total are both the six transmissions of the demo.
    EXPECT_EQ(count["count"].Int(), 6);
    EXPECT_EQ(count["total"].Int(), 6);
    const JsonValue first = json("/api/search?limit=4", 200);
    ASSERT_EQ(first["rows"].items.size(), 4u);
    ASSERT_EQ(first["next"].kind, JsonValue::Kind::String);
    // The cursor from the first page gives the remaining two rows (4 + 2 = 6). A null next says
    // there is no third page.
    const JsonValue second = json("/api/search?limit=4&after=" + first["next"].text, 200);
    ASSERT_EQ(second["rows"].items.size(), 2u);
    EXPECT_EQ(second["next"].kind, JsonValue::Kind::Null);
    EXPECT_NE(first["rows"].items[0]["id"].text, second["rows"].items[0]["id"].text);

    // The last of the six rows; its "row" text is what kolvane-cli --clip is given.
    const JsonValue& row = second["rows"].items[1];
    EXPECT_EQ(row["file"].text, "day.wav");
    const std::string cut = m_dir.File("cut.wav");
    const ProgramRun clipped = RunProgram(
        KOLVANE_CLI_PROGRAM, {m_dir.File("recordings/day.wav"), "--clip", row["row"].text, cut}, m_dir.Path());
    ASSERT_EQ(clipped.code, 0) << clipped.err;
    const std::string expected = ReadWholeFile(cut);
    // Long enough that the range 44-143 asked below lies wholly inside the clip.
    ASSERT_GT(expected.size(), 200u);
    const std::string clipTarget = "/api/clip?id=" + row["id"].text;
    const auto clip = client.Get(clipTarget.c_str());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->status, 200);
    EXPECT_EQ(clip->get_header_value("Content-Type"), "audio/wav");
    // EXPECT_TRUE on == keeps the binary bodies out of the failure message.
    EXPECT_TRUE(clip->body == expected) << "the clip's bytes differ from kolvane-cli --clip";
    // Range ends are inclusive: 44-143 is 100 bytes, so it is compared with substr(44, 100).
    const auto part = client.Get(clipTarget.c_str(), {{"Range", "bytes=44-143"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_TRUE(part->body == expected.substr(44, 100));

    // The whole archive exported as CSV by kolvane-cli must equal the body of /api/export.csv byte
    // for byte.
    const ProgramRun csv = RunProgram(KOLVANE_CLI_PROGRAM, {"--archive", m_archive, "--format", "csv"}, m_dir.Path());
    ASSERT_EQ(csv.code, 0) << csv.err;
    const auto exported = client.Get("/api/export.csv");
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->status, 200);
    EXPECT_EQ(exported->body, csv.out);

    // This level filter is refused with 400 and a non-empty JSON error.
    const JsonValue refused = json("/api/search?level=90:10", 400);
    EXPECT_FALSE(refused["error"].text.empty());
    // An id that names no row gives 404 with a string error.
    EXPECT_EQ(json("/api/clip?id=999999-1", 404)["error"].kind, JsonValue::Kind::String);
    EXPECT_EQ(web.Stop(SIGTERM), 0);
}

// Every file of web/page is built into the program and served byte for byte under its name (index.html as "/"),
// with the content type of its ending.
TEST_F(WebProgramTest, PageFiles_ServedByteForByteWithTheirTypes)
{
    WebProcess web({m_archive, "--listen", "127.0.0.1:0", "--index", m_dir.File("recordings")}, m_dir.File("err"));
    const Printed printed = ParsePrinted(web.FirstLine());
    ASSERT_TRUE(printed.ok) << ReadWholeFile(m_dir.File("err"));
    httplib::Client client(printed.host, printed.port);
    client.set_read_timeout(std::chrono::seconds(60));
    // Expected type for each file ending. A file with none of these endings gets its bytes checked
    // but not its type.
    const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
    };
    std::error_code noPage; // a build without the page's folder serves no file, and the loop sees none
    for (const auto& entry : std::filesystem::directory_iterator(KOLVANE_WEB_PAGE_DIR, noPage)) {
        const std::string name = entry.path().filename().string();
        // Names starting with a dot are skipped.
        if (name.starts_with("."))
            continue;
        // index.html is requested as "/", and every other file by its own name.
        const std::string path = name == "index.html" ? "/" : "/" + name;
        const auto answer = client.Get(path.c_str());
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 200) << path;
        // The served body must equal the file in the page folder.
        EXPECT_EQ(answer->body, ReadWholeFile(entry.path().string())) << path;
        for (const auto& [ending, type] : types) {
            if (name.ends_with(ending)) {
                EXPECT_EQ(answer->get_header_value("Content-Type"), type) << path;
            }
        }
    }
    const auto byName = client.Get("/index.html");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->status, 404) << "the page is served as /, never by a file name";
    EXPECT_EQ(web.Stop(SIGTERM), 0);
}

// Listening on every address, the address printed names this computer, as other devices know it.
TEST_F(WebProgramTest, EveryAddress_PrintsComputerNameWithKey)
{
    WebProcess web({m_archive, "--listen", "0.0.0.0:0", "--index", m_dir.File("recordings")}, m_dir.File("err"));
    const std::string line = web.FirstLine();
    const Printed printed = ParsePrinted(line);
    ASSERT_TRUE(printed.ok) << line << "\n" << ReadWholeFile(m_dir.File("err"));
    // gethostname is given one byte less than the buffer, so the zero the buffer was initialised
    // with ends the name even when it is truncated.
    char name[256] = "";
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(printed.host, name);
    EXPECT_EQ(printed.key.size(), 32u);
    httplib::Client client("127.0.0.1", printed.port);
    client.set_read_timeout(std::chrono::seconds(60));
    const auto answered = client.Get("/api/info", {{"Authorization", "Bearer " + printed.key}});
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
    EXPECT_EQ(web.Stop(SIGTERM), 0);
}

TEST_F(WebProgramTest, BadStart_ExitsWithMessage)
{
    // name labels a failure, args are the program's arguments, status is the exit status, and
    // message is a text its standard error must contain.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Bad --listen values (no port, or 70000, above 65535) and no archive at all exit with 2. A
    // missing archive or TLS file exits with 1 and names the file.
    const Case cases[] = {
        {"ListenWithoutPort", {m_archive, "--listen", "127.0.0.1"}, 2, "--listen wants HOST:PORT"},
        {"ListenPortTooLarge", {m_archive, "--listen", "127.0.0.1:70000"}, 2, "--listen wants HOST:PORT"},
        {"NoArchive", {}, 2, "kolvane-web:"},
        {"ArchiveMissing", {m_dir.File("nothing.kolvane")}, 1, "nothing.kolvane"},
        {"TlsFilesMissing",
         {m_archive, "--index", m_dir.File("recordings"), "--listen", "127.0.0.1:0", "--tls", m_dir.File("no.pem"),
          m_dir.File("no.key")},
         1,
         "no.pem"},
    };
    // Each case reopens the same error file with mode "w", so err holds only that case's messages.
    for (const Case& c : cases) {
        WebProcess web(c.args, m_dir.File("err"));
        // A failed start prints no address: FirstLine sees end of file and returns empty.
        EXPECT_EQ(web.FirstLine(), "") << c.name;
        EXPECT_EQ(web.Wait(), c.status) << c.name;
        const std::string err = ReadWholeFile(m_dir.File("err"));
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    }
}

TEST_F(WebProgramTest, Version_OneLine)
{
    // --version prints one line with the program's name and version, then exits with 0.
    WebProcess web({"--version"}, m_dir.File("err"));
    EXPECT_EQ(web.FirstLine(), std::string("kolvane-web ") + KolvaneVersion());
    EXPECT_EQ(web.Wait(), 0);
}

} // namespace
