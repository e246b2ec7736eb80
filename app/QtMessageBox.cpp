/*
 * Shows information and yes/no questions through QMessageBox, modal to the owner and titled with
 * its window title, or with an empty title when there is no owner.
 */
#include "app/QtMessageBox.h"

#include <QMessageBox>
#include <QString>
#include <QWidget>

void CQtMessageBox::ShowMessage(const std::string& text)
{
    QMessageBox::information(m_owner, m_owner != nullptr ? m_owner->windowTitle() : QString(),
                             QString::fromStdString(text), QMessageBox::Ok);
}

bool CQtMessageBox::AskYesNo(const std::string& text)
{
    // No is the default button, so Enter, or any answer other than Yes, gives false.
    const auto answer =
        QMessageBox::question(m_owner, m_owner != nullptr ? m_owner->windowTitle() : QString(),
                              QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}
