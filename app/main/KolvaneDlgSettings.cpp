// The main window's settings that persist from one run to the next: its place, the list's column widths, the
// Continuous box, the last folders, and what it keeps for the Summary and archive windows.
#include "app/main/KolvaneDlg.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QTreeView>

#include "app/archive/ArchiveDlg.h"
#include "app/common/QtText.h"
#include "app/common/Settings.h"
#include "app/main/LogModel.h"

void CKolvaneDlg::RestoreSettings()
{
    const CSettings settings;
    // The builder's size stays the least the window takes; Qt keeps a kept size within it.
    if (const std::optional<QRect> place = settings.MainGeometry())
        setGeometry(*place);
    if (settings.MainMaximized())
        setWindowState(windowState() | Qt::WindowMaximized);
    const std::vector<int> widths = settings.ColumnWidths(kLogColumnCount);
    for (int c = 0; c < kLogColumnCount - 1; ++c) {
        if (widths[static_cast<std::size_t>(c)] > 0)
            m_listLog->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    }
    // The last column (the Name) is kept at the width it had of its own, not at the room it filled.
    if (widths.back() > 0)
        m_lastColumnWidth = widths.back();
    FitLastColumn();
    m_chkContinuous->setChecked(settings.Continuous());
    m_keptOpenFolder = settings.LastFolder(CSettings::Folder::OpenFile);
    m_clipsFolder = settings.LastFolder(CSettings::Folder::Clips);
    // The channel list chosen in an earlier run, while it is there: read at start in the place of the default one.
    m_keptChannelList = settings.ChannelListPath();
}

void CKolvaneDlg::SaveSettings()
{
    CSettings settings;
    // A window never shown has no place of its own to keep.
    if (isVisible())
        settings.SetMainPlace(isMaximized() || isFullScreen() ? normalGeometry() : geometry(), isMaximized());
    std::vector<int> widths;
    for (int c = 0; c < kLogColumnCount - 1; ++c)
        widths.push_back(m_listLog->columnWidth(c));
    widths.push_back(m_lastColumnWidth);
    settings.SetColumnWidths(widths);
    settings.SetContinuous(m_chkContinuous->isChecked());
    if (!m_wavPath.empty())
        settings.SetLastFolder(CSettings::Folder::OpenFile, OpenFolder());
    if (!m_clipsFolder.empty())
        settings.SetLastFolder(CSettings::Folder::Clips, m_clipsFolder);
    if (m_summaryDlg != nullptr) {
        settings.SetSummarySize(m_summaryDlg->size());
        if (!m_summaryDlg->SaveFolder().empty())
            settings.SetLastFolder(CSettings::Folder::SummaryCsv, m_summaryDlg->SaveFolder());
    }
    if (!m_chosenChannelList.empty())
        settings.SetChannelListPath(m_chosenChannelList);
    if (m_archiveDlg != nullptr && !m_archiveDlg->ArchivePath().empty())
        settings.SetLastArchive(m_archiveDlg->ArchivePath());
    settings.Save();
}
