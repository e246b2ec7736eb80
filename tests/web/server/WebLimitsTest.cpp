#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/web/server/ServerHarness.h"
#include "web/WebServer.h"

namespace {

const WebPageFile kPage[] = {{"/", "text/html; charset=utf-8", "<!doctype html>"}};

WebResponse Info(const WebRequest&)
{
    WebResponse answer;
    answer.m_body = "{}";
    return answer;
}

std::string Get(int port, const std::string& target, const std::string& extra = "")
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + extra +
           "Connection: close\r\n\r\n";
}

// A request cut off by a limit is answered with the status and the security headers, and the server goes on.
struct OversizeCase {
    const char* name;
    std::size_t targetBytes; // padding in the request line
    std::size_t headerBytes; // padding in headers of 1000 bytes each
    int status;
};

const OversizeCase kOversizeCases[] = {
    {"UsualRequest_Answered", 100, 2000, 200},
    {"RequestLineOverLimit_UriTooLong", 9000, 0, 414},
    {"HeadersOverLimit_TooLarge", 100, 20000, 431},
    {"OneHugeHeader_TooLarge", 100, 1, 431},
};

class OversizeTest : public ::testing::TestWithParam<OversizeCase> {};

TEST_P(OversizeTest, RefusedWithStatus)
{
    const OversizeCase& c = GetParam();
    CWebServer::Options options;
    options.m_page = kPage;
    RunningServer server(options, Info);
    ASSERT_TRUE(server.Bound());
    std::string headers;
    if (c.headerBytes == 1)
        headers = "X-Huge: " + std::string(40000, 'h') + "\r\n";
    for (std::size_t i = 0; i < c.headerBytes / 1000; ++i)
        headers += "X-Pad-" + std::to_string(i) + ": " + std::string(990, 'p') + "\r\n";
    RawConnection connection(server.Port());
    connection.Send(Get(server.Port(), "/api/info?pad=" + std::string(c.targetBytes, 'x'), headers));
    const std::string answer = connection.ReadToEnd();
    EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 300);
    EXPECT_NE(answer.find("\r\nX-Content-Type-Options: nosniff\r\n"), std::string::npos) << answer.substr(0, 300);
    auto client = server.Client();
    const auto after = client->Get("/");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

INSTANTIATE_TEST_SUITE_P(WebLimits, OversizeTest, ::testing::ValuesIn(kOversizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WebLimits, UnknownMethodOrBrokenLine_BadRequestInJson)
{
    CWebServer::Options options;
    options.m_page = kPage;
    RunningServer server(options, Info);
    ASSERT_TRUE(server.Bound());
    for (const std::string& request : {std::string("BREW / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
                                       std::string("GET\r\n\r\n"), std::string("GET / HTTP/9\r\n\r\n")}) {
        RawConnection connection(server.Port());
        connection.Send(request);
        const std::string answer = connection.ReadToEnd();
        EXPECT_EQ(StatusOf(answer), 400) << answer;
        EXPECT_NE(answer.find("{\"error\": \""), std::string::npos) << answer;
    }
}

// A client that sends half a head and then nothing holds its thread only until the head's time is up: with a
// single thread, the next client is answered once it is cut, and the slow one is told why. Reads and writes may
// wait far longer here, so only the head's own limit can free the thread.
TEST(WebLimits, SlowHead_CutAtTheHeadsTime_OthersAnswered)
{
    CWebServer::Options options;
    options.m_page = kPage;
    options.m_threads = 1;
    options.m_waiting = 4;
    options.m_ioTime = std::chrono::minutes(10);
    options.m_headTime = std::chrono::milliseconds(300);
    RunningServer server(options, Info);
    ASSERT_TRUE(server.Bound());
    RawConnection slow(server.Port());
    ASSERT_TRUE(slow.Send("GET /api/info HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
    auto client = server.Client();
    const auto answer = client->Get("/api/info");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    const std::string cut = slow.ReadToEnd();
    EXPECT_EQ(StatusOf(cut), 408) << cut;
}

// A connection that never sends a byte is cut the same way.
TEST(WebLimits, SilentConnection_Cut_OthersAnswered)
{
    CWebServer::Options options;
    options.m_page = kPage;
    options.m_threads = 1;
    options.m_ioTime = std::chrono::minutes(10);
    options.m_keepAliveTime = std::chrono::minutes(10);
    options.m_headTime = std::chrono::milliseconds(300);
    RunningServer server(options, Info);
    ASSERT_TRUE(server.Bound());
    RawConnection silent(server.Port());
    ASSERT_TRUE(silent.Connected());
    auto client = server.Client();
    const auto answer = client->Get("/api/info");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(silent.ReadToEnd(), "");
}

// A flood of connections that send nothing: those beyond the threads and the queue are refused at once (503), the
// others cut when the head's time is up; every one ends by itself, and the server answers afterwards.
TEST(WebLimits, Flood_BoundedEndsByItself_ServerStillAnswers)
{
    CWebServer::Options options;
    options.m_page = kPage;
    options.m_threads = 2;
    options.m_waiting = 2;
    options.m_headTime = std::chrono::milliseconds(500);
    RunningServer server(options, Info);
    ASSERT_TRUE(server.Bound());
    std::vector<std::unique_ptr<RawConnection>> flood;
    for (int i = 0; i < 12; ++i) {
        flood.push_back(std::make_unique<RawConnection>(server.Port()));
        ASSERT_TRUE(flood.back()->Connected());
    }
    int refused = 0;
    for (auto& connection : flood) {
        const std::string answer = connection->ReadToEnd();
        if (StatusOf(answer) == 503) {
            ++refused;
            EXPECT_NE(answer.find("{\"error\": \""), std::string::npos) << answer;
        }
    }
    EXPECT_GT(refused, 0) << "more connections than threads and queue are refused";
    EXPECT_LE(refused, 12 - 4) << "those a thread or the queue could take are served";
    auto client = server.Client();
    const auto after = client->Get("/api/info");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

// Stop cuts connections that are open, so a server stops at once even with a client sitting on it.
TEST(WebLimits, Stop_CutsOpenConnections)
{
    CWebServer::Options options;
    options.m_page = kPage;
    options.m_ioTime = std::chrono::minutes(10);
    options.m_keepAliveTime = std::chrono::minutes(10);
    options.m_headTime = std::chrono::minutes(10);
    auto server = std::make_unique<RunningServer>(options, Info);
    ASSERT_TRUE(server->Bound());
    RawConnection idle(server->Port());
    ASSERT_TRUE(idle.Send("GET /api/info HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    // Once the first answer is read the connection waits for its next request, held open by keep-alive.
    char first[12];
    ASSERT_EQ(::recv(idle.Fd(), first, sizeof first, MSG_WAITALL), 12);
    server.reset(); // stops and joins the serving thread: it returns although the connection sits idle
    EXPECT_EQ(std::string(first, 12), "HTTP/1.1 200");
}

} // namespace
