#pragma once

#include "app/common/IMessageBox.h"

class QFont;
class QString;
class QWidget;

// Message boxes as Qt shows them, modal to the owner, captioned with the owner's window title and wide enough to show
// it whole.
class CQtMessageBox : public IMessageBox {
public:
    explicit CQtMessageBox(QWidget* owner) : m_owner(owner) {}

    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;

    // The least width of a box, in pixels, whose title bar shows title whole: room for the title in a window
    // manager's (bold, possibly larger) font beside the bar's icon and buttons.
    static int TitleWidth(const QString& title, const QFont& font);

private:
    QWidget* m_owner;
};
