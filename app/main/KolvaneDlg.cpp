#include "app/main/KolvaneDlg.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>

#include "app/common/ChannelBook.h"
#include "app/common/AboutDlg.h"
#include "app/archive/ArchiveDlg.h"
#include "app/common/DialogBuilder.h"
#include "app/common/IMessageBox.h"
#include "app/common/PlayTexts.h"
#include "app/main/LogModel.h"
#include "app/common/QtText.h"
#include "app/timeline/TimelineBinding.h"
#include "audio/PlayerChannel.h"
#include "app/timeline/TimelineWidget.h"
#include "audio/ClipCutter.h"
#include "decode/ClipStart.h"
#include "audio/ClipLocation.h"
#include "audio/ISoundPlayer.h"
#include "decode/Console.h"
#include "decode/TextNumber.h"
#include "qtsound/ISoundFailure.h"
#include "res/DialogTemplates.h"
#include "res/StringTable.h"

// Outside any namespace: the resource's initialiser is declared where this is written.
static void InitIconResources()
{
    Q_INIT_RESOURCE(kolvane);
}

namespace {

constexpr int kPlayTimerId = 1;
constexpr int kModeBoxCount = 9;

QIcon LoadAppIcon()
{
    InitIconResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/kolvane/icons/kolvane_%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

CKolvaneDlg::CKolvaneDlg(ISoundPlayer& player, IMessageBox* messageBox, IFileChooser* fileChooser, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_waitDlg(this), m_hIcon(LoadAppIcon()), m_playerChannel(std::make_unique<CPlayerChannel>(player)),
      m_player(*m_playerChannel), m_listPlayer(m_player), m_seams(this, messageBox, fileChooser),
      m_messageBox(&m_seams.Box()), m_fileChooser(&m_seams.Chooser()),
      m_soundFailure(dynamic_cast<const ISoundFailure*>(&player)),
      m_channelBook(std::make_unique<CChannelBook>(IFileSystem::Native(), this))
{
    // A clip started in another window has stopped this window's: the Play button and its timer follow.
    m_playerChannel->SetTakenHandler([this] {
        // A continuous run ends with it, as with Stop.
        if (!m_listPlayer.Taken())
            return;
        m_playTimer.stop();
        OnTimer(kPlayTimerId);
        ShowPlayingItem();
    });
    m_builder = std::make_unique<CDialogBuilder>(kMainDialogTemplate, this);
    m_builder->Build(m_hIcon, [](QWidget* window) { return new CTimelineWidget(window); });
    // Resizable and maximisable; the design's size is where it starts and the least it takes.
    setMinimumSize(m_builder->ClientSize());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(m_builder->ClientSize());
    DoDataExchange();
    ConnectEvents();
    OnInitDialog();
    ConnectTimeline();
    RestoreSettings();
    // Files dropped anywhere on the window open.
    setAcceptDrops(true);
    // Keys reach the focused control first; the routing has to see them before any control does. So do drags.
    qApp->installEventFilter(this);
}

CKolvaneDlg::~CKolvaneDlg()
{
    m_player.SetFinishedHandler({});
    m_player.SetNextStartedHandler({});
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
    // The archive window plays through this window's player and loads into this window: it goes first.
    delete m_archiveDlg;
    m_archiveDlg = nullptr;
    m_playerChannel->SetTakenHandler({});
    // The lists go before the list view and its model, which are children of the window: the view must not lay out
    // rows from them on its way out.
    if (m_logModel != nullptr)
        m_logModel->Clear();
}

QWidget* CKolvaneDlg::GetDlgItem(int id) const
{
    return m_builder->Control(id);
}

void CKolvaneDlg::DoDataExchange()
{
    const CDialogBuilder& b = *m_builder;
    m_btnOpen = b.Get<QPushButton>(IDC_BTN_OPEN);
    m_listLog = b.Get<QTreeView>(IDC_LIST_LOG);
    m_logModel = new CLogModel(m_allLogs, m_shownLogs, this);
    m_editFile = b.Get<QLineEdit>(IDC_EDIT_FILE);
    m_editCount = b.Get<QLineEdit>(IDC_EDIT_COUNT);
    m_editFreq = b.Get<QLineEdit>(IDC_EDIT_FREQ);
    m_editInfo = b.Get<QLineEdit>(IDC_EDIT_INFO);
    m_editLevelL = b.Get<QLineEdit>(IDC_EDIT_LEVELL);
    m_editLevelH = b.Get<QLineEdit>(IDC_EDIT_LEVELH);
    m_chkLevelAll = b.Get<QCheckBox>(IDC_CHK_LEVELALL);
    m_chkFreqAll = b.Get<QCheckBox>(IDC_CHK_FREQALL);
    m_chkInfoAll = b.Get<QCheckBox>(IDC_CHK_INFOALL);
    constexpr int kModeIds[kModeBoxCount] = {IDC_CHK_ANALOG, IDC_CHK_P25,   IDC_CHK_DSTAR, IDC_CHK_EJ47, IDC_CHK_NXDN,
                                             IDC_CHK_DPMR,   IDC_CHK_YAESU, IDC_CHK_DMR,   IDC_CHK_TETRA};
    for (int k = 0; k < kModeBoxCount; ++k)
        m_chkMode[k] = b.Get<QCheckBox>(kModeIds[k]);
    m_btnPlay = b.Get<QPushButton>(IDC_BTN_PLAY);
    m_btnAllOn = b.Get<QPushButton>(IDC_BTN_ALLON);
    m_btnAllOff = b.Get<QPushButton>(IDC_BTN_ALLOFF);
    m_btnQuit = b.Get<QPushButton>(IDOK);
    m_timeline = b.Get<CTimelineWidget>(IDC_TIMELINE);
    m_chkContinuous = b.Get<QCheckBox>(IDC_CHK_CONTINUOUS);
    std::array<QCheckBox*, CFilterControls::kModeBoxCount> modes{};
    std::copy_n(m_chkMode.begin(), modes.size(), modes.begin());
    m_filterCtrls.Attach({.modes = modes,
                          .allOn = m_btnAllOn,
                          .allOff = m_btnAllOff,
                          .freq = m_editFreq,
                          .freqAll = m_chkFreqAll,
                          .info = m_editInfo,
                          .infoAll = m_chkInfoAll,
                          .levelL = m_editLevelL,
                          .levelH = m_editLevelH,
                          .levelAll = m_chkLevelAll});
}

// The event table: which control event runs which routine.
void CKolvaneDlg::ConnectEvents()
{
    connect(m_btnOpen, &QPushButton::clicked, this, [this] { OnOpenFile(); });
    // The TETRA box (the ninth) has no handler: its state counts from the next pass.
    m_filterCtrls.Connect(
        this, [this] { RefreshLogList(); }, 8);
    if (auto* update = qobject_cast<QPushButton*>(GetDlgItem(IDC_BTN_UPDATE)))
        connect(update, &QPushButton::clicked, this, [this] { RefreshLogList(); });
    connect(m_btnPlay, &QPushButton::clicked, this, [this] { PlayLog(!m_playing, false); });
    connect(m_listLog, &QTreeView::doubleClicked, this, [this] { PlayLog(true, false); });
    // The list's own menu (right-click or the Menu key): the commands that work on its rows.
    m_listLog->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_listLog, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowListMenu(m_listLog->viewport()->mapToGlobal(pos)); });
    connect(&m_playTimer, &QTimer::timeout, this, [this] { OnTimer(kPlayTimerId); });
    if (auto* csv = qobject_cast<QPushButton*>(GetDlgItem(IDC_BTN_WRITECSV)))
        connect(csv, &QPushButton::clicked, this, [this] { WriteCsv(); });
    connect(m_btnQuit, &QPushButton::clicked, this, &QDialog::accept);
    connect(&m_waitDlg, &CWaitDlg::cancelRequested, this, [this] { CancelLoad(); });
}

bool CKolvaneDlg::OnInitDialog()
{
    const char* aboutText = LoadResString(IDS_ABOUTBOX);
    m_sysMenu = new QMenu(this);
    if (*aboutText != '\0') {
        m_sysMenu->addSeparator();
        QAction* about = m_sysMenu->addAction(QCoreApplication::translate("StringTable", aboutText));
        connect(about, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX, 0); });
    }
    setWindowIcon(m_hIcon);

    // The console is decided once, at start: a "console.txt" in the working directory switches the trace on.
    if (std::FILE* marker = std::fopen("console.txt", "r")) {
        std::fclose(marker);
        // Line by line, also into a file or a pipe, where the C library would hold it back by the block: whoever
        // watches the trace sees each line, END included, when it is written rather than when the program ends.
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        Console::Process().SetFile(stdout);
    }

    const QSize client = m_builder->ClientSize();
    m_progressRect = QRect(0, client.height() - 5, client.width(), 5);
    m_progressMax = 100;
    m_progressPos = 0;

    m_levelL = -180.0;
    m_levelH = 0.0;
    m_editLevelH->setText(FromBytes(FormatLevel(m_levelH)));
    m_editLevelL->setText(FromBytes(FormatLevel(m_levelL)));

    InitLogColumns();
    SetFilterDefault();

    const QString dir = QCoreApplication::applicationDirPath();
    m_exeDir = dir.isEmpty() ? std::string() : ToPath(dir) + "/";

    m_btnPlay->setText(QStringLiteral("Play"));
    m_playTimer.setSingleShot(true);
    return true;
}

void CKolvaneDlg::OnSysCommand(int id, int /*param*/)
{
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(m_hIcon, this);
        about.exec();
    }
}

void CKolvaneDlg::ShowSystemMenu(const QPoint& globalPos)
{
    if (!m_sysMenu->isEmpty())
        m_sysMenu->popup(globalPos);
}

void CKolvaneDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the window's own background opens the menu; controls keep their clicks.
    QWidget* under = childAt(event->pos());
    if (under == nullptr || qobject_cast<QGroupBox*>(under) != nullptr) {
        ShowSystemMenu(event->globalPos());
        event->accept();
        return;
    }
    QDialog::contextMenuEvent(event);
}

bool CKolvaneDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (PreTranslateMessage(watched, event) || OnDragEvent(watched, event))
        return true;
    // The list's visible width changes with the window and with its vertical scroll bar.
    if (event->type() == QEvent::Resize && m_listLog != nullptr && watched == m_listLog->viewport())
        FitInformationColumn();
    return QDialog::eventFilter(watched, event);
}

void CKolvaneDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_builder->Relayout(size());
    // The strip stays the bottom five pixel rows, full width.
    m_progressRect = QRect(0, height() - 5, width(), 5);
    FitInformationColumn();
}

bool CKolvaneDlg::PreTranslateMessage(QObject* target, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget == nullptr || widget->window() != this)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::AltModifier) != 0) {
        ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
        return true;
    }
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Linux window managers keep Alt+Space for their own menu: F1 reaches the About box, as on most desktops.
    if (key->key() == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        OnSysCommand(IDM_ABOUTBOX, 0);
        return true;
    }
    // Ctrl+C copies the selected rows while the list has the keys; in an edit it copies the edit's text as always.
    if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_C &&
        (target == m_listLog || target == m_listLog->viewport())) {
        CopyRows();
        return true;
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_O) {
        OpenArchive();
        return true;
    }
    if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_I) {
        ShowSummary();
        return true;
    }
    if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_E) {
        ExportClips();
        return true;
    }
    // Ctrl+O and Ctrl+Q are the buttons themselves: nothing while a load has them switched off.
    if (modifiers == Qt::ControlModifier && (key->key() == Qt::Key_O || key->key() == Qt::Key_Q)) {
        (key->key() == Qt::Key_O ? m_btnOpen : m_btnQuit)->click();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Keys that arrive while a load pumps events never start playback.
        if (m_loading)
            return true;
        // In a level edit Enter applies the typed bound, as Update does; everywhere else it steps through the list.
        if (widget == m_editLevelL || widget == m_editLevelH)
            RefreshLogList();
        else
            PlayLog(true, true);
        return true;
    case Qt::Key_Escape:
        // Escape never closes the window; during a load it stops the load, as the progress window's Cancel does.
        CancelLoad();
        return true;
    default:
        return false;
    }
}

void CKolvaneDlg::PlayLog(bool play, bool advance)
{
    // Stop ends a run, and so does any other start: a clip started below begins a run of its own.
    if (m_listPlayer.Stop()) {
        m_btnPlay->setText(QStringLiteral("Play"));
        m_playTimer.stop();
        m_listLog->setFocus();
        ShowPlayingItem();
    }
    if (!play)
        return;

    // Beside the program, or in the user's cache folder when the program's folder is not writable (installed).
    const std::string clipPath = ClipDirectory(m_exeDir, *m_files) + "out.wav";
    const int row = FirstSelectedRow();
    if (row < 0 || !Shown().Holds(static_cast<std::size_t>(row))) {
        ShowMessage(NothingSelectedText());
        return;
    }
    StartClip(row, clipPath);

    const int rows = std::min(static_cast<int>(m_shownLogs.size()), m_logModel->rowCount());
    const int nextRow = advance ? CListPlayer::RowAfterEnter(row, rows) : -1;
    if (nextRow >= 0) {
        QItemSelectionModel* selection = m_listLog->selectionModel();
        const QModelIndex current = m_listLog->model()->index(row, 0);
        const QModelIndex next = m_listLog->model()->index(nextRow, 0);
        selection->select(current, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        selection->setCurrentIndex(next, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_listLog->scrollTo(next);
    }
    m_listLog->setFocus();
}

bool CKolvaneDlg::StartClip(int row, const std::string& clipPath)
{
    // Read now: a message box below runs an event loop, and nothing may be read from the list after it.
    const LogItem& shown = Shown()[static_cast<std::size_t>(row)];
    const double start = ClipStartSeconds(shown);
    const double length = ReadNumber(shown[LogAudioLength]);
    const int item = RowItem(row);

    if (!CutWav(
            m_wavPath, clipPath, start, length, [this](const std::string& text) { ShowMessage(text); }, *m_files)) {
        ShowMessage(PlaybackFailedText(ClipNotMadeReason()));
        return false;
    }
    // A clip the player refused never ends by itself: no mark and no run wait for it.
    m_playTimer.start(m_listPlayer.Play(clipPath, item, start, length, m_chkContinuous->isChecked()));
    m_btnPlay->setText(QStringLiteral("Stop"));
    ShowPlayingItem();
    if (m_player.Position() < 0.0) {
        // Said once the state is settled: the box's event loop may run the timer.
        ShowMessage(PlaybackFailedText(PlayerRefusedReason(m_soundFailure)));
        return false;
    }
    QueueNextClip();
    return true;
}

void CKolvaneDlg::QueueNextClip()
{
    const int rows = std::min(static_cast<int>(m_shownLogs.size()), m_logModel->rowCount());
    const int next = m_listPlayer.Upcoming(ItemRow(m_playingItem), rows, m_chkContinuous->isChecked() && !m_loading);
    if (next < 0 || !Shown().Holds(static_cast<std::size_t>(next)))
        return;
    const LogItem& shown = Shown()[static_cast<std::size_t>(next)];
    const double start = ClipStartSeconds(shown);
    const double length = ReadNumber(shown[LogAudioLength]);
    // The player has read the playing clip whole, so the scratch file is free for the next one. A cut that fails
    // here is said by StartClip when the run reaches the row.
    const std::string clipPath = ClipDirectory(m_exeDir, *m_files) + "out.wav";
    if (!CutWav(
            m_wavPath, clipPath, start, length, [](const std::string&) {}, *m_files))
        return;
    m_listPlayer.Queue(clipPath, RowItem(next), start, length);
}

void CKolvaneDlg::OnNextClipStarted()
{
    const int interval = m_listPlayer.NextStarted();
    if (interval < 0)
        return;
    SelectRow(ItemRow(m_playingItem));
    m_playTimer.start(interval);
    m_btnPlay->setText(QStringLiteral("Stop"));
    ShowPlayingItem();
    QueueNextClip();
}

void CKolvaneDlg::OnClipFinished()
{
    const int rows = std::min(static_cast<int>(m_shownLogs.size()), m_logModel->rowCount());
    const int next = m_listPlayer.Finished(ItemRow(m_playingItem), rows, m_chkContinuous->isChecked() && !m_loading);
    // The clip is over: the mark, the playhead and the button go together; the state is PlayLog's idle one until
    // the next clip starts, should it fail to.
    m_btnPlay->setText(QStringLiteral("Play"));
    m_playTimer.stop();
    ShowPlayingItem();
    if (next < 0)
        return;
    SelectRow(next);
    StartClip(next, ClipDirectory(m_exeDir, *m_files) + "out.wav");
}

void CKolvaneDlg::ConnectTimeline()
{
    m_player.SetFinishedHandler([this] { OnClipFinished(); });
    m_player.SetNextStartedHandler([this] { OnNextClipStarted(); });
    // Unticked during a run, the clip that plays is the last; ticked again before its end, the run goes on.
    connect(m_chkContinuous, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            QueueNextClip();
        else
            m_listPlayer.DropQueued();
    });
    m_timelineBinding = std::make_unique<CTimelineBinding>(
        *m_timeline, *m_listLog, m_listPlayer,
        CTimelineBinding::Source{m_allLogs, m_shownLogs, m_recordingSeconds, [this](int row) { return RowItem(row); },
                                 [this](int item) { return ItemRow(item); }});
    connect(m_timelineBinding.get(), &CTimelineBinding::RowClicked, this, [this](int row) { SelectRow(row); });
    connect(m_timelineBinding.get(), &CTimelineBinding::RowActivated, this, [this](int row) {
        SelectRow(row);
        PlayLog(true, false);
    });
    connect(m_timelineBinding.get(), &CTimelineBinding::PlayingLost, this, [this] { ShowPlayingItem(); });
}

void CKolvaneDlg::OnFilterPass()
{
    // The binding is made after the first pass, at start-up, and then shows the lists as that pass left them.
    if (m_timelineBinding)
        m_timelineBinding->ShowPass();
    // The clip that plays goes on to its end, marked where its row is now; what plays next is the user's to say.
    m_listPlayer.EndRun();
    m_logModel->SetMarkedRow(ItemRow(m_playingItem), m_listLog->style()->standardIcon(QStyle::SP_MediaPlay));
    if (m_timelineBinding)
        m_timelineBinding->MovePlayhead();
}

void CKolvaneDlg::ShowPlayingItem()
{
    m_logModel->SetMarkedRow(ItemRow(m_playingItem), m_listLog->style()->standardIcon(QStyle::SP_MediaPlay));
    m_timelineBinding->FollowPlayer();
}

void CKolvaneDlg::OnTimer(int id)
{
    if (id != kPlayTimerId)
        return;
    // The player's own word ends a clip it still plays, so that the button goes back with the mark; a clip it let
    // go (or refused) will bring no word, and then the button goes back now.
    if (m_player.Position() >= 0.0)
        return;
    m_listPlayer.TimerEnded();
    m_btnPlay->setText(QStringLiteral("Play"));
    // The mark goes with the button: the player's negative position lets the list player drop the item.
    m_listPlayer.TrackPlayhead();
    ShowPlayingItem();
}
