#include "lang/Messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/CaseName.h"

namespace {

// True when text holds a character of the Japanese scripts or the full-width forms (U+3000 to U+30FF, U+4E00 to
// U+9FFF, U+FF00 to U+FFEF), which an English reader cannot be expected to read.
bool HasJapanese(const std::string& text)
{
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const unsigned char next = static_cast<unsigned char>(text[i + 1]);
        if (lead == 0xE3 && next >= 0x80 && next <= 0x83)
            return true;
        if (lead >= 0xE4 && lead <= 0xE9)
            return true;
        if (lead == 0xEF && (next == 0xBC || next == 0xBD || next == 0xBE || next == 0xBF))
            return true;
    }
    return false;
}

TEST(MessageCatalogTest, EveryMessageExistsInBothLanguagesWithTheSamePlaceholders)
{
    std::set<int> seen;
    for (const MessageText& row : MessageCatalog()) {
        const int id = static_cast<int>(row.id);
        SCOPED_TRACE("message " + std::to_string(id) + ": " + row.english);
        EXPECT_TRUE(seen.insert(id).second) << "listed twice";
        ASSERT_NE(row.english, nullptr);
        ASSERT_NE(row.japanese, nullptr);
        EXPECT_STRNE(row.english, "");
        EXPECT_STRNE(row.japanese, "");
        EXPECT_FALSE(HasJapanese(row.english)) << "an English text a reader of English cannot read";
        // A row copied across and never translated would show English to a Japanese reader.
        EXPECT_TRUE(HasJapanese(row.japanese)) << "a Japanese text without a Japanese word: " << row.japanese;
        const std::string english = PlaceholdersOf(row.english);
        const std::string japanese = PlaceholdersOf(row.japanese);
        if (row.designedJapanese) {
            // The receiver program's Japanese text may name fewer of the arguments, never others.
            for (char number : japanese)
                EXPECT_NE(english.find(number), std::string::npos) << "Japanese names {" << number << "}";
        } else {
            EXPECT_EQ(english, japanese);
        }
        // The numbers run from 1 with no gap, so no argument is passed and never shown.
        for (size_t i = 0; i < english.size(); ++i)
            EXPECT_EQ(english[i], static_cast<char>('1' + i)) << "placeholders " << english;
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(Msg::Count));
}

struct FillCase {
    const char* name;
    Language language;
    Msg id;
    std::initializer_list<std::string_view> args;
    const char* expected;
};

const FillCase kFillCases[] = {
    {"EnglishNamesPathAndReason",
     Language::English,
     Msg::CanNotOpen,
     {"/rec/a.wav", "No such file or directory"},
     "Can not open /rec/a.wav: No such file or directory"},
    {"JapaneseIsTheReceiversText",
     Language::Japanese,
     Msg::CanNotOpen,
     {"/rec/a.wav", "No such file"},
     "/rec/a.wav:ファイルが開けません"},
    {"MissingArgumentLeftAsWritten", Language::English, Msg::CanNotWrite, {"/x.wav"}, "/x.wav: can not write: {2}"},
    {"ArgumentWithBracesNotRefilled", Language::English, Msg::CanNotWrite, {"{2}", "full"}, "{2}: can not write: full"},
    {"NoPlaceholders", Language::Japanese, Msg::FileNoSpace, {}, "デバイスに空き領域がありません"},
};

class MessageFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(MessageFillTest, FillsThePlaceholders)
{
    const FillCase& c = GetParam();
    EXPECT_EQ(TextIn(c.language, c.id, c.args), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageFillTest, ::testing::ValuesIn(kFillCases), CaseName());

TEST(MessageCatalogTest, TextFollowsTheProcessLanguage)
{
    SetLanguage(Language::Japanese);
    EXPECT_EQ(Text(Msg::InUse, {"a.wav"}), TextIn(Language::Japanese, Msg::InUse, {"a.wav"}));
    SetLanguage(Language::English);
    EXPECT_EQ(Text(Msg::InUse, {"a.wav"}), "a.wav: in use by another program");
}

TEST(MessageCatalogTest, PlaceholdersOf_ListsEachNumberOnceInOrder)
{
    EXPECT_EQ(PlaceholdersOf("{2} x {1} {2}"), "12");
    EXPECT_EQ(PlaceholdersOf("{0} {a} { 1} {1"), "");
    EXPECT_EQ(PlaceholdersOf("100% {9}"), "9");
}

} // namespace
