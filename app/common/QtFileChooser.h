#pragma once

#include "app/common/IFileChooser.h"

class QWidget;

// Qt's file dialogs. The open-file dialog is for recordings: type "VORKEN WAV FILE", matching .wav in either case;
// existing files only. The archive dialog takes an existing archive or a new name, adding .kolvane to a name
// without a suffix. The save dialog leaves the overwrite question to the caller; the folder dialog shows folders
// only. The channel list dialog takes an existing list or a new name, adding .csv to a name without a suffix.
class CQtFileChooser : public IFileChooser {
public:
    explicit CQtFileChooser(QWidget* owner) : m_owner(owner) {}

    std::optional<std::string> GetOpenPath(const std::string& folder) override;
    std::optional<std::string> GetSavePath(const std::string& folder, const std::string& name,
                                           const std::string& filter) override;
    std::optional<std::string> GetFolderPath(const std::string& folder, const std::string& title) override;
    std::optional<std::string> GetArchivePath(const std::string& folder) override;
    std::optional<std::string> GetChannelListPath(const std::string& folder, const std::string& name) override;

    // The type filter the dialog offers.
    static const char* const kFilter;
    // The type filter of the archive dialog.
    static const char* const kArchiveFilter;
    // The type filter of the channel list dialog.
    static const char* const kChannelListFilter;

private:
    QWidget* m_owner;
};
