/*
 * Builds the About dialog from kAboutDialogTemplate, wires its OK button, when found, to accept,
 * and gives the window the icon passed in.
 */
#include "app/common/AboutDlg.h"

#include <QIcon>
#include <QPushButton>

#include "app/common/DialogBuilder.h"

CAboutDlg::CAboutDlg(const QIcon& icon, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    CDialogBuilder builder(kAboutDialogTemplate, this);
    builder.Build(icon);
    if (auto* ok = builder.Get<QPushButton>(IDOK))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setWindowIcon(icon);
}
