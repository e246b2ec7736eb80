#pragma once

#include <optional>
#include <string>

#include <QApplication>

// The application: Qt's application object with the program's start-up. Exactly one exists, made by main.
class CKolvaneApp : public QApplication {
    Q_OBJECT
public:
    // Also puts number formatting back to the C locale, which Qt's start-up takes from the environment: the decoder's
    // texts, the filters' number reading and the level edits must not change with the user's regional settings.
    CKolvaneApp(int& argc, char** argv);

    // Puts number formatting and reading back to the C locale, leaving the user's other regional settings alone.
    static void KeepNumbersInCLocale();

    // Runs the main window until it closes; with a recording (a path as the command line gave it), the window opens
    // it as soon as it is up. A path that does not exist is reported, never created. Returns false: the program ends
    // with the window.
    bool InitInstance(const std::optional<std::string>& recording = std::nullopt);
};
