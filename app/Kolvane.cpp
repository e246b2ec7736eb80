/*
 * Builds the Qt application with C-locale number formatting and runs the main dialog modally over
 * one sound player.
 */
#include "app/Kolvane.h"

#include <clocale>

#include "app/KolvaneDlg.h"
#include "qtsound/SoundPlayer.h"

CKolvaneApp::CKolvaneApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // This runs after the QApplication base is built, which may have set the locale from the
    // environment.
    KeepNumbersInCLocale();
    setApplicationName(QStringLiteral("Kolvane"));
}

void CKolvaneApp::KeepNumbersInCLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

bool CKolvaneApp::InitInstance()
{
    CSoundPlayer player;
    CKolvaneDlg dlg(player);
    dlg.exec();
    return false;
}
