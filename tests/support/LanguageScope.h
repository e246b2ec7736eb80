#pragma once

#include "lang/Language.h"

// Sets the process's language for one test and puts the one before it back at the end, so that a case run in
// Japanese leaves the next test in the language it expects.
class LanguageScope {
public:
    explicit LanguageScope(Language language) : m_before(CurrentLanguage()) { SetLanguage(language); }
    ~LanguageScope() { SetLanguage(m_before); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    Language m_before;
};
