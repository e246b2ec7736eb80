#include "app/common/QtMessageBox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QString>
#include <QWidget>

#include "app/common/DialogBuilder.h"
#include "res/DialogTemplates.h"

namespace {

// Shows a box of the given buttons with text, captioned with the owner's title, and returns the button clicked.
QMessageBox::StandardButton Run(QWidget* owner, const std::string& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Information, owner != nullptr ? owner->windowTitle() : QString(),
                    QString::fromStdString(text), buttons, owner);
    if (buttons.testFlag(QMessageBox::Yes))
        box.setIcon(QMessageBox::Question);
    box.setDefaultButton(defaultButton);
    // The windows' font: paths and numbers read as clearly here as in the list, the Japanese texts included.
    box.setFont(CDialogBuilder::DialogFont(kMainDialogTemplate.m_pointSize));
    // A box is as wide as its text asks, so a short message made the title bar cut the caption ("Kolva... er.0.1").
    // A spacer across the bottom keeps it at least as wide as CQtMessageBox::TitleWidth.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(CQtMessageBox::TitleWidth(box.windowTitle(), box.font()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
    return box.standardButton(box.clickedButton());
}

} // namespace

int CQtMessageBox::TitleWidth(const QString& title, const QFont& font)
{
    // The window manager draws the title in a font of its own, often bold and larger than the window's, between the
    // window icon and two or three buttons.
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) * 3 / 2 + 120;
}

void CQtMessageBox::ShowMessage(const std::string& text)
{
    Run(m_owner, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool CQtMessageBox::AskYesNo(const std::string& text)
{
    return Run(m_owner, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}
