#include "app/QtFileChooser.h"

#include <QFile>
#include <QFileDialog>
#include <QString>

// Linux file names are case-sensitive, so the pattern names both spellings the receiver's card may carry.
const char* const CQtFileChooser::kFilter = "VORKEN WAV FILE(*.wav *.WAV)";

std::optional<std::string> CQtFileChooser::GetOpenPath()
{
    QFileDialog dialog(m_owner);
    // A typed name need not exist: the load decides what a missing file means.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QString::fromLatin1(kFilter));
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return QFile::encodeName(files.first()).toStdString();
}
