/*
 * Provides a message box, file chooser and sound player that do nothing, plus a struct that builds
 * the main dialog on them and shows it, so benchmarks can drive the window without dialogs or
 * sound.
 */
#pragma once

#include <optional>
#include <string>

#include "app/common/IFileChooser.h"
#include "app/common/IMessageBox.h"
#include "app/main/KolvaneDlg.h"
#include "audio/ISoundPlayer.h"

// The main window for the benchmarks: nothing shows messages, chooses files or plays.
class CSilentBox : public IMessageBox {
public:
    void ShowMessage(const std::string&) override {}
    // Every yes/no question is answered no.
    bool AskYesNo(const std::string&) override { return false; }
};

class CNoChooser : public IFileChooser {
public:
    // Each chooser call returns no path, as if every dialog were cancelled.
    std::optional<std::string> GetOpenPath(const std::string& /*folder*/) override { return std::nullopt; }
    std::optional<std::string> GetSavePath(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> GetFolderPath(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> GetArchivePath(const std::string&) override { return std::nullopt; }
};

class CNoPlayer : public ISoundPlayer {
public:
    // Play reports success without playing, and Position answers -1.0.
    bool Play(const std::string&) override { return true; }
    void Stop() override {}
    double Position() const override { return -1.0; }
    bool Queue(const std::string&) override { return false; }
    void DropQueued() override {}
};

// The window, shown.
struct CBenchWindow {
    // Members are built in declaration order, so the three stubs exist before m_dlg receives them;
    // moving m_dlg above them would hand it unconstructed objects.
    CBenchWindow() : m_dlg(m_player, &m_box, &m_chooser) { m_dlg.show(); }

    CNoPlayer m_player;
    CSilentBox m_box;
    CNoChooser m_chooser;
    CKolvaneDlg m_dlg;
};
