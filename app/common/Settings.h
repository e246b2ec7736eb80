#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QRect>
#include <QSize>
#include <QVariantMap>

#include "fileio/IFileSystem.h"

class QSettings;

// What the windows keep for the user from one run to the next, in the desktop's own place for settings (QSettings
// under the organisation and application names the program sets at start; a test points QSettings at a folder of
// its own). Every key is named here, and only here. Every value is checked as it is read: one that is missing, of
// the wrong type, absurd, off every screen or naming a folder or file that is gone reads as the default, never
// with a message, so a damaged file is as good as none. Nothing is written but what a Set... call gave, and only
// by Save.
class CSettings {
public:
    enum class Folder {
        OpenFile,   // the folder of the recording on show when the main window closed: where Open File starts
        SummaryCsv, // where the Summary's Save as CSV... last wrote
        Clips,      // where the last clip export went
    };

    // files is asked whether a kept folder or archive still exists.
    explicit CSettings(IFileSystem& files = IFileSystem::Native());
    ~CSettings();
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    // The main window's place when it was not maximised (its client area in screen coordinates): nullopt when none
    // was kept, or when it is no size between 1 and kMaxSide pixels a side, or when its top strip (where the title
    // bar is grabbed) lies on no screen.
    std::optional<QRect> MainGeometry() const;
    // Whether the main window was maximised; false when not kept or not a truth value.
    bool MainMaximized() const;
    // count widths of the main list's columns, in their order; 0 for a column whose width was not kept, is no
    // whole number, or is not between 1 and kMaxColumnWidth.
    std::vector<int> ColumnWidths(int count) const;
    // The kept folder; empty when none was kept, it is no text, or it is no longer a folder.
    std::string LastFolder(Folder which) const;
    // The Continuous box; false when not kept or not a truth value.
    bool Continuous() const;
    // The archive the archive window had open; empty when none was kept, it is no text, or no file is there now.
    std::string LastArchive() const;
    // The channel list the user chose in the main window; empty when none was kept, it is no text, or no file is
    // there now (the default place is used then).
    std::string ChannelListPath() const;
    // The Summary window's size; nullopt when not kept or no size between 1 and kMaxSide pixels a side.
    std::optional<QSize> SummarySize() const;

    void SetMainPlace(const QRect& normal, bool maximized);
    void SetColumnWidths(const std::vector<int>& widths);
    void SetLastFolder(Folder which, const std::string& folder);
    void SetContinuous(bool checked);
    void SetLastArchive(const std::string& path);
    void SetChannelListPath(const std::string& path);
    void SetSummarySize(const QSize& size);

    // Writes the values set since construction, each over its kept one; the others stay as they were. A file that
    // could not be read as settings is replaced by one with these values alone. Returns false when the file could
    // not be written (the values are then lost to the next run; nothing is shown: settings are a convenience).
    bool Save();

    // The file the settings live in.
    QString FileName() const;

    static constexpr int kMaxSide = 16384;
    static constexpr int kMaxColumnWidth = 8192;

private:
    IFileSystem& m_files;
    std::unique_ptr<QSettings> m_store;
    QVariantMap m_pending;
};
