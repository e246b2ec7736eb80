// The archive window's Summary: the activity summary of the search shown, worked out from the archive's sums on a
// thread of its own and shown in a Summary window of this window's own (the main window's follows the main list).
#include "app/archive/ArchiveDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <utility>

#include "app/archive/ArchiveSummarizer.h"
#include "app/common/Settings.h"
#include "app/summary/SummaryDlg.h"
#include "loglist/ChannelList.h"

void CArchiveDlg::ShowSummary()
{
    if (m_summaryDlg == nullptr) {
        m_summarizer = new CArchiveSummarizer(this);
        connect(m_summarizer, &CArchiveSummarizer::Summarized, this, &CArchiveDlg::OnSummarized);
        m_summaryDlg = new CSummaryDlg(m_seams.BoxForAnother(), m_seams.ChooserForAnother(), m_files, this);
        m_summaryDlg->setWindowTitle(tr("Summary - archive"));
        // Its Name and Group columns and By group come with a channel list in use.
        m_summaryDlg->SetChannelBook(m_book);
        // A summary row's channel becomes the Frequency filter, as if typed with ALL unticked, and is searched at
        // once, even when the text was there already under a ticked ALL.
        connect(m_summaryDlg, &CSummaryDlg::FrequencyChosen, this, [this](const QString& frequency) {
            m_chkFreqAll->setChecked(false);
            {
                const QSignalBlocker quiet(m_editFreq);
                m_editFreq->setText(frequency);
            }
            RefreshSearch();
        });
        // Closed, it needs no more summaries: the one that runs stops.
        connect(m_summaryDlg, &QDialog::finished, this, [this] {
            m_summarizer->Cancel();
            KeepSummarySettings();
        });
        const CSettings settings(m_files);
        if (const std::optional<QSize> size = settings.SummarySize())
            m_summaryDlg->SetKeptSize(*size);
        m_summaryDlg->SetSaveFolder(settings.LastFolder(CSettings::Folder::SummaryCsv));
    }
    const bool shown = m_summaryDlg->isVisible();
    m_summaryDlg->show();
    m_summaryDlg->raise();
    m_summaryDlg->activateWindow();
    // Open already, it follows the search by itself.
    if (!shown)
        RequestSummary(false);
}

void CArchiveDlg::RequestSummary(bool keepRows)
{
    if (m_summaryDlg == nullptr || !m_summaryDlg->isVisible())
        return;
    if (!m_archive || !m_shownFilter) {
        // No archive to read yet (a new one), or no search made: nothing to summarise.
        ForgetSummary();
        return;
    }
    m_summaryDlg->SetBusy(keepRows);
    m_summarizer->Request(m_archivePath, *m_shownFilter, m_generation);
}

void CArchiveDlg::ForgetSummary()
{
    if (m_summaryDlg == nullptr)
        return;
    m_summarizer->Cancel();
    m_summaryDlg->SetRows({}, StartFolder());
}

void CArchiveDlg::OnSummarized(int generation, const std::vector<CActivitySummary::Row>& rows, const QString& error)
{
    // Another search since, or the window closed meanwhile: a newer summary is on its way, or none is wanted.
    if (generation != m_generation || m_summaryDlg == nullptr || !m_summaryDlg->isVisible())
        return;
    if (!error.isEmpty()) {
        m_summaryDlg->SetFailed(error);
    } else {
        // Named by the list of the search: a change of the list since makes a newer search, and a newer summary.
        SummaryRows named = rows;
        if (m_channels)
            CActivitySummary::ApplyNames(named, *m_channels);
        m_summaryDlg->SetRows(std::move(named), StartFolder());
    }
    emit SummaryShown();
}

void CArchiveDlg::KeepSummarySettings()
{
    if (m_summaryDlg == nullptr)
        return;
    CSettings settings(m_files);
    settings.SetSummarySize(m_summaryDlg->size());
    if (!m_summaryDlg->SaveFolder().empty())
        settings.SetLastFolder(CSettings::Folder::SummaryCsv, m_summaryDlg->SaveFolder());
    settings.Save();
}
