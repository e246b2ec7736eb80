// The main window's exports: the selected rows as text on the clipboard, the shown rows as CSV, their clips.
#include "app/main/KolvaneDlg.h"

#include <numeric>

#include <QApplication>
#include <QClipboard>

#include "app/common/ClipExportJob.h"
#include "app/common/IMessageBox.h"
#include "app/common/QtText.h"
#include "loglist/CopyText.h"
#include "loglist/CsvWriter.h"

std::string CKolvaneDlg::RowsText(const std::vector<int>& rows) const
{
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size());
    for (const int row : rows) {
        const LogItem& item = Shown()[static_cast<std::size_t>(row)];
        std::vector<std::string>& line = cells.emplace_back();
        for (const int field : kColumnOrder)
            line.push_back(item[static_cast<std::size_t>(field)]);
    }
    return CopyText({std::begin(kColumnTitles), std::end(kColumnTitles)}, cells);
}

void CKolvaneDlg::CopyRows()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    QApplication::clipboard()->setText(FromBytes(RowsText(rows)));
}

void CKolvaneDlg::ExportClips()
{
    if (m_loading)
        return;
    std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        rows.resize(m_shownLogs.size());
        std::iota(rows.begin(), rows.end(), 0);
    }
    if (rows.empty()) {
        ShowMessage("no data");
        return;
    }
    // Taken now: the folder dialog and the export handle window events, and a filter pass may change the list.
    std::vector<CClipExporter::Entry> entries;
    entries.reserve(rows.size());
    for (const int row : rows)
        entries.push_back({m_wavPath, static_cast<std::size_t>(row) + 1, Shown()[static_cast<std::size_t>(row)]});
    m_loading = true;
    m_cancelRequested = false;
    CClipExportJob job(*this, *m_messageBox, *m_fileChooser, *m_files);
    const std::string folder = job.Run(entries, m_clipsFolder.empty() ? OpenFolder() : m_clipsFolder);
    if (!folder.empty())
        m_clipsFolder = folder;
    EndLongJob();
}

void CKolvaneDlg::WriteCsv()
{
    if (m_shownLogs.empty()) {
        ShowMessage("no data");
        return;
    }
    // A list cut short by a read error is not the recording's whole log: the user decides whether it is still worth
    // an export.
    if (m_listIncomplete &&
        !m_messageBox->AskYesNo(
            ToBytes(tr("%1: the list is incomplete (read error). Write it anyway?").arg(FromBytes(m_wavPath)))))
        return;
    if (ExportExists(m_csvPath, *m_files)) {
        if (!m_messageBox->AskYesNo(m_csvPath + ":Do you want to overwrite the file?"))
            return;
    }
    ShowMessage(CsvResultMessage(WriteCsvFile(m_csvPath, Shown(), *m_files), m_csvPath));
}
