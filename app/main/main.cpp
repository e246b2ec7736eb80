#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QLocale>

#include "app/common/QtText.h"
#include "app/common/WindowLanguage.h"
#include "app/main/Kolvane.h"
#include "app/main/StartArguments.h"
#include "decode/RecordDecoder.h"
#include "lang/Version.h"
#include "qtsound/QtSoundBackend.h"

namespace {

// The language the user's environment and Qt's locale ask for, put in force for the window and the core alike.
void LoadLanguageOfSystem()
{
    LoadWindowLanguage(
        ChooseWindowLanguage([](const char* name) { return std::getenv(name); }, QLocale::system().uiLanguages()));
}

std::string Translated(const char* text)
{
    return ToBytes(QCoreApplication::translate("StartArguments", text));
}

} // namespace

int main(int argc, char** argv)
{
    // The help and the version need no display: they are answered before Qt connects to one.
    const StartArguments early = ParseStartArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (early.m_version) {
        std::printf("kolvane %s\n", KolvaneVersion());
        return 0;
    }
    if (early.m_help) {
        QCoreApplication help(argc, argv);
        LoadLanguageOfSystem();
        std::fputs(Translated(kStartHelp).c_str(), stdout);
        return 0;
    }
    // Before any thread starts: time conversions then keep to the zone named here.
    PinLocalTimeZone();
    CKolvaneApp theApp(argc, argv);
    // Before the first window, and before a message of the core is made.
    LoadLanguageOfSystem();
    // Qt has taken its own options (-platform, -style, ...) out of argv; what is left is the program's.
    const StartArguments start = ParseStartArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!start.m_unknown.empty()) {
        const std::string error = ToBytes(QCoreApplication::translate("StartArguments", kUnknownOption)
                                              .arg(QString::fromLocal8Bit(start.m_unknown.c_str())));
        std::fprintf(stderr, "kolvane: %s\n\n%s", error.c_str(), Translated(kStartHelp).c_str());
        return 2;
    }
    // CSound's device side lists and opens the system's sound devices through Qt from now on.
    InstallQtSoundBackend();
    theApp.InitInstance(start.m_recording);
    return 0;
}
