// The archive window's searches and how it keeps up with its archive: a search with its count, F5, and the poll that
// sees another program's changes (kolvane-cli --index run while the window is open).
#include "app/archive/ArchiveDlg.h"

#include <algorithm>
#include <map>
#include <utility>

#include <QHideEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>

#include "app/archive/ArchiveCounter.h"
#include "app/archive/ArchiveIndexJob.h"
#include "app/archive/ArchiveModel.h"
#include "app/common/QtText.h"
#include "app/summary/SummaryDlg.h"
#include "archive/Archive.h"

void CArchiveDlg::Search(const CArchiveFilter& filter, bool keepView)
{
    // A row is known by its recording and its row there: a refresh may have put others before it. It is looked for
    // near where it was, so that a refresh reads a few pages, not the whole result.
    std::map<std::pair<std::string, int64_t>, int64_t> selected; // key -> row before
    std::pair<std::string, int64_t> current;
    int64_t currentAt = -1;
    CRowRanges keptByRow;
    if (keepView) {
        if (m_selection.Count() <= static_cast<int64_t>(kKeepSelectedByKey)) {
            for (const auto& [from, to] : m_selection.Ranges()) {
                for (int64_t row = from; row < std::min(to, m_model->Total()); ++row) {
                    const ArchiveRow entry = m_model->Row(row);
                    selected.emplace(std::make_pair(entry.m_recording, entry.m_row), row);
                }
            }
        } else {
            // Too many to look for one by one: the same rows stay selected.
            keptByRow = m_selection;
        }
        if (m_current >= 0 && m_current < m_model->Total()) {
            const ArchiveRow entry = m_model->Row(m_current);
            current = {entry.m_recording, entry.m_row};
            currentAt = m_current;
        }
    } else {
        StopPlaying();
        m_top = 0;
    }
    const int64_t top = m_top;
    const int across = m_listView->horizontalScrollBar()->value();
    m_selection.Clear();
    m_current = m_anchor = -1;
    ++m_generation;
    m_count = -1;
    m_shownFilter = filter;
    RequestSummary(keepView);
    m_syncing = true;
    const bool searched = m_model->Search(*m_archive, filter);
    m_syncing = false;
    if (!searched) {
        m_counter->Cancel();
        m_editCount->setText(FromBytes(m_model->Error()));
        ShowWindow();
        return;
    }
    m_counter->Request(m_archivePath, filter, m_generation);
    if (!keepView) {
        ShowWindow();
        ShowCount();
        return;
    }
    // Until the search is counted, the rows down to the farthest row looked for are read in order.
    int64_t farthest = currentAt;
    for (const auto& [key, row] : selected)
        farthest = std::max(farthest, row);
    m_model->FetchTo(std::max(farthest + static_cast<int64_t>(CArchiveModel::kPage), top + VisibleRows() + 1));
    CRowRanges spans; // rows to look at
    const auto around = [&](int64_t row) {
        const int64_t span = static_cast<int64_t>(CArchiveModel::kPage);
        spans.Add(std::max<int64_t>(0, row - span), std::min(m_model->Total(), row + span + 1));
    };
    for (const auto& [key, row] : selected)
        around(row);
    if (currentAt >= 0)
        around(currentAt);
    m_selection = keptByRow;
    for (const auto& [from, to] : spans.Ranges()) {
        for (int64_t row = from; row < to; ++row) {
            const ArchiveRow entry = m_model->Row(row);
            const std::pair<std::string, int64_t> key(entry.m_recording, entry.m_row);
            if (selected.count(key) != 0)
                m_selection.Add(row, row + 1);
            if (key == current)
                m_current = m_anchor = row;
        }
    }
    m_top = top;
    ShowWindow();
    m_listView->horizontalScrollBar()->setValue(across);
    // The count line keeps the last count until the new one arrives; a search that had none says it counts.
    if (m_allCount < 0)
        ShowCount();
}

void CArchiveDlg::RefreshRows()
{
    if (!m_archive && !OpenMadeArchive(false)) {
        ShowCount();
        return;
    }
    if (!m_shownFilter) {
        RefreshSearch();
        return;
    }
    MarkSeen();
    Search(*m_shownFilter, true);
}

bool CArchiveDlg::PollArchive()
{
    if (m_archivePath.empty() || m_indexJob->Running() || m_exporting)
        return false;
    if (!m_archive) {
        if (!OpenMadeArchive(true))
            return false;
    } else {
        int64_t version = 0;
        std::string error;
        // A version that cannot be read (the archive busy past the timeout, or gone) is looked at again next time.
        if (!m_watch || !m_watch->DataVersion(version, error) || version == m_seenVersion)
            return false;
    }
    CArchiveFilter filter;
    if (m_shownFilter) {
        filter = *m_shownFilter;
    } else {
        std::string error;
        if (!ReadFilter(filter, error))
            return false;
    }
    MarkSeen();
    Search(filter, true);
    return true;
}

void CArchiveDlg::Watch()
{
    std::string error;
    m_watch = CArchive::Open(m_archivePath, CArchive::Access::Search, error, m_files);
    MarkSeen();
}

void CArchiveDlg::MarkSeen()
{
    std::string error;
    if (!m_watch || !m_watch->DataVersion(m_seenVersion, error))
        m_seenVersion = -1;
}

bool CArchiveDlg::OpenMadeArchive(bool quiet)
{
    if (m_archive)
        return true;
    if (m_archivePath.empty() || m_files.Stat(m_archivePath, true).kind == PathKind::None)
        return false;
    std::string error;
    m_archive = CArchive::Open(m_archivePath, CArchive::Access::Search, error, m_files);
    if (!m_archive) {
        if (!quiet)
            ShowMessage(error);
        return false;
    }
    Watch();
    return true;
}

void CArchiveDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shown again after a close: what changed meanwhile shows at once.
    PollArchive();
    m_pollTimer.start();
}

void CArchiveDlg::hideEvent(QHideEvent* event)
{
    m_pollTimer.stop();
    // Closed (not minimised): its Summary window goes with it, and with that the summary that may run.
    if (!event->spontaneous() && m_summaryDlg != nullptr)
        m_summaryDlg->close();
    QDialog::hideEvent(event);
}
