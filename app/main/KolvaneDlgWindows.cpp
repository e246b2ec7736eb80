// The windows the main window owns: the Summary window and the archive window.
#include "app/main/KolvaneDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeView>

#include "app/archive/ArchiveDlg.h"
#include "app/common/Settings.h"
#include "audio/PlayerChannel.h"
#include "app/main/LogModel.h"
#include "loglist/ActivitySummary.h"

void CKolvaneDlg::ShowSummary()
{
    if (m_summaryDlg == nullptr) {
        m_summaryDlg = new CSummaryDlg(m_seams.BoxForAnother(), m_seams.ChooserForAnother(), *m_files, this);
        m_summaryDlg->SetChannelBook(m_channelBook.get());
        // A summary row's channel becomes the list's Frequency filter, as if typed with ALL unticked: one pass, run
        // here, since neither control tells of a change when it already held its new state.
        connect(m_summaryDlg, &CSummaryDlg::FrequencyChosen, this, [this](const QString& frequency) {
            m_chkFreqAll->setChecked(false);
            {
                const QSignalBlocker quiet(m_editFreq);
                m_editFreq->setText(frequency);
            }
            RefreshLogList();
        });
        const CSettings settings(*m_files);
        if (const std::optional<QSize> size = settings.SummarySize())
            m_summaryDlg->SetKeptSize(*size);
        m_summaryDlg->SetSaveFolder(settings.LastFolder(CSettings::Folder::SummaryCsv));
    }
    m_summaryDlg->show();
    m_summaryDlg->raise();
    m_summaryDlg->activateWindow();
    RefreshSummary();
}

void CKolvaneDlg::RefreshSummary()
{
    if (m_summaryDlg == nullptr || !m_summaryDlg->isVisible())
        return;
    CActivitySummary summary;
    summary.Add(Shown());
    m_summaryDlg->SetRows(summary.Rows(), OpenFolder());
}

void CKolvaneDlg::OpenArchive()
{
    const bool first = m_archiveDlg == nullptr;
    if (first) {
        m_archiveDlg = new CArchiveDlg(
            m_playerChannel->Sibling(), m_seams.BoxForAnother(), m_seams.ChooserForAnother(), *m_files,
            [this](const std::string& path, int64_t row) {
                if (m_loading)
                    return;
                LoadLogFile(path, CLogLoader::Probe::MustExist);
                // The archive's row is the row of the recording's whole list, which a load shows unfiltered.
                if (m_wavPath != path || row < 1 || row > m_logModel->rowCount())
                    return;
                const QModelIndex index = m_listLog->model()->index(static_cast<int>(row - 1), 0);
                m_listLog->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                        QItemSelectionModel::Rows);
                m_listLog->scrollTo(index);
                activateWindow();
                raise();
            },
            this);
        m_archiveDlg->SetChannelBook(m_channelBook.get());
    }
    m_archiveDlg->m_exeDir = m_exeDir;
    m_archiveDlg->SetSoundFailure(m_soundFailure);
    m_archiveDlg->show();
    m_archiveDlg->raise();
    m_archiveDlg->activateWindow();
    if (!first)
        return;
    // The archive of the last run opens at once while it is still there; Archive... chooses another.
    const std::string last = CSettings(*m_files).LastArchive();
    if (last.empty() || !m_archiveDlg->SetArchive(last))
        m_archiveDlg->ChooseArchive();
}
