// The main window's loading: Open File, a dropped file, driving the load with its progress window and the progress
// strip along the bottom edge, and the window's side of the load (ILoadView).
#include "app/main/KolvaneDlg.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

#include "app/common/IFileChooser.h"
#include "app/common/IMessageBox.h"
#include "app/common/QtText.h"
#include "app/main/LogModel.h"
#include "app/timeline/TimelineBinding.h"
#include "app/timeline/TimelineWidget.h"
#include "decode/Console.h"
#include "decode/FrameReader.h"
#include "decode/RecordDecoder.h"
#include "load/LogLoader.h"

std::optional<std::string> CKolvaneDlg::DraggedFile(const QMimeData* mime)
{
    if (mime == nullptr || !mime->hasUrls())
        return std::nullopt;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return ToPath(url.toLocalFile());
    }
    return std::nullopt;
}

bool CKolvaneDlg::OnDragEvent(QObject* target, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget == nullptr || widget->window() != this)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<std::string> file = DraggedFile(drop->mimeData());
    // Text dragged into an edit stays the edit's business.
    if (!file)
        return false;
    // A file is never dropped into an edit as text; during a load it is refused, as Open File is.
    if (m_loading) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // Loaded once the drop has been answered: the file manager that sent it is not kept waiting for the load.
        // A dropped file exists; should it be gone by then, nothing is created in its place.
        QTimer::singleShot(0, this, [this, path = *file] { LoadLogFile(path, CLogLoader::Probe::MustExist); });
    }
    return true;
}

void CKolvaneDlg::EnableCtrls(bool enable)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_btnOpen, m_btnPlay, m_btnQuit})
        control->setEnabled(enable);
    m_filterCtrls.SetEnabled(enable);
    for (QWidget* control : std::initializer_list<QWidget*>{m_editName, m_comboGroup, m_btnChannels})
        control->setEnabled(enable);
    if (enable)
        GetFilterCtrls();
}

void CKolvaneDlg::SetProgress(int i, int n)
{
    m_progressMax = n;
    m_progressPos = i;
    RefreshProgress();
}

void CKolvaneDlg::RefreshProgress()
{
    // Without a total there is no percentage to show.
    if (m_progressMax == 0)
        return;
    const double pct = static_cast<double>(m_progressPos) / m_progressMax * 100.0;
    if (std::abs(pct - m_progressPct) > 1.0) {
        update(m_progressRect);
        m_progressPct = pct;
    }
}

void CKolvaneDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!m_listFilling || m_progressMax <= 0 || isMinimized())
        return;
    const int width = m_progressRect.width();
    const double ratio = std::clamp(static_cast<double>(m_progressPos) / m_progressMax, 0.0, 1.0);
    const int barWidth = std::min(static_cast<int>(ratio * width) + 1, width);
    QPainter painter(this);
    painter.fillRect(QRect(m_progressRect.left(), m_progressRect.top(), barWidth, m_progressRect.height()),
                     QColor(0, 0, 255));
}

void CKolvaneDlg::OnOpenFile()
{
    if (m_loading)
        return;
    const std::optional<std::string> path = m_fileChooser->GetOpenPath(OpenFolder());
    if (path)
        LoadLogFile(*path);
}

std::string CKolvaneDlg::OpenFolder() const
{
    if (m_wavPath.empty())
        return m_keptOpenFolder.empty() ? ToPath(QDir::currentPath()) : m_keptOpenFolder;
    const QFileInfo recording(FromPath(m_wavPath));
    return ToPath(recording.absolutePath());
}

void CKolvaneDlg::LoadLogFile(std::string path, CLogLoader::Probe probe)
{
    if (m_loading)
        return;
    m_loading = true;
    m_cancelRequested = false;
    // The window loads one recording at a time: its decoding overlaps the reading of the next blocks.
    CLogLoader loader(ProcessFrameReader(), ProcessRecordDecoder(), Console::Process(), probe, *m_files,
                      CLogLoader::ReadAheadFor(1));
    m_pumpSparingly = true;
    loader.LoadLogFile(
        path, *this, LoadTarget{m_wavPath, m_csvPath, m_allLogs, m_shownLogs, &m_listIncomplete, &m_recordingSeconds});
    m_pumpSparingly = false;
    EndLongJob();
}

void CKolvaneDlg::EndLongJob()
{
    m_loading = false;
    m_cancelRequested = false;
    if (m_closePending) {
        m_closePending = false;
        done(m_closeResult);
    }
}

void CKolvaneDlg::CancelLoad()
{
    if (m_loading)
        m_cancelRequested = true;
}

void CKolvaneDlg::done(int result)
{
    // The load runs inside a handler; the window may only go when that handler has returned. A close request stops
    // the load first: the user who closes the window does not want to wait for the rest of the recording.
    if (m_loading) {
        m_closePending = true;
        m_closeResult = result;
        CancelLoad();
        return;
    }
    SaveSettings();
    QDialog::done(result);
}

void CKolvaneDlg::ShowMessage(const std::string& text)
{
    m_messageBox->ShowMessage(text);
}

void CKolvaneDlg::ShowWait(bool show)
{
    if (show) {
        // The load switches the controls off right after this; switched off first, they are already off while the
        // progress window waits for the window system to let it paint, whatever event is handled meanwhile.
        EnableCtrls(false);
        m_waitDlg.ShowOverOwner();
        return;
    }
    const bool hadKeys = m_waitDlg.isActiveWindow();
    m_waitDlg.hide();
    // The keyboard goes back to the main window rather than to whatever the window manager picks.
    if (hadKeys && isVisible())
        activateWindow();
}

void CKolvaneDlg::SetWaitPos(int percent)
{
    m_waitDlg.SetPos(percent);
}

void CKolvaneDlg::SetFileText(const std::string& text)
{
    m_editFile->setText(FromPath(text));
}

void CKolvaneDlg::PumpMessages(int n)
{
    if (n <= 0)
        return;
    // The load asks after every 64 KiB block; on a fast disk that is tens of thousands of times a second, and
    // looking at the event queue each time would cost the load a sixth of its time. Its events wait a few
    // milliseconds at the most, well inside a frame. Other long jobs (the clip export) ask once per step and are
    // answered every time.
    const auto now = std::chrono::steady_clock::now();
    if (m_pumpSparingly && m_pumped && now - m_lastPump < kPumpGap)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_lastPump = std::chrono::steady_clock::now();
    m_pumped = true;
}

void CKolvaneDlg::ClearListView()
{
    m_logModel->Clear();
    InvalidateRuleCache();
    // The items the timeline and the mark refer to are gone; a clip that plays goes on to its end unmarked.
    m_timelineBinding->Clear();
    m_listPlayer.ForgetItem();
    ShowPlayingItem();
    // The lines always describe what the lists hold: from here on that is the recording being loaded, and of it,
    // so far, nothing.
    SetFileText(CLogLoader::DisplayText(m_wavPath));
    m_editCount->setText(FromBytes(CountText(m_shownLogs.size(), m_allLogs.size())));
}
