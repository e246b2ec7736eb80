#include "app/common/QtFileChooser.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QString>

#include "app/common/QtText.h"

// Linux file names are case-sensitive, so the pattern names both spellings the receiver's card may carry.
const char* const CQtFileChooser::kFilter = "VORKEN WAV FILE(*.wav *.WAV)";
// kolvane-cli --index makes an archive under any name; *.kolvane is the usual one, and the names earlier archives
// were given stay in view.
const char* const CQtFileChooser::kArchiveFilter =
    QT_TRANSLATE_NOOP("CQtFileChooser", "Kolvane archive(*.kolvane *.db *.sqlite);;All files(*)");
const char* const CQtFileChooser::kChannelListFilter =
    QT_TRANSLATE_NOOP("CQtFileChooser", "Channel list(*.csv *.CSV *.txt);;All files(*)");

namespace {

// Runs the dialog and gives the chosen path in the file system's encoding; nullopt when the user cancelled.
std::optional<std::string> Chosen(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return ToPath(files.first());
}

} // namespace

std::optional<std::string> CQtFileChooser::GetOpenPath(const std::string& folder)
{
    QFileDialog dialog(m_owner);
    dialog.setDirectory(FromPath(folder));
    // A typed name must exist: a typo is refused by the dialog, rather than left behind as an empty .wav by the
    // load's probe.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QString::fromLatin1(kFilter));
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    return Chosen(dialog);
}

std::optional<std::string> CQtFileChooser::GetSavePath(const std::string& folder, const std::string& name,
                                                       const std::string& filter)
{
    QFileDialog dialog(m_owner);
    dialog.setDirectory(FromPath(folder));
    dialog.selectFile(FromPath(name));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The program asks before it replaces a file, with its own words; the dialog must not ask a second time.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(QString::fromStdString(filter));
    return Chosen(dialog);
}

std::optional<std::string> CQtFileChooser::GetFolderPath(const std::string& folder, const std::string& title)
{
    QFileDialog dialog(m_owner, FromBytes(title));
    dialog.setDirectory(FromPath(folder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return Chosen(dialog);
}

std::optional<std::string> CQtFileChooser::GetArchivePath(const std::string& folder)
{
    QFileDialog dialog(m_owner, QCoreApplication::translate("CQtFileChooser", "Open or name an archive"));
    dialog.setDirectory(FromPath(folder));
    // An existing archive opens; a new name is an archive that Add folder... will make.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QCoreApplication::translate("CQtFileChooser", kArchiveFilter));
    dialog.setDefaultSuffix(QStringLiteral("kolvane"));
    return Chosen(dialog);
}

std::optional<std::string> CQtFileChooser::GetChannelListPath(const std::string& folder, const std::string& name)
{
    QFileDialog dialog(m_owner, QCoreApplication::translate("CQtFileChooser", "Open or name a channel list"));
    dialog.setDirectory(FromPath(folder));
    dialog.selectFile(FromPath(name));
    // An existing list is read; a new name is a list that the first channel named will make.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QCoreApplication::translate("CQtFileChooser", kChannelListFilter));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    return Chosen(dialog);
}
