#pragma once

#include <QStringList>

#include "lang/Language.h"

// The window's language: KOLVANE_LANG ("en" or "ja", read through lookup) first, as for every program of the
// project; else the first of Qt's interface languages (QLocale::system().uiLanguages(), which follows LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG): Japanese for "ja...", English for anything else, none included.
Language ChooseWindowLanguage(const EnvironmentLookup& lookup, const QStringList& uiLanguages);

// Puts the window's texts into language: installs the program's translation built into it (and Qt's own, for the
// buttons of its message boxes and file dialogs, from Qt's translations folder when that holds one) on the running
// QApplication in place of any installed before, and sets the core's language (SetLanguage) to the same, so that
// the core's messages the window shows read as the window does. Returns false when the program's translation for
// language could not be loaded: the window and the core then speak English, the language the texts are written in.
// Qt's own translation is optional: without it Qt's buttons read in English and nothing fails.
bool LoadWindowLanguage(Language language);
