#include "app/main/Kolvane.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include <QTimer>

#include "app/common/ChannelBook.h"
#include "app/main/KolvaneDlg.h"
#include "loglist/ChannelFile.h"
#include "qtsound/SoundPlayer.h"

CKolvaneApp::CKolvaneApp(int& argc, char** argv) : QApplication(argc, argv)
{
    KeepNumbersInCLocale();
    // QSettings keeps the user's settings under these names (on Linux ~/.config/Kolvane/Kolvane.conf).
    setOrganizationName(QStringLiteral("Kolvane"));
    setApplicationName(QStringLiteral("Kolvane"));
}

void CKolvaneApp::KeepNumbersInCLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

bool CKolvaneApp::InitInstance(const std::optional<std::string>& recording)
{
    CSoundPlayer player;
    CKolvaneDlg dlg(player);
    dlg.ChannelBook().Load(DefaultChannelListPath([](const char* name) {
                               const char* value = std::getenv(name);
                               return std::string(value != nullptr ? value : "");
                           }),
                           false);
    if (recording) {
        // As a full path, as the file dialog gives one: the path line shows where the recording lies.
        std::error_code error;
        std::filesystem::path path = std::filesystem::absolute(*recording, error);
        const std::string full = error ? *recording : path.lexically_normal().string();
        // Opened from the window's own event loop, once the window is up.
        QTimer::singleShot(0, &dlg, [&dlg, full] { dlg.LoadLogFile(full, CLogLoader::Probe::MustExist); });
    }
    dlg.exec();
    return false;
}
