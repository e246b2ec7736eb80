#pragma once

#include <functional>
#include <string_view>

// The languages every text a user reads exists in. Japanese is the receiver's own language and the one the program
// was first written in; English is for everybody else.
enum class Language { English, Japanese };

// Reads one environment variable; a null result means it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The language a locale name asks for: Japanese for "ja" ("ja", "ja_JP.UTF-8", "ja-JP"), English for any other name.
Language LanguageOfLocale(std::string_view locale);

// The language the environment asks for: KOLVANE_LANG ("en" or "ja") first; else the first of LANGUAGE (its first
// entry), LC_ALL, LC_MESSAGES and LANG that is set and not empty; else fallback (the system's interface language on
// Windows). An unknown KOLVANE_LANG value is passed over as if it were not set.
Language LanguageFromEnvironment(const EnvironmentLookup& lookup, Language fallback = Language::English);

// The language this process's environment asks for, read through std::getenv; on Windows the user's interface
// language stands in for the POSIX variables, KOLVANE_LANG still first.
Language SystemLanguage();

// The process's language for the texts of the core and the command-line programs. English until a program's start
// chooses (SetLanguage(SystemLanguage()) or, in the window, the language its translations were loaded for). Safe to
// read from any thread; set it before threads start.
Language CurrentLanguage();
void SetLanguage(Language language);

// "en" or "ja".
const char* LanguageCode(Language language);
