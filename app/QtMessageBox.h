#pragma once

#include "app/IMessageBox.h"

class QWidget;

// Message boxes as Qt shows them, modal to the owner and captioned with the owner's window title.
class CQtMessageBox : public IMessageBox {
public:
    explicit CQtMessageBox(QWidget* owner) : m_owner(owner) {}

    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;

private:
    QWidget* m_owner;
};
