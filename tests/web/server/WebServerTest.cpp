/*
 * Runs CWebServer inside the test process through RunningServer. A MemoryFileSystem holds one
 * 1000-byte clip, and FakeApi is the handler, recording each request it receives. Start builds the
 * options, either keyed or loopback, before each test. A test then talks to the server in one of
 * two ways. Raw bytes over RawConnection let it see exact headers or send malformed requests. The
 * harness client covers ordinary requests. Parameter tables cover access rules and byte ranges.
 * Single tests cover the key-to-cookie redirect, caching headers, parameter and language decoding,
 * HEAD, chunked streams, a vanished file, and the release of an answer's hold.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "fileio/MemoryFileSystem.h"
#include "tests/web/server/ServerHarness.h"
#include "web/WebServer.h"

namespace {

// Two page files: "/" serves the page, and index.html is never served by name.
const WebPageFile kPage[] = {
    {"/", "text/html; charset=utf-8", "<!doctype html><title>page</title>"},
    {"/app.js", "text/javascript; charset=utf-8", "console.log('page');"},
};
// Same shape as the program's keys: 32 lowercase hex digits.
const std::string kKey = "0123456789abcdef0123456789abcdef";
// Exists only in m_files; the clip answer names it in m_file.
const std::string kClipPath = "/clips/12-3.wav";

// 1000 bytes that tell every offset apart.
std::string ClipBytes()
{
    // The letter for offset i is 'A' + (i*7 + i/26) % 26, e.g. offset 0 gives 'A', 1 gives 'H',
    // and 26 gives (182 + 1) % 26 = 1, so 'B'.
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(static_cast<char>('A' + (i * 7 + i / 26) % 26));
    return bytes;
}

// The handler of these tests: a few answers of each kind, and what it was asked.
struct FakeApi {
    // Guards m_requests, which the handler fills on the server's threads while the test reads it
    // through Paths.
    std::mutex m_mutex;
    std::vector<WebRequest> m_requests;
    std::atomic<int> m_held{0}; // clip answers whose m_hold is still alive

    // Records the request, then answers by path: a small JSON object, a 100-byte body, the clip
    // file with a hold, a three-piece stream, an echo, or 404 for anything else.
    WebResponse operator()(const WebRequest& request)
    {
        {
            // The lock covers only the recording, not the building of the answer.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }
        WebResponse answer;
        if (request.m_path == "/api/info") {
            answer.m_body = "{\"version\": \"0.1\"}";
        } else if (request.m_path == "/api/body") {
            answer.m_contentType = "text/plain";
            // 100 bytes cut from the clip's pattern, so range tests on bodies can compare against
            // ClipBytes.
            answer.m_body = ClipBytes().substr(0, 100);
        } else if (request.m_path == "/api/clip") {
            answer.m_contentType = "audio/wav";
            answer.m_file = kClipPath;
            ++m_held;
            // A null shared_ptr with a deleter still runs the deleter when its last copy goes.
            // m_held therefore counts clip answers the server has not yet released.
            answer.m_hold = std::shared_ptr<const void>(nullptr, [this](const void*) { --m_held; });
        } else if (request.m_path == "/api/stream") {
            answer.m_contentType = "text/csv; charset=utf-8";
            answer.m_headers.push_back({"Content-Disposition", "attachment; filename=\"kolvane-search.csv\""});
            // Shared so every copy of the stream function counts down one counter. It starts at 3:
            // calls give "piece 3" and true, "piece 2" and true, then "piece 1" and false, which
            // ends the stream.
            auto left = std::make_shared<int>(3);
            answer.m_stream = [left](std::string& chunk) {
                chunk += "piece " + std::to_string(*left) + "\r\n";
                return --*left > 0;
            };
        } else if (request.m_path == "/api/echo") {
            // The language, then every parameter in the order received. An empty value shows as
            // "name=".
            std::string text = request.m_language == Language::Japanese ? "ja" : "en";
            for (const auto& [name, value] : request.m_params)
                text += "|" + name + "=" + value;
            answer.m_contentType = "text/plain";
            answer.m_body = text;
        } else {
            answer.m_status = 404;
            answer.m_body = "{\"error\": \"not found\"}";
        }
        return answer;
    }
    // Copies the paths under the lock, so callers never see m_requests while a server thread adds
    // to it.
    std::vector<std::string> Paths()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> paths;
        for (const WebRequest& request : m_requests)
            paths.push_back(request.m_path);
        return paths;
    }
};

class WebServerTest : public ::testing::Test {
protected:
    // Puts the clip into m_files before the server starts. A keyed server also turns off
    // m_loopbackHost, so any Host is accepted once the key is given.
    void Start(bool keyed)
    {
        m_files.AddDir("/clips");
        m_files.AddFile(kClipPath, ClipBytes());
        CWebServer::Options options;
        options.m_page = kPage;
        options.m_files = &m_files;
        if (keyed) {
            options.m_key = kKey;
            options.m_loopbackHost = false;
        }
        // Forwards by reference to m_api, whose recorded requests the test reads later.
        m_server = std::make_unique<RunningServer>(options, [this](const WebRequest& r) { return m_api(r); });
        // Shows the server's own error text when binding failed.
        ASSERT_TRUE(m_server->Bound()) << m_server->Error();
    }

    MemoryFileSystem m_files;
    FakeApi m_api;
    // Declared last, so it is destroyed first, stopping the server before m_api and m_files go
    // away.
    std::unique_ptr<RunningServer> m_server;
};

// One request and what it must get: on the loopback address (no key, the Host checked) or with a key.
struct AccessCase {
    const char* name;
    bool keyed;
    const char* method;
    std::string target;
    // Sent in this order. A "Host" entry replaces the harness's own Host header.
    std::vector<std::pair<std::string, std::string>> headers; // "Host" replaces the client's own
    // The status the answer must carry.
    int status;
};

// The Host header a client of the running server would normally send.
std::string HostHeader(int port)
{
    return "127.0.0.1:" + std::to_string(port);
}

// On loopback a Host other than the loopback address, even an empty one, gives 421. Methods other
// than GET and HEAD give 405, escapes that decode to dot-dot or NUL give 404, and a broken escape
// gives 400. Keyed without a key gives 401 everywhere. A right key in the query is turned into a
// 303 only on "/", not under /api/.
const AccessCase kAccessCases[] = {
    {"Loopback_Page", false, "GET", "/", {}, 200},
    {"Loopback_Script", false, "GET", "/app.js", {}, 200},
    {"Loopback_Api", false, "GET", "/api/info", {}, 200},
    {"Loopback_HostLocalhost", false, "GET", "/", {{"Host", "localhost:8480"}}, 200},
    {"Loopback_HostIpv6", false, "GET", "/", {{"Host", "[::1]"}}, 200},
    {"Loopback_HostOtherName_Misdirected", false, "GET", "/", {{"Host", "attacker.example:8480"}}, 421},
    {"Loopback_HostRebound_Misdirected", false, "GET", "/api/info", {{"Host", "127.0.0.1.attacker.example"}}, 421},
    {"Loopback_HostEmpty_Misdirected", false, "GET", "/api/info", {{"Host", ""}}, 421},
    {"Loopback_Post_NotAllowed", false, "POST", "/api/info", {}, 405},
    {"Loopback_Put_NotAllowed", false, "PUT", "/", {}, 405},
    {"Loopback_Delete_NotAllowed", false, "DELETE", "/api/clip", {}, 405},
    {"Loopback_Options_NotAllowed", false, "OPTIONS", "/", {}, 405},
    {"Path_DotDot_NotFound", false, "GET", "/../../etc/passwd", {}, 404},
    {"Path_EncodedDotDot_NotFound", false, "GET", "/%2e%2e/%2e%2e/etc/passwd", {}, 404},
    {"Path_EncodedDotDotUpper_NotFound", false, "GET", "/%2E%2E%2Fetc%2Fpasswd", {}, 404},
    {"Path_EncodedNul_NotFound", false, "GET", "/app.js%00.png", {}, 404},
    {"Path_DoubleSlash_NotFound", false, "GET", "//etc/passwd", {}, 404},
    {"Path_IndexByName_NotFound", false, "GET", "/index.html", {}, 404},
    {"Path_FolderListing_NotFound", false, "GET", "/api/", {}, 404},
    {"Path_BrokenEscape_BadRequest", false, "GET", "/app%zz.js", {}, 400},
    {"Path_CutEscape_BadRequest", false, "GET", "/app.js%2", {}, 400},
    {"Keyed_NoKey_Page_Unauthorized", true, "GET", "/", {}, 401},
    {"Keyed_NoKey_Script_Unauthorized", true, "GET", "/app.js", {}, 401},
    {"Keyed_NoKey_Api_Unauthorized", true, "GET", "/api/info", {}, 401},
    {"Keyed_NoKey_Clip_Unauthorized", true, "GET", "/api/clip?id=1-1", {}, 401},
    {"Keyed_NoKey_Unknown_Unauthorized", true, "GET", "/nothing", {}, 401},
    {"Keyed_NoKey_Post_Unauthorized", true, "POST", "/api/info", {}, 401},
    {"Keyed_NoKey_Head_Unauthorized", true, "HEAD", "/", {}, 401},
    {"Keyed_WrongCookie_Unauthorized",
     true,
     "GET",
     "/api/info",
     {{"Cookie", "kolvane_key=" + std::string(32, '0')}},
     401},
    {"Keyed_ShortCookie_Unauthorized", true, "GET", "/api/info", {{"Cookie", "kolvane_key=0123"}}, 401},
    {"Keyed_KeyInOtherCookie_Unauthorized", true, "GET", "/api/info", {{"Cookie", "other=" + kKey}}, 401},
    {"Keyed_Cookie_Page", true, "GET", "/", {{"Cookie", "a=b; kolvane_key=" + kKey}}, 200},
    {"Keyed_Cookie_Api", true, "GET", "/api/info", {{"Cookie", "kolvane_key=" + kKey}}, 200},
    {"Keyed_Bearer_Api", true, "GET", "/api/info", {{"Authorization", "Bearer " + kKey}}, 200},
    {"Keyed_WrongBearer_Unauthorized", true, "GET", "/api/info", {{"Authorization", "Bearer x" + kKey}}, 401},
    {"Keyed_BasicAuth_Unauthorized", true, "GET", "/api/info", {{"Authorization", "Basic " + kKey}}, 401},
    {"Keyed_KeyInQuery_Redirected", true, "GET", "/?key=" + kKey, {}, 303},
    {"Keyed_WrongKeyInQuery_Unauthorized", true, "GET", "/?key=00000000000000000000000000000000", {}, 401},
    {"Keyed_KeyInApiQuery_Unauthorized", true, "GET", "/api/info?key=" + kKey, {}, 401},
    {"Keyed_AnyHost_Page", true, "GET", "/", {{"Host", "kolvane.home:8480"}, {"Cookie", "kolvane_key=" + kKey}}, 200},
    {"Keyed_Cookie_Post_NotAllowed", true, "POST", "/api/info", {{"Cookie", "kolvane_key=" + kKey}}, 405},
};

// Each case starts its own server.
class AccessTest : public WebServerTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AccessTest, AnswersWithTheStatus)
{
    const AccessCase& c = GetParam();
    Start(c.keyed);
    RawConnection connection(m_server->Port());
    ASSERT_TRUE(connection.Connected());
    // Built by hand, so any method, Host value or encoded path reaches the server exactly as
    // written.
    std::string request = std::string(c.method) + " " + c.target + " HTTP/1.1\r\n";
    bool hostGiven = false;
    for (const auto& [name, value] : c.headers) {
        request += name + ": " + value + "\r\n";
        hostGiven = hostGiven || name == "Host";
    }
    // Adds the usual Host only when the case gave none.
    if (!hostGiven)
        request += "Host: " + HostHeader(m_server->Port()) + "\r\n";
    // Connection: close makes the server end the connection, which ends ReadToEnd.
    request += "Connection: close\r\n\r\n";
    ASSERT_TRUE(connection.Send(request));
    const std::string answer = connection.ReadToEnd();
    EXPECT_EQ(StatusOf(answer), c.status) << answer;
    // Every answer carries the security headers, and every error says what went wrong in JSON.
    EXPECT_NE(answer.find("\r\nContent-Security-Policy: default-src 'none'; script-src 'self';"), std::string::npos)
        << answer;
    EXPECT_NE(answer.find("\r\nX-Content-Type-Options: nosniff\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\r\nReferrer-Policy: no-referrer\r\n"), std::string::npos) << answer;
    // A HEAD answer has no body, so only other methods' errors are checked for a JSON body.
    if (c.status >= 400 && std::string(c.method) != "HEAD") {
        EXPECT_NE(answer.find("\r\nContent-Type: application/json"), std::string::npos) << answer;
        EXPECT_NE(answer.find("\r\n\r\n{\"error\": \""), std::string::npos) << answer;
    }
    // Refused methods list what is allowed.
    if (c.status == 405) {
        EXPECT_NE(answer.find("\r\nAllow: GET, HEAD\r\n"), std::string::npos) << answer;
    }
    // Only what passed every check reaches the archive's interface, and only under /api/.
    for (const std::string& path : m_api.Paths())
        EXPECT_TRUE(c.status != 401 && c.status != 421 && c.status != 405 && path.starts_with("/api/")) << path;
}

INSTANTIATE_TEST_SUITE_P(WebServer, AccessTest, ::testing::ValuesIn(kAccessCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebServerTest, KeyInAddress_AnswersWithCookieThatOpensEveryPath)
{
    Start(true);
    auto client = m_server->Client();
    // The right key in the address gives a 303 back to "/" that sets the key as a cookie.
    const auto first = client->Get("/?key=" + kKey);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 303);
    EXPECT_EQ(first->get_header_value("Location"), "/");
    const std::string cookie = first->get_header_value("Set-Cookie");
    // HttpOnly, SameSite=Strict and Path=/ are all required, in this order.
    EXPECT_EQ(cookie, "kolvane_key=" + kKey + "; HttpOnly; SameSite=Strict; Path=/");

    // Sends back only "kolvane_key=<key>", the part before the first ';'.
    const httplib::Headers withCookie = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
    for (const char* path : {"/", "/app.js", "/api/info"}) {
        const auto answer = client->Get(path, withCookie);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 200) << path;
    }
}

TEST_F(WebServerTest, Answers_PageFilesWithTheirTypes_ApiNeverCached)
{
    Start(false);
    auto client = m_server->Client();
    const auto page = client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "<!doctype html><title>page</title>");
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // Page files may be cached. Every /api/ answer, including a 404 and a file, must carry
    // no-store.
    EXPECT_NE(page->get_header_value("Cache-Control"), "no-store");
    const auto script = client->Get("/app.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    for (const char* path : {"/api/info", "/api/missing", "/api/clip"}) {
        const auto answer = client->Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-store") << path;
    }
}

TEST_F(WebServerTest, Request_ParamsInOrderDecoded_LanguageFromQueryThenHeader)
{
    Start(false);
    auto client = m_server->Client();
    // Sends the targets as written, so the server gets these escapes and raw bytes unchanged.
    client->set_url_encode(false);
    struct Case {
        const char* target;
        const char* acceptLanguage;
        const char* body;
    };
    // '+' decodes to a space and %3A to ':'. "empty=" and a bare name both give an empty value.
    // Accept-Language picks ja or en, and "fr" falls back to en. A lang parameter wins over the
    // header.
    const Case cases[] = {
        {"/api/echo?b=2&a=1&b=3", "", "en|b=2|a=1|b=3"},
        {"/api/echo?info=NAC%3A0x293&freq=438.250+MHz&empty=&bare", "",
         "en|info=NAC:0x293|freq=438.250 MHz|empty=|bare="},
        {"/api/echo?name=%E5%8F%B0", "", "en|name=\xE5\x8F\xB0"},
        {"/api/echo", "ja-JP,ja;q=0.9,en;q=0.8", "ja"},
        {"/api/echo", "de-DE, en;q=0.5, ja;q=0.4", "en"},
        {"/api/echo", "fr", "en"},
        {"/api/echo?lang=ja", "en", "ja|lang=ja"},
        {"/api/echo?lang=en", "ja", "en|lang=en"},
    };
    for (const Case& c : cases) {
        httplib::Headers headers;
        // An empty acceptLanguage means the header is left out.
        if (*c.acceptLanguage != '\0')
            headers.emplace("Accept-Language", c.acceptLanguage);
        const auto answer = client->Get(c.target, headers);
        ASSERT_TRUE(answer) << c.target;
        EXPECT_EQ(answer->body, c.body) << c.target << " / " << c.acceptLanguage;
    }
    // The server's own errors follow the language too, and name the path as it came, in printable ASCII.
    const auto english = client->Get("/nothing%FF%0a\xE5?lang=en");
    ASSERT_TRUE(english);
    EXPECT_EQ(english->status, 404);
    // The path is shown as it came: escapes stay escaped, and the raw byte 0xE5 is written as %E5.
    // The lang parameter picks English here.
    EXPECT_EQ(english->body, "{\"error\": \"nothing here: /nothing%FF%0a%E5\"}");
    const auto japanese = client->Get("/nothing?lang=ja");
    ASSERT_TRUE(japanese);
    EXPECT_EQ(japanese->status, 404);
    // lang=ja switches the server's own message to Japanese.
    EXPECT_EQ(japanese->body, "{\"error\": \"ここには何もありません: /nothing\"}");
}

struct RangeCase {
    const char* name;
    // Either path yields bytes from ClipBytes, so one expected string serves both.
    const char* path;  // /api/clip (a file) or /api/body (a body), both cut from ClipBytes
    const char* range; // empty: none
    int status;
    // offset and length matter only when the status is not 416.
    std::size_t offset; // of the bytes sent, in ClipBytes
    std::size_t length;
    const char* contentRange; // expected, empty when none
};

const RangeCase kRangeCases[] = {
    {"File_Whole", "/api/clip", "", 200, 0, 1000, ""},
    {"File_Middle", "/api/clip", "bytes=100-199", 206, 100, 100, "bytes 100-199/1000"},
    {"File_FromOffset", "/api/clip", "bytes=990-", 206, 990, 10, "bytes 990-999/1000"},
    {"File_Suffix", "/api/clip", "bytes=-44", 206, 956, 44, "bytes 956-999/1000"},
    {"File_SuffixLongerThanFile", "/api/clip", "bytes=-5000", 206, 0, 1000, "bytes 0-999/1000"},
    {"File_EndPastLength", "/api/clip", "bytes=998-5000", 206, 998, 2, "bytes 998-999/1000"},
    {"File_OneByte", "/api/clip", "bytes=0-0", 206, 0, 1, "bytes 0-0/1000"},
    {"File_StartAtLength_Unsatisfiable", "/api/clip", "bytes=1000-", 416, 0, 0, "bytes */1000"},
    {"File_StartPastLength_Unsatisfiable", "/api/clip", "bytes=5000-6000", 416, 0, 0, "bytes */1000"},
    {"File_EmptySuffix_Unsatisfiable", "/api/clip", "bytes=-0", 416, 0, 0, "bytes */1000"},
    {"Body_Middle", "/api/body", "bytes=10-19", 206, 10, 10, "bytes 10-19/100"},
    {"Body_PastLength_Unsatisfiable", "/api/body", "bytes=100-", 416, 0, 0, "bytes */100"},
    {"Body_Whole", "/api/body", "", 200, 0, 100, ""},
};

class RangeTest : public WebServerTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, SendsTheBytesAsked)
{
    const RangeCase& c = GetParam();
    Start(false);
    auto client = m_server->Client();
    httplib::Headers headers;
    if (*c.range != '\0')
        headers.emplace("Range", c.range);
    const auto answer = client->Get(c.path, headers);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->get_header_value("Content-Range"), c.contentRange);
    // Refused ranges carry a JSON error instead of bytes.
    if (c.status == 416) {
        EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
    } else {
        EXPECT_EQ(answer->body, ClipBytes().substr(c.offset, c.length));
        // Content-Length is the length sent, not the whole file's.
        EXPECT_EQ(answer->get_header_value("Content-Length"), std::to_string(c.length));
    }
    // File answers must advertise ranges; body answers are not checked for it.
    if (std::string(c.path) == "/api/clip") {
        EXPECT_EQ(answer->get_header_value("Accept-Ranges"), "bytes");
    }
}

INSTANTIATE_TEST_SUITE_P(WebServer, RangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebServerTest, Head_TellsLengthAndTypeWithoutBody)
{
    Start(false);
    RawConnection connection(m_server->Port());
    ASSERT_TRUE(connection.Send("HEAD /api/clip HTTP/1.1\r\nHost: " + HostHeader(m_server->Port()) +
                                "\r\nConnection: close\r\n\r\n"));
    const std::string answer = connection.ReadToEnd();
    // HEAD on the clip answers as a GET would, with the file's full length and type.
    EXPECT_EQ(StatusOf(answer), 200) << answer;
    EXPECT_NE(answer.find("\r\nContent-Length: 1000\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\r\nContent-Type: audio/wav\r\n"), std::string::npos) << answer;
    // The answer stops at the blank line after the headers, with no body.
    EXPECT_TRUE(answer.ends_with("\r\n\r\n")) << answer;
}

TEST_F(WebServerTest, Stream_SentChunkedWithItsHeaders)
{
    Start(false);
    RawConnection connection(m_server->Port());
    ASSERT_TRUE(connection.Send("GET /api/stream HTTP/1.1\r\nHost: " + HostHeader(m_server->Port()) +
                                "\r\nConnection: close\r\n\r\n"));
    // Read raw, because the client decodes chunking and would hide Transfer-Encoding.
    const std::string answer = connection.ReadToEnd();
    EXPECT_EQ(StatusOf(answer), 200) << answer;
    EXPECT_NE(answer.find("\r\nTransfer-Encoding: chunked\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\r\nContent-Disposition: attachment; filename=\"kolvane-search.csv\"\r\n"),
              std::string::npos);
    auto client = m_server->Client();
    const auto whole = client->Get("/api/stream");
    ASSERT_TRUE(whole);
    // Decoded by the client, the three pieces join in the order the stream function made them.
    EXPECT_EQ(whole->body, "piece 3\r\npiece 2\r\npiece 1\r\n");
}

TEST_F(WebServerTest, FileGoneBeforeSending_ServerErrorInJson)
{
    Start(false);
    // Removed after the server started, so the handler still names the file but the server cannot
    // read it.
    m_files.Remove(kClipPath);
    auto client = m_server->Client();
    const auto answer = client->Get("/api/clip");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
    // The error must not show the file's path.
    EXPECT_EQ(answer->body.find(kClipPath), std::string::npos) << "no internal path in an error";
}

TEST_F(WebServerTest, ClipHold_ReleasedOnceSent)
{
    Start(false);
    auto client = m_server->Client();
    // All three requests share one connection.
    client->set_keep_alive(true);
    for (const char* range : {"", "bytes=10-20"}) {
        httplib::Headers headers;
        if (*range != '\0')
            headers.emplace("Range", range);
        const auto answer = client->Get("/api/clip", headers);
        ASSERT_TRUE(answer);
    }
    // The answer's hold goes with the answer, before the next request on the same connection is read.
    const auto after = client->Get("/api/info");
    ASSERT_TRUE(after);
    // Zero shows that both clip answers, the whole one and the ranged one, let go of their holds
    // before the next request was served.
    EXPECT_EQ(m_api.m_held.load(), 0);
}

} // namespace
