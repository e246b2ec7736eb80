#include "lang/Language.h"

#include <atomic>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::atomic<Language> g_language{Language::English};

bool IsSet(const char* value)
{
    return value != nullptr && *value != '\0';
}

} // namespace

Language LanguageOfLocale(std::string_view locale)
{
    // "ja", "ja_JP", "ja_JP.UTF-8", "ja-JP", "ja@modifier": the language is the part before any separator.
    const std::string_view language = locale.substr(0, locale.find_first_of("_-.@:"));
    return language == "ja" ? Language::Japanese : Language::English;
}

Language LanguageFromEnvironment(const EnvironmentLookup& lookup, Language fallback)
{
    const char* chosen = lookup("KOLVANE_LANG");
    if (IsSet(chosen)) {
        const std::string_view code(chosen);
        if (code == "ja")
            return Language::Japanese;
        if (code == "en")
            return Language::English;
    }
    // POSIX: LC_ALL overrides LC_MESSAGES overrides LANG; GNU's LANGUAGE, a priority list, comes before them all.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup(name);
        if (!IsSet(value))
            continue;
        const std::string_view locale(value);
        // "C" and "POSIX" mean no language was chosen: English, as the C library's own messages are.
        if (locale == "C" || locale == "POSIX" || locale.starts_with("C."))
            return Language::English;
        return LanguageOfLocale(locale);
    }
    return fallback;
}

Language SystemLanguage()
{
    Language fallback = Language::English;
#ifdef _WIN32
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE)
        fallback = Language::Japanese;
    // Windows sets none of the POSIX variables; a user or a script may still set KOLVANE_LANG.
    const char* chosen = std::getenv("KOLVANE_LANG");
    if (IsSet(chosen))
        return LanguageFromEnvironment([](const char* name) { return std::getenv(name); }, fallback);
    return fallback;
#else
    return LanguageFromEnvironment([](const char* name) { return std::getenv(name); }, fallback);
#endif
}

Language CurrentLanguage()
{
    return g_language.load(std::memory_order_relaxed);
}

void SetLanguage(Language language)
{
    g_language.store(language, std::memory_order_relaxed);
}

const char* LanguageCode(Language language)
{
    return language == Language::Japanese ? "ja" : "en";
}
