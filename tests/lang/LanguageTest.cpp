/*
 * Checks how LanguageFromEnvironment picks a language from environment variables handed to it
 * through a lookup function instead of the real environment, and that SetLanguage and
 * CurrentLanguage agree. Each row of kEnvironmentCases gives the variables, the fallback and the
 * language expected. The parameterised test builds a lookup over that row's map and compares the
 * result. The last test changes the process-wide language and leaves English set.
 */
#include "lang/Language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/CaseName.h"

namespace {

// One table row. name becomes the test's name through CaseName. variables are the only ones the
// lookup will find. fallback is what must come back when no variable decides.
struct EnvironmentCase {
    const char* name;
    std::map<std::string, std::string> variables;
    Language fallback;
    Language expected;
};

// The order POSIX and GNU give the variables, KOLVANE_LANG above them all; "C" is no language, so English.
const EnvironmentCase kEnvironmentCases[] = {
    {"NothingSet_GivesFallback", {}, Language::Japanese, Language::Japanese},
    {"NothingSet_GivesEnglishFallback", {}, Language::English, Language::English},
    {"LangJapanese", {{"LANG", "ja_JP.UTF-8"}}, Language::English, Language::Japanese},
    {"LangGerman_IsEnglish", {{"LANG", "de_DE.UTF-8"}}, Language::Japanese, Language::English},
    {"LangEmpty_GivesFallback", {{"LANG", ""}}, Language::Japanese, Language::Japanese},
    {"LcMessagesOverLang",
     {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}},
     Language::English,
     Language::Japanese},
    {"LcAllOverLcMessages",
     {{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "en_GB.UTF-8"}},
     Language::English,
     Language::English},
    {"LanguageOverLcAll", {{"LC_ALL", "en_US.UTF-8"}, {"LANGUAGE", "ja:en"}}, Language::English, Language::Japanese},
    {"LanguageListFirstWins", {{"LANGUAGE", "en_US:ja"}}, Language::Japanese, Language::English},
    {"CLocale_IsEnglish", {{"LC_ALL", "C"}, {"LANG", "ja_JP.UTF-8"}}, Language::Japanese, Language::English},
    {"CUtf8Locale_IsEnglish", {{"LANG", "C.UTF-8"}}, Language::Japanese, Language::English},
    {"KolvaneLangJa_OverEverything",
     {{"KOLVANE_LANG", "ja"}, {"LANGUAGE", "en"}, {"LC_ALL", "C"}},
     Language::English,
     Language::Japanese},
    {"KolvaneLangEn_OverEverything",
     {{"KOLVANE_LANG", "en"}, {"LANG", "ja_JP.UTF-8"}},
     Language::Japanese,
     Language::English},
    {"KolvaneLangUnknown_PassedOver",
     {{"KOLVANE_LANG", "fr"}, {"LANG", "ja_JP.eucJP"}},
     Language::English,
     Language::Japanese},
    {"HyphenatedTag", {{"LANG", "ja-JP"}}, Language::English, Language::Japanese},
    {"JapaneseLikePrefix_IsNotJapanese", {{"LANG", "jam_JM.UTF-8"}}, Language::Japanese, Language::English},
};

class LanguageFromEnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(LanguageFromEnvironmentTest, ChoosesTheLanguageAsked)
{
    const EnvironmentCase& c = GetParam();
    // Returns null for a name not in the row. This is how an unset variable differs from one set
    // to an empty string, as in LangEmpty_GivesFallback, where both give the fallback.
    const auto lookup = [&c](const char* name) -> const char* {
        const auto found = c.variables.find(name);
        return found == c.variables.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(LanguageFromEnvironment(lookup, c.fallback), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageFromEnvironmentTest, ::testing::ValuesIn(kEnvironmentCases), CaseName());

TEST(LanguageTest, SetLanguage_IsWhatCurrentLanguageGives)
{
    SetLanguage(Language::Japanese);
    EXPECT_EQ(CurrentLanguage(), Language::Japanese);
    // LanguageCode gives "ja" or "en", the same short codes the KOLVANE_LANG rows use.
    EXPECT_STREQ(LanguageCode(CurrentLanguage()), "ja");
    SetLanguage(Language::English);
    EXPECT_EQ(CurrentLanguage(), Language::English);
    EXPECT_STREQ(LanguageCode(CurrentLanguage()), "en");
}

} // namespace
