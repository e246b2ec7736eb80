#pragma once

#include <memory>

class IFileChooser;
class IMessageBox;
class QWidget;

// A window's message boxes and file dialogs: the stand-ins a test gives, or Qt's own, owned by the window, so that
// they come up over it (never over another window of the program) and carry its title.
class CWindowSeams {
public:
    // messageBox, fileChooser: stand-ins that outlive this, or null for Qt's own owned by window.
    CWindowSeams(QWidget* window, IMessageBox* messageBox, IFileChooser* fileChooser);
    ~CWindowSeams();
    CWindowSeams(const CWindowSeams&) = delete;
    CWindowSeams& operator=(const CWindowSeams&) = delete;

    IMessageBox& Box() const { return *m_box; }
    IFileChooser& Chooser() const { return *m_chooser; }
    // What another window of the program is to use: this window's stand-ins, or null for Qt's own of its own.
    IMessageBox* BoxForAnother() const { return m_ownBox ? nullptr : m_box; }
    IFileChooser* ChooserForAnother() const { return m_ownChooser ? nullptr : m_chooser; }

private:
    std::unique_ptr<IMessageBox> m_ownBox;
    std::unique_ptr<IFileChooser> m_ownChooser;
    IMessageBox* m_box;
    IFileChooser* m_chooser;
};
