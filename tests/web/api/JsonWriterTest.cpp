// The interface's JSON and its search cursor: awkward texts written so that a strict reader gets them back, and
// cursors that read back only when they are ours.
#include "web/api/JsonWriter.h"

#include <gtest/gtest.h>

#include "tests/support/CaseName.h"
#include "tests/web/api/JsonReader.h"
#include "web/api/WebCursor.h"

namespace {

struct TextCase {
    const char* name;
    std::string text;
    std::string written;  // the JSON string, quotes included
    std::string readBack; // what a reader gets: the text, each byte that is no UTF-8 as U+FFFD
};

const std::string kReplacement = "\xEF\xBF\xBD";

const TextCase kTextCases[] = {
    {"Plain", "146.520 FM", "\"146.520 FM\"", "146.520 FM"},
    {"Empty", "", "\"\"", ""},
    {"QuoteAndBackslash", "say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\"", "say \"hi\" \\ bye"},
    {"LineEndsAndTab", "a\r\nb\tc", "\"a\\r\\nb\\tc\"", "a\r\nb\tc"},
    {"OtherControls", std::string("\x00\x01\x1b\x1f\x7f", 5), "\"\\u0000\\u0001\\u001b\\u001f\\u007f\"",
     std::string("\x00\x01\x1b\x1f\x7f", 5)},
    {"ScriptEnd", "</script><!--", "\"</script><!--\"", "</script><!--"},
    {"Japanese", "港湾 パイロット", "\"港湾 パイロット\"", "港湾 パイロット"},
    {"FourByteSequence", "\xF0\x9F\x93\xBB", "\"\xF0\x9F\x93\xBB\"", "\xF0\x9F\x93\xBB"},
    {"LoneContinuationByte", "a\x80z", "\"a" + kReplacement + "z\"", "a" + kReplacement + "z"},
    {"Latin1", "caf\xE9", "\"caf" + kReplacement + "\"", "caf" + kReplacement},
    {"SequenceCutAtTheEnd", "x\xE6\x97", "\"x" + kReplacement + kReplacement + "\"", "x" + kReplacement + kReplacement},
    {"SequenceCutByAQuote", "\xE6\"", "\"" + kReplacement + "\\\"\"", kReplacement + "\""},
    {"Overlong", "\xC0\xAF", "\"" + kReplacement + kReplacement + "\"", kReplacement + kReplacement},
    {"Surrogate", "\xED\xA0\x80", "\"" + kReplacement + kReplacement + kReplacement + "\"",
     kReplacement + kReplacement + kReplacement},
    {"AboveTheLastCodePoint", "\xF4\x90\x80\x80",
     "\"" + kReplacement + kReplacement + kReplacement + kReplacement + "\"",
     kReplacement + kReplacement + kReplacement + kReplacement},
    {"ByteFF", "\xFF", "\"" + kReplacement + "\"", kReplacement},
};

class JsonTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(JsonTextTest, IsWrittenEscapedAndReadBack)
{
    std::string out;
    CJsonWriter::AppendString(out, GetParam().text);
    EXPECT_EQ(out, GetParam().written);
    JsonValue value;
    ASSERT_TRUE(JsonReader::Read(out, value)) << out;
    EXPECT_EQ(value.text, GetParam().readBack);

    // The same text as a key and inside an object and an array reads back whole too.
    CJsonWriter json;
    json.BeginObject();
    json.Key(GetParam().text);
    json.BeginArray();
    json.String(GetParam().text);
    json.Number(-7);
    json.EndArray();
    json.EndObject();
    JsonValue object;
    ASSERT_TRUE(JsonReader::Read(json.Text(), object)) << json.Text();
    ASSERT_EQ(object.members.size(), 1u);
    EXPECT_EQ(object.members[0].first, GetParam().readBack);
    ASSERT_EQ(object.members[0].second.items.size(), 2u);
    EXPECT_EQ(object.members[0].second.items[0].text, GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(Texts, JsonTextTest, ::testing::ValuesIn(kTextCases), CaseName());

TEST(JsonWriterTest, CommasPartValuesAndMembersAtEveryDepth)
{
    CJsonWriter json;
    json.BeginObject();
    json.Key("a");
    json.BeginArray();
    json.EndArray();
    json.Key("b");
    json.BeginArray();
    json.Number(1);
    json.NumberText("1.500");
    json.BeginArray();
    json.Null();
    json.Bool(false);
    json.EndArray();
    json.BeginObject();
    json.EndObject();
    json.EndArray();
    json.Key("c");
    json.Bool(true);
    json.EndObject();
    EXPECT_EQ(json.Text(), R"({"a":[],"b":[1,1.500,[null,false],{}],"c":true})");
}

struct CursorCase {
    const char* name;
    WebCursor cursor;
};

const CursorCase kCursorCases[] = {
    {"AStartText", {"2025/03/14 01:59:26", 12, 345}},
    {"LargeNumbers", {"2025/03/14 01:59:26", 999999999999, 4294967295}},
    {"DashesAndBytesInTheText", {std::string("a-b-\x00\xFF\n", 7), 1, 1}},
    {"OneByteLeftOver", {"x", 1, 2}},
    {"TwoBytesLeftOver", {"xy", 1, 2}},
};

class WebCursorTest : public ::testing::TestWithParam<CursorCase> {};

TEST_P(WebCursorTest, ReadsBackWhatItWrote)
{
    const std::string text = GetParam().cursor.Encode();
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos)
        << text;
    WebCursor read;
    ASSERT_TRUE(WebCursor::Decode(text, read)) << text;
    EXPECT_EQ(read.m_start, GetParam().cursor.m_start);
    EXPECT_EQ(read.m_recordingId, GetParam().cursor.m_recordingId);
    EXPECT_EQ(read.m_row, GetParam().cursor.m_row);
}

INSTANTIATE_TEST_SUITE_P(Cursors, WebCursorTest, ::testing::ValuesIn(kCursorCases), CaseName());

TEST(WebCursorTest, RefusesWhatItDidNotWrite)
{
    const std::string good = WebCursor{"2025/03/14 01:59:26", 3, 4}.Encode();
    const std::string cases[] = {
        "",
        "!!!!",
        good + "=",                              // padding is never written
        good.substr(0, good.size() - 1) + "+",   // the other base64's letters
        good.substr(0, 1),                       // not a whole byte
        WebCursor{"x", 3, 4}.Encode().substr(1), // shifted
        "MS0y",                                  // "1-2": no Start text
        "MS0wLXg",                               // "1-0-x": row 0
        "eC0xLXg",                               // "x-1-x": no recording number
        "LTEtMS14",                              // "-1-1-x": a sign
        "MTIzNDU2Nzg5MDEyMzQ1Njc4OTAtMS14",      // a recording number too long
        std::string(2000, 'A'),                  // longer than any cursor
    };
    for (const std::string& text : cases) {
        WebCursor cursor{"kept", 9, 9};
        EXPECT_FALSE(WebCursor::Decode(text, cursor)) << text;
        EXPECT_EQ(cursor.m_start, "kept");
    }
    // One cursor has one text: the bits past the last byte must be zero.
    std::string padded = WebCursor{"x", 1, 2}.Encode();
    ASSERT_EQ(padded.size() % 4, 3u);
    padded.back() = padded.back() == 'A' ? 'B' : static_cast<char>(padded.back() + 1);
    WebCursor cursor;
    EXPECT_FALSE(WebCursor::Decode(padded, cursor)) << padded;
}

} // namespace
