#include "app/common/WindowLanguage.h"

#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The translators installed now, replaced as a whole when the language changes (the tests switch it).
std::unique_ptr<QTranslator>& OwnTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator>& QtTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

void Uninstall(std::unique_ptr<QTranslator>& translator)
{
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

} // namespace

Language ChooseWindowLanguage(const EnvironmentLookup& lookup, const QStringList& uiLanguages)
{
    // Only KOLVANE_LANG is read from the environment here: the rest of the choice is Qt's locale, which has read the
    // POSIX variables already.
    const EnvironmentLookup overrideOnly = [&lookup](const char* name) -> const char* {
        return std::strcmp(name, "KOLVANE_LANG") == 0 ? lookup(name) : nullptr;
    };
    const QByteArray first = uiLanguages.isEmpty() ? QByteArray() : uiLanguages.first().toUtf8();
    return LanguageFromEnvironment(overrideOnly, LanguageOfLocale(first.toStdString()));
}

bool LoadWindowLanguage(Language language)
{
    Uninstall(OwnTranslator());
    Uninstall(QtTranslator());
    const QString code = QString::fromLatin1(LanguageCode(language));
    // English texts are the source; its translation holds no more than the plural forms of the texts that count.
    auto own = std::make_unique<QTranslator>();
    if (!own->load(QStringLiteral(":/kolvane/translations/kolvane_") + code + QStringLiteral(".qm"))) {
        SetLanguage(Language::English);
        return false;
    }
    QCoreApplication::installTranslator(own.get());
    OwnTranslator() = std::move(own);
    SetLanguage(language);
    if (language == Language::English)
        return true;
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        QtTranslator() = std::move(qt);
    }
    return true;
}
