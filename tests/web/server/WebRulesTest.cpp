/*
 * Tests the web server's rules on their own, without a socket: which listen hosts count as
 * loopback, which Host header values name the loopback address, how a --listen value splits into
 * host and port, how a presented key is compared with the stored one, and how a message becomes a
 * JSON error object.
 */
#include "web/WebRules.h"

#include <gtest/gtest.h>

namespace {

TEST(WebRules, LoopbackListen_OnlyTheLoopbackAddressItself)
{
    // Matching "localhost" ignores case, and the IPv6 loopback passes with or without brackets.
    for (const char* host : {"127.0.0.1", "::1", "[::1]", "localhost", "LocalHost"})
        EXPECT_TRUE(IsLoopbackListen(host)) << host;
    for (const char* host : {"127.0.0.2", "0.0.0.0", "::", "192.168.1.5", "localhost.example", ""})
        EXPECT_FALSE(IsLoopbackListen(host)) << host;
}

TEST(WebRules, HostHeader_NamesTheLoopbackAddressWithAnyPort)
{
    for (const char* host : {"127.0.0.1", "127.0.0.1:8480", "localhost:1", "LOCALHOST", "[::1]", "[::1]:8480"})
        EXPECT_TRUE(IsLoopbackHostHeader(host)) << host;
    // An empty or non-digit port, 1234567 as a port, text after a name or bracket, an unclosed
    // bracket and ::1 without brackets are all refused.
    for (const char* host : {"", "127.0.0.2:8480", "attacker.example", "localhost.attacker.example", "127.0.0.1:",
                             "127.0.0.1:80x", "127.0.0.1:1234567", "[::1", "[::1]x", "::1", "127.0.0.1@evil"})
        EXPECT_FALSE(IsLoopbackHostHeader(host)) << host;
}

TEST(WebRules, ParseListen_HostAndPort)
{
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // Brackets are taken off an IPv6 host ("[::1]:9000" gives "::1"), ports run from 0 to 65535,
    // and an IPv6 address without brackets is refused.
    const Case cases[] = {
        {"127.0.0.1:8480", true, "127.0.0.1", 8480},
        {"0.0.0.0:0", true, "0.0.0.0", 0},
        {"[::1]:9000", true, "::1", 9000},
        {"localhost:65535", true, "localhost", 65535},
        {"127.0.0.1", false, "", 0},
        {":8480", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:-1", false, "", 0},
        {"127.0.0.1:http", false, "", 0},
        {"::1:8480", false, "", 0},
        {"[::1:8480", false, "", 0},
        {"127.0.0.1:", false, "", 0},
    };
    for (const Case& c : cases) {
        // Sentinels that show a failed parse leaves both outputs untouched.
        std::string host = "unchanged";
        int port = -7;
        EXPECT_EQ(ParseListen(c.text, host, port), c.ok) << c.text;
        EXPECT_EQ(host, c.ok ? c.host : "unchanged") << c.text;
        EXPECT_EQ(port, c.ok ? c.port : -7) << c.text;
    }
}

TEST(WebRules, SameKey_WholeKeyOnly)
{
    const std::string key = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(SameKey(key, key));
    EXPECT_FALSE(SameKey("0123456789abcdef0123456789abcdeF", key));
    EXPECT_FALSE(SameKey("1123456789abcdef0123456789abcdef", key));
    EXPECT_FALSE(SameKey(key.substr(0, 31), key));
    EXPECT_FALSE(SameKey(key + "0", key));
    EXPECT_FALSE(SameKey("", key));
    EXPECT_FALSE(SameKey("", "")) << "no key set lets nobody in by an empty one";
}

TEST(WebRules, JsonError_EscapesWhatJsonNeeds)
{
    EXPECT_EQ(JsonError("plain"), "{\"error\": \"plain\"}");
    EXPECT_EQ(JsonError("a \"b\" \\ c\n\x01"), "{\"error\": \"a \\\"b\\\" \\\\ c\\u000a\\u0001\"}");
    // Bytes above 0x7F pass through unescaped.
    EXPECT_EQ(JsonError("\xE8\xA6\x8B"), "{\"error\": \"\xE8\xA6\x8B\"}");
}

} // namespace
