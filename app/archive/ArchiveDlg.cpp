/*
 * Runs the archive window. It opens or names an archive, reads the filter controls into an archive
 * filter and searches it into a paged model, while a background counter reports the count, tagged
 * by generation. The selection is kept as row ranges over the whole result rather than over the
 * view's loaded window, and a separate scroll bar moves that window. Rows can be played as cut
 * clips, opened in the recording window, copied, exported or summarized. Indexing a folder runs as
 * a background job with a progress dialog, and an application-wide event filter routes this
 * window's shortcuts.
 */
#include "app/archive/ArchiveDlg.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>

#include "app/archive/ArchiveCounter.h"
#include "app/archive/ArchiveIndexJob.h"
#include "app/archive/ArchiveModel.h"
#include "app/archive/ArchiveSummarizer.h"
#include "app/common/ClipExportJob.h"
#include "app/common/IFileChooser.h"
#include "app/common/IMessageBox.h"
#include "app/common/ListMenu.h"
#include "app/common/PlayTexts.h"
#include "app/common/QtText.h"
#include "app/summary/SummaryDlg.h"
#include "audio/PlayerChannel.h"
#include "archive/Archive.h"
#include "archive/ArchiveClipCheck.h"
#include "audio/ClipExporter.h"
#include "audio/ClipLocation.h"
#include "decode/TextNumber.h"
#include "loglist/ChannelList.h"
#include "loglist/CopyText.h"
#include "loglist/LogFilter.h"
#include "loglist/NamesList.h"

// m_listPlayer binds to *m_player after the move, so it relies on m_player being initialized
// before it.
CArchiveDlg::CArchiveDlg(std::unique_ptr<CPlayerChannel> player, IMessageBox* messageBox, IFileChooser* fileChooser,
                         IFileSystem& files, OpenRecording openRecording, QWidget* parent)
    : QDialog(parent, Qt::Window), m_player(std::move(player)), m_listPlayer(*m_player),
      m_seams(this, messageBox, fileChooser), m_messageBox(m_seams.Box()), m_fileChooser(m_seams.Chooser()),
      m_files(files), m_openRecording(std::move(openRecording)), m_waitDlg(this)
{
    setWindowTitle(tr("Kolvane Archive"));
    setWindowIcon(parent != nullptr ? parent->windowIcon() : QIcon());
    // The model, counter and index job are parented to the dialog, so Qt deletes them with it.
    m_model = new CArchiveModel(this);
    m_counter = new CArchiveCounter(this);
    m_indexJob = new CArchiveIndexJob(m_files, this);
    // The controls must exist before ConnectEvents wires their signals.
    BuildControls();
    ConnectEvents();
    m_playTimer.setSingleShot(true);
    // Another window's clip started: this window's has stopped.
    m_player->SetTakenHandler([this] {
        m_listPlayer.Taken();
        m_btnPlay->setText(QStringLiteral("Play"));
        m_playTimer.stop();
    });
    m_filterCtrls.SetDefault();
    // The edits of the ticked ALL boxes start greyed, as in the main window.
    CArchiveFilter filter;
    // The filter and error are thrown away and no search runs, since no archive is open yet.
    std::string error;
    ReadFilter(filter, error);
    // With no archive path yet, this shows the prompt to choose one.
    ShowCount();
    // The filter is application-wide, so key presses in any child widget reach eventFilter before
    // the widget sees them.
    qApp->installEventFilter(this);
}

CArchiveDlg::~CArchiveDlg()
{
    // qApp may already be gone if the dialog is destroyed after the application object.
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
    // Clearing the handler stops the shared player from calling into a destroyed window.
    m_player->SetTakenHandler({});
    // The list's parts outlive this object's own part of the destruction: they must not call back into it.
    for (QObject* sender : std::initializer_list<QObject*>{m_listScroll, m_listView->verticalScrollBar(),
                                                           m_listView->selectionModel(), m_model})
        sender->disconnect(this);
    // Closed with the program: what its Summary window was is kept as when it is closed by hand.
    if (m_summaryDlg != nullptr && m_summaryDlg->isVisible())
        KeepSummarySettings();
    // The rows read the search's connection: they go first.
    m_model->Clear();
}

void CArchiveDlg::ConnectEvents()
{
    connect(m_btnArchive, &QPushButton::clicked, this, [this] { ChooseArchive(); });
    connect(m_btnAddFolder, &QPushButton::clicked, this, [this] { AddFolder(); });
    // Any change in the shared filter controls re-runs the search at once.
    m_filterCtrls.Connect(this, [this] { RefreshSearch(); });
    connect(m_editName, &QLineEdit::textChanged, this, [this] { RefreshSearch(); });
    connect(m_chkNameAll, &QCheckBox::clicked, this, [this] { RefreshSearch(); });
    connect(m_comboGroup, &QComboBox::activated, this, [this] { RefreshSearch(); });
    connect(m_btnUpdate, &QPushButton::clicked, this, [this] { RefreshSearch(); });
    for (QLineEdit* edit : {m_editFrom, m_editTo})
        connect(edit, &QLineEdit::textChanged, this, [this] { RefreshSearch(); });
    connect(m_btnPlay, &QPushButton::clicked, this, [this] { PlayRow(!m_playing, false); });
    // A double-click plays: taken in eventFilter with the list's other mouse events.
    connect(m_listScroll, &QScrollBar::valueChanged, this, [this](int value) {
        // m_syncing is set while the dialog moves the scroll bars itself, which keeps the two bars
        // from driving each other in a loop.
        if (!m_syncing)
            ScrollToRow(value);
    });
    connect(m_listView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The view scrolled within the window by itself (scrollTo): the list's top row follows.
        if (!m_syncing)
            ScrollToRow(m_model->Offset() + value);
    });
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { TakeViewSelection(false); });
    connect(m_listView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { TakeViewSelection(true); });
    connect(m_model, &CArchiveModel::TotalChanged, this, [this] { ShowWindow(); });
    connect(m_listView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowListMenu(m_listView->viewport()->mapToGlobal(pos)); });
    connect(m_btnOpenRecording, &QPushButton::clicked, this, [this] { OpenSelectedRecording(); });
    connect(m_btnExport, &QPushButton::clicked, this, [this] { ExportClips(); });
    connect(m_btnSummary, &QPushButton::clicked, this, [this] { ShowSummary(); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(&m_playTimer, &QTimer::timeout, this, [this] {
        // The player stops by itself at the end of the clip; only the button needs putting back.
        m_listPlayer.TimerEnded();
        m_btnPlay->setText(QStringLiteral("Play"));
    });
    connect(m_counter, &CArchiveCounter::Counted, this, &CArchiveDlg::OnCounted);
    connect(m_model, &CArchiveModel::CountKnown, this, [this] {
        // Until the counter has reported, the count line keeps saying counting. After that, the
        // model's own count from its snapshot replaces the number.
        if (m_count < 0)
            return;
        m_count = m_model->Count();
        ShowCount();
    });
    m_pollTimer.setInterval(kPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { PollArchive(); });
    connect(m_indexJob, &CArchiveIndexJob::Progress, this, [this](qulonglong done, qulonglong total) {
        if (!m_indexProgress->wasCanceled()) {
            // The max keeps a zero total from setting a 0..0 range, which the progress dialog
            // shows as busy.
            m_indexProgress->setMaximum(static_cast<int>(std::max<qulonglong>(total, 1)));
            m_indexProgress->setValue(static_cast<int>(done));
            m_indexProgress->setLabelText(
                tr("Indexing %1\nindexed %2/%3 recordings").arg(FromPath(m_addFolder)).arg(done).arg(total));
        }
    });
    connect(m_indexJob, &CArchiveIndexJob::Finished, this, &CArchiveDlg::OnIndexFinished);
    // The job is only asked to stop. The progress dialog is taken down in OnIndexFinished.
    connect(m_indexProgress, &QProgressDialog::canceled, this, [this] { m_indexJob->Cancel(); });
    connect(&m_waitDlg, &CWaitDlg::cancelRequested, this, [this] { m_cancelRequested = true; });
}

bool CArchiveDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse events on the list's viewport go to ListMouse first, whatever the event type.
    if (watched == m_listView->viewport() && ListMouse(*event))
        return true;
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys in other top-level windows, such as the Summary window or a message box, pass through
    // untouched.
    if (widget == nullptr || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Stripping the keypad flag lets keypad Enter match as a plain Enter.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_C &&
        (watched == m_listView || watched == m_listView->viewport())) {
        CopyRows();
        return true;
    }
    if (modifiers == Qt::NoModifier && key->key() == Qt::Key_F5) {
        // During an export, F5 is swallowed but does nothing.
        if (!m_exporting)
            RefreshRows();
        return true;
    }
    if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_E) {
        ExportClips();
        return true;
    }
    if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_I) {
        ShowSummary();
        return true;
    }
    if (modifiers == Qt::NoModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // Keys that arrive while an export pumps events never start playback.
        if (m_exporting)
            return true;
        // In a level edit Enter applies the typed bound, as Update does; everywhere else it steps through the list.
        if (widget == m_editLevelL || widget == m_editLevelH)
            RefreshSearch();
        else
            PlayRow(true, true);
        return true;
    }
    // Escape only asks a running export to stop. Outside an export it goes on to the dialog as
    // usual.
    if (key->key() == Qt::Key_Escape && m_exporting) {
        m_cancelRequested = true;
        return true;
    }
    // Other keys on the list go to ListKey.
    if (watched == m_listView && ListKey(*key))
        return true;
    return QDialog::eventFilter(watched, event);
}

std::string CArchiveDlg::StartFolder() const
{
    // The archive's own folder comes first; otherwise the process's current directory is used.
    if (!m_archivePath.empty())
        return ToPath(QFileInfo(FromPath(m_archivePath)).absolutePath());
    return ToPath(QDir::currentPath());
}

void CArchiveDlg::ChooseArchive()
{
    const std::optional<std::string> path = m_fileChooser.GetArchivePath(StartFolder());
    // An empty answer is treated the same as a cancel.
    if (path && !path->empty())
        SetArchive(*path);
}

bool CArchiveDlg::SetArchive(const std::string& path)
{
    // Switching is refused while indexing, since the run works on the current archive path.
    if (m_indexJob->Running()) {
        ShowMessage(
            ToBytes(tr("An index run is still going: wait for it, or cancel it, before choosing another archive.")));
        return false;
    }
    StopPlaying();
    m_counter->Cancel();
    ForgetSummary();
    // The rows read the archive's connection, so the model is cleared before m_archive is
    // released.
    m_model->Clear();
    m_selection.Clear();
    m_current = m_anchor = -1;
    m_top = 0;
    ShowWindow();
    m_archive.reset();
    m_watch.reset();
    m_shownFilter.reset();
    // -1 means not known yet, and ShowCount shows "counting..." for it.
    m_count = m_allCount = -1;
    const PathInfo info = m_files.Stat(path, true);
    // Nothing exists at path, so it is kept only as a name, with no archive object.
    if (info.kind == PathKind::None) {
        // A new archive: made by the first Add folder..., never by a search.
        m_archivePath = path;
        m_editArchive->setText(FromPath(path));
        ShowCount();
        return true;
    }
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(path, CArchive::Access::Search, error, m_files);
    // After a failed open the window has no archive path, so the count line asks again for one.
    if (!archive) {
        ShowMessage(error);
        m_archivePath.clear();
        m_editArchive->clear();
        ShowCount();
        return false;
    }
    m_archivePath = path;
    m_archive = std::move(archive);
    Watch();
    m_editArchive->setText(FromPath(path));
    // Runs the first search of the newly opened archive.
    RefreshSearch();
    return true;
}

bool CArchiveDlg::ReadFilter(CArchiveFilter& filter, std::string& error)
{
    // Every control is read before any check, so the name edit's enabled state follows its ALL box
    // even when false is returned.
    CLogFilter& list = filter.m_filter;
    m_filterCtrls.ReadModes(list.m_modeFlag);
    const bool levelAll = m_filterCtrls.ReadLevels(list.m_levelL, list.m_levelH);
    list.m_levelAll = levelAll;
    if (levelAll) {
        // Not in force: the search must not trip over bounds the user cannot see in effect.
        list.m_levelL = -180.0;
        list.m_levelH = 0.0;
    }
    m_filterCtrls.ReadTexts(list.m_freqFilter, list.m_infoFilter);
    m_editName->setEnabled(!m_chkNameAll->isChecked());
    if (!m_chkNameAll->isChecked())
        list.m_nameFilter = ToBytes(m_editName->text());
    list.m_group = ChosenGroup();
    filter.SetChannels(m_channels);
    filter.m_from = ToBytes(m_editFrom->text());
    filter.m_to = ToBytes(m_editTo->text());
    // For example, L -20 and H -40 fail here. When ALL is ticked the bounds were already reset, so
    // the check is skipped.
    if (!levelAll && list.m_levelL > list.m_levelH) {
        error = "level L > level H";
        return false;
    }
    // kolvane-cli's rule for --from and --to, under the window's names.
    error = filter.RangeError(ToBytes(tr("From")), ToBytes(tr("To")));
    // An empty error means the filter is usable.
    return error.empty();
}

void CArchiveDlg::RefreshSearch()
{
    CArchiveFilter filter;
    std::string error;
    if (!ReadFilter(filter, error)) {
        // A level order is a mistake to be told about; a time being typed is said in the count line until it is one.
        if (error == "level L > level H")
            ShowMessage(error);
        else
            m_editCount->setText(FromBytes(error));
        return;
    }
    // A named but not yet created archive has nothing to search, so only the count line changes.
    if (!m_archive) {
        ShowCount();
        return;
    }
    MarkSeen();
    Search(filter, false);
}

void CArchiveDlg::ShowCount()
{
    if (m_archivePath.empty()) {
        m_editCount->setText(tr("Choose an archive with Archive..., or name a new one."));
        return;
    }
    if (!m_archive) {
        m_editCount->setText(tr("New archive: Add folder... indexes the recordings of a folder into it."));
        return;
    }
    // With 40 rows loaded, the line reads "counting... (40 shown)" once the model is at its end,
    // and "counting... (40 or more shown)" before that.
    if (m_count < 0) {
        m_editCount->setText((m_model->AtEnd() ? tr("counting... (%1 shown)") : tr("counting... (%1 or more shown)"))
                                 .arg(m_model->Total()));
        return;
    }
    m_editCount->setText(FromBytes(CLogFilter::CountText(static_cast<std::size_t>(m_count),
                                                         static_cast<std::size_t>(std::max<int64_t>(m_allCount, 0)))));
}

void CArchiveDlg::OnCounted(int generation, qint64 found, qint64 all, const QString& error)
{
    // Only the request with the dialog's current generation is used; results of older searches are
    // ignored.
    if (generation != m_generation)
        return;
    // A negative found is the counter's failure sign, and its error text replaces the count line.
    if (found < 0) {
        m_editCount->setText(error);
        return;
    }
    // The list's own count comes from the snapshot its rows come from; the thread's may be of a later one.
    m_count = m_model->Counted() ? m_model->Count() : found;
    m_allCount = all;
    ShowCount();
    // Emitted only after a successful count.
    emit CountShown();
}

int64_t CArchiveDlg::FirstSelectedRow() const
{
    const int64_t first = m_selection.First();
    // A first selected row past the rows the model has loaded counts as no selection.
    return first < m_model->Total() ? first : -1;
}

std::vector<int> CArchiveDlg::SelectedRows() const
{
    std::vector<int> rows;
    const int64_t total = m_model->Total();
    for (const auto& [from, to] : m_selection.Ranges()) {
        // Ranges are half-open and cut at the loaded total. For example, range [5,10) with 8 rows
        // loaded gives rows 5, 6 and 7.
        for (int64_t row = from; row < std::min(to, total); ++row)
            rows.push_back(static_cast<int>(row));
    }
    return rows;
}

void CArchiveDlg::StopPlaying()
{
    // Stop returns false when nothing was playing, and then the button and timer are left as they
    // are.
    if (!m_listPlayer.Stop())
        return;
    m_btnPlay->setText(QStringLiteral("Play"));
    m_playTimer.stop();
}

void CArchiveDlg::PlayRow(bool play, bool advance)
{
    // The Play button passes !m_playing, so pressing it while playing only stops, and pressing it
    // while stopped plays.
    if (m_playing) {
        StopPlaying();
        m_listView->setFocus();
    }
    if (!play)
        return;
    const int64_t row = FirstSelectedRow();
    if (row < 0) {
        ShowMessage(NothingSelectedText());
        return;
    }
    // Copied now: a message box below runs an event loop, and a search may replace the rows meanwhile.
    const ArchiveRow entry = m_model->Row(row);
    std::string reason;
    if (entry.m_missing) {
        ShowMessage(ToBytes(tr("%1: the recording was not found by the last index run; its clips cannot be played")
                                .arg(FromBytes(entry.m_recording))));
    } else if (CheckClipSource(entry, m_files, reason) == ArchiveClipSource::Changed) {
        ShowMessage(
            ToBytes(tr("%1: %2; its clips cannot be played").arg(FromBytes(entry.m_recording), FromBytes(reason))));
    } else {
        // Whatever another window plays stops first, as a new clip there would stop this one.
        m_player->TakeOver();
        // Every play writes the same out.wav in the clip directory, replacing the clip played
        // before.
        const std::string clipPath = ClipDirectory(m_exeDir, m_files) + "out.wav";
        if (CClipExporter::CutItem(
                entry.m_recording, entry.m_item, clipPath, [this](const std::string& text) { ShowMessage(text); },
                m_files)) {
            // The rows have no mark and no continuous run.
            m_playTimer.start(m_listPlayer.Play(clipPath, -1, 0.0, ReadNumber(entry.m_item[LogAudioLength]), false));
            m_btnPlay->setText(QStringLiteral("Stop"));
            // A negative position means the player did not start, so the failure is reported even
            // though the clip was cut.
            if (m_player->Position() < 0.0)
                ShowMessage(PlaybackFailedText(PlayerRefusedReason(m_soundFailure)));
        } else {
            ShowMessage(PlaybackFailedText(ClipNotMadeReason()));
        }
    }
    // The next row of the whole result, read in order first when the search is not counted yet.
    if (advance && !m_model->AtEnd())
        m_model->FetchTo(row + 2);
    // The total is clamped because RowAfterEnter works in ints.
    const int total = static_cast<int>(std::min<int64_t>(m_model->Total(), std::numeric_limits<int>::max()));
    // A negative result leaves the selection as it is.
    const int nextRow = advance && row < total ? CListPlayer::RowAfterEnter(static_cast<int>(row), total) : -1;
    if (nextRow >= 0) {
        // Only the played row is swapped for the next one; any other selected rows stay selected.
        m_selection.Remove(row, row + 1);
        m_selection.Add(nextRow, nextRow + 1);
        m_current = m_anchor = nextRow;
        BringIntoView(nextRow);
    }
    m_listView->setFocus();
}

void CArchiveDlg::OpenSelectedRecording()
{
    const int64_t row = FirstSelectedRow();
    if (row < 0) {
        ShowMessage(NothingSelectedText());
        return;
    }
    const ArchiveRow entry = m_model->Row(row);
    if (entry.m_missing) {
        ShowMessage(
            ToBytes(tr("%1: the recording was not found by the last index run").arg(FromBytes(entry.m_recording))));
        return;
    }
    // With no callback set, a valid row does nothing.
    if (m_openRecording)
        m_openRecording(entry.m_recording, entry.m_row);
}

void CArchiveDlg::AddFolder()
{
    // A click during a run is ignored; the button is disabled anyway until the run finishes.
    if (m_indexJob->Running())
        return;
    // Without an archive path the user is asked for one first, and cancelling ends here.
    if (m_archivePath.empty()) {
        ChooseArchive();
        if (m_archivePath.empty())
            return;
    }
    // The last added folder is offered first, then the archive's own folder.
    const std::string start = m_addFolder.empty() ? StartFolder() : m_addFolder;
    const std::optional<std::string> folder =
        m_fileChooser.GetFolderPath(start, ToBytes(tr("Add folder to the archive")));
    if (!folder || folder->empty())
        return;
    m_addFolder = *folder;
    // When Start refuses, the controls are left enabled and no progress is shown.
    if (!m_indexJob->Start(m_archivePath, *folder))
        return;
    m_btnAddFolder->setEnabled(false);
    m_btnArchive->setEnabled(false);
    m_indexProgress->reset();
    // The 0..0 range shows a busy bar until the first Progress signal sets a real maximum.
    m_indexProgress->setRange(0, 0);
    m_indexProgress->setLabelText(tr("Indexing %1").arg(FromPath(*folder)));
    m_indexProgress->show();
}

void CArchiveDlg::OnIndexFinished(bool /*ok*/, const QString& summary)
{
    // The ok flag is not used: the controls come back and the run's summary is shown either way.
    m_indexProgress->hide();
    m_indexProgress->reset();
    m_btnAddFolder->setEnabled(true);
    m_btnArchive->setEnabled(true);
    // A new archive exists now: it can be searched.
    if (!m_archive)
        OpenMadeArchive(false);
    // The run's own changes are read here, once; the poll has nothing more to see of them.
    RefreshSearch();
    ShowMessage(ToBytes(summary));
    emit IndexFinished();
}

std::string CArchiveDlg::RowsText(const std::vector<int>& rows) const
{
    std::vector<std::string> titles;
    // The Name column is the window's alone: the rows copy as they always have.
    for (int c = 0; c < CArchiveModel::kCopiedColumns; ++c)
        titles.emplace_back(CArchiveModel::Title(c));
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size());
    for (const int row : rows) {
        const ArchiveRow entry = m_model->Row(row);
        std::vector<std::string>& line = cells.emplace_back();
        for (int c = 0; c < CArchiveModel::kCopiedColumns; ++c)
            line.push_back(c == 0 ? entry.m_recording : m_model->Text(entry, c));
    }
    return CopyText(titles, cells);
}

void CArchiveDlg::CopyRows()
{
    const int64_t count = m_selection.Count();
    if (count == 0)
        return;
    // The limit is checked against the range count before any rows are gathered, so a huge
    // selection is never expanded.
    if (count > m_maxCopyRows) {
        ShowMessage(ToBytes(tr("%1 rows are selected: Copy rows copies at most %2. Select fewer rows, or write the "
                               "search to a CSV file with kolvane-cli --format csv.")
                                .arg(count)
                                .arg(m_maxCopyRows)));
        return;
    }
    const std::vector<int> rows = SelectedRows();
    // A selection that lies wholly beyond the loaded rows copies nothing.
    if (rows.empty())
        return;
    QApplication::clipboard()->setText(FromBytes(RowsText(rows)));
}

void CArchiveDlg::ExportClips()
{
    // m_exporting also blocks a second export started from a shortcut while this one pumps events.
    if (m_exporting || !m_archive)
        return;
    // The rows by ranges, read a page at a time: a selection of every row is never gathered row by row.
    CRowRanges rows = m_selection;
    if (rows.Empty()) {
        // CountAll has to succeed so that Count covers the whole result and not just the loaded
        // window.
        if (!m_model->CountAll()) {
            ShowMessage(m_model->Error());
            return;
        }
        // Every row of the search, also those beyond the list's window.
        rows.Add(0, m_model->Count());
    } else if (!m_model->AtEnd()) {
        // The ranges' last entry gives the end to load to, so the selected rows exist in the
        // model.
        m_model->FetchTo(rows.Ranges().rbegin()->second);
    }
    // Rows beyond what the model holds are dropped. For example, with 500 rows and a selection of
    // [490,600), only [490,500) is left.
    rows.Remove(m_model->Total(), std::numeric_limits<int64_t>::max());
    if (rows.Empty()) {
        ShowMessage("no data");
        return;
    }
    const int64_t rowCount = rows.Count();
    // Taken now: the folder dialog and the export handle window events, and a search may replace the rows.
    std::vector<CClipExporter::Entry> entries;
    std::vector<std::string> missing;
    CArchiveClipCheck check(m_files);
    std::vector<std::string> changed; // "PATH: reason", once each
    std::size_t changedRows = 0;
    for (const auto& [from, to] : rows.Ranges())
        for (int64_t row = from; row < to; ++row) {
            const ArchiveRow entry = m_model->Row(row);
            std::string reason;
            bool first = false;
            if (entry.m_missing) {
                missing.push_back(entry.m_recording);
            } else if (check.Check(entry, reason, first) == ArchiveClipSource::Changed) {
                ++changedRows;
                // first is true only for a recording's first changed row, so each recording is
                // listed once while every one of its rows is counted.
                if (first)
                    changed.push_back(ToBytes(tr("%1: %2").arg(FromBytes(entry.m_recording), FromBytes(reason))));
            } else {
                entries.push_back({entry.m_recording, static_cast<std::size_t>(entry.m_row), entry.m_item});
            }
        }
    if (!missing.empty()) {
        std::sort(missing.begin(), missing.end());
        missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
        // The missing list was deduplicated by recording, so missing rows are counted as what is
        // left. For example, 10 rows with 6 kept and 1 changed gives 3.
        ShowMessage(ToBytes(tr("%1 row(s) of recordings that were not found by the last index run are left out:")
                                .arg(rowCount - static_cast<int64_t>(entries.size() + changedRows))) +
                    NamesList(missing, CClipExportJob::kNamesShown, "  "));
        // It goes on when changed rows still need their own message, even if nothing is left to
        // export.
        if (entries.empty() && changed.empty())
            return;
    }
    if (!changed.empty()) {
        // Sorted so the list reads in path order.
        std::sort(changed.begin(), changed.end());
        ShowMessage(ToBytes(tr("%1 row(s) of recordings that can no longer be cut are left out:").arg(changedRows)) +
                    NamesList(changed, CClipExportJob::kNamesShown, "  "));
        if (entries.empty())
            return;
    }
    // Every recording of the archive keeps its place, not only those with rows here, and so does the archive.
    std::vector<CArchive::Recording> recordings;
    std::string error;
    if (!m_archive->Recordings(recordings, error)) {
        ShowMessage(error);
        return;
    }
    // Taken now: the folder dialog handles window events.
    const std::string archivePath = m_archive->Path();
    // The lambda captures locals by reference; it is only used inside job.Run, while they are
    // still alive.
    const auto protection = [&archivePath, &recordings](CClipExporter& exporter) {
        exporter.ProtectArchive(archivePath);
        for (const CArchive::Recording& recording : recordings)
            exporter.Protect(recording.m_path);
    };
    // While set, F5 and Enter do nothing and Escape sets m_cancelRequested for the job to see.
    m_exporting = true;
    m_cancelRequested = false;
    CClipExportJob job(*this, m_messageBox, m_fileChooser, m_files);
    const std::string folder = job.Run(entries, m_clipsFolder.empty() ? StartFolder() : m_clipsFolder, protection);
    // The folder is remembered only when the run returns one.
    if (!folder.empty())
        m_clipsFolder = folder;
    m_exporting = false;
    m_cancelRequested = false;
}

void CArchiveDlg::ShowListMenu(const QPoint& globalPos)
{
    const bool anySelected = !m_selection.Empty();
    // Play or Stop clicks the button, so the menu takes the same toggle path. It is enabled while
    // playing so that playback can be stopped.
    RunListMenu(this, globalPos,
                {
                    {m_playing ? QStringLiteral("Stop") : QStringLiteral("Play"),
                     m_playing || anySelected,
                     {},
                     [this] { m_btnPlay->click(); }},
                    {tr("Open recording"), anySelected, {}, [this] { OpenSelectedRecording(); }},
                    {tr("Copy rows"), anySelected, QKeySequence::Copy, [this] { CopyRows(); }},
                    {tr("Export clips..."), !m_exporting && m_model->Total() > 0, QKeySequence(Qt::CTRL | Qt::Key_E),
                     [this] { ExportClips(); }},
                    {tr("Summary..."), true, QKeySequence(Qt::CTRL | Qt::Key_I), [this] { ShowSummary(); }},
                });
}

void CArchiveDlg::ShowMessage(const std::string& text)
{
    m_messageBox.ShowMessage(text);
}

void CArchiveDlg::ShowWait(bool show)
{
    if (show) {
        // Shows the progress window over its owner; hiding it is the only way it goes, since it
        // ignores close requests.
        m_waitDlg.ShowOverOwner();
        return;
    }
    m_waitDlg.hide();
}

void CArchiveDlg::SetWaitPos(int percent)
{
    m_waitDlg.SetPos(percent);
}

void CArchiveDlg::EnableCtrls(bool enable)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_btnArchive, m_btnPlay, m_btnOpenRecording, m_btnExport,
                                                            m_btnSummary, m_btnClose})
        control->setEnabled(enable);
    // The add-folder and archive buttons also stay off during an index run. Setting the archive
    // button again here overrides the loop's value.
    m_btnAddFolder->setEnabled(enable && !m_indexJob->Running());
    m_btnArchive->setEnabled(enable && !m_indexJob->Running());
}

void CArchiveDlg::PumpMessages(int n)
{
    // n is only tested for being positive; one processEvents pass runs whatever its size.
    if (n > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
