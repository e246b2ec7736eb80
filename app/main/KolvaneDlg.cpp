#include "app/main/KolvaneDlg.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <numeric>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QUrl>

#include "app/common/AboutDlg.h"
#include "app/archive/ArchiveDlg.h"
#include "app/common/ClipExportJob.h"
#include "app/common/DialogBuilder.h"
#include "app/common/IFileChooser.h"
#include "app/common/IMessageBox.h"
#include "load/LogLoader.h"
#include "app/main/LogModel.h"
#include "audio/PlayerChannel.h"
#include "app/timeline/TimelineBinding.h"
#include "app/timeline/TimelineWidget.h"
#include "audio/ClipCutter.h"
#include "audio/ClipLocation.h"
#include "audio/ISoundPlayer.h"
#include "decode/Console.h"
#include "decode/FrameReader.h"
#include "decode/RecordDecoder.h"
#include "decode/TextNumber.h"
#include "loglist/CsvWriter.h"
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

// Column widths in pixels as laid out for the template's font at 96 DPI, whose average character is 6 pixels wide.
constexpr int kColumnWidths[kLogFieldCount] = {120, 120, 80, 65, 70, 100, 80, 250};
constexpr int kDesignCharWidth = 6;
// The widest text each column's fixed form can take (the Information column has no fixed form).
constexpr const char* kWidestTexts[kLogFieldCount] = {
    "0000/00/00 00:00:00", "0000/00/00 00:00:00", " 0000.000000", "-000", "T98/NXDN", "00:00:00:00", "000.000", "",
};

QIcon LoadAppIcon()
{
    InitIconResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/kolvane/icons/kolvane_%1.png").arg(size), QSize(size, size));
    return icon;
}

QString FromBytes(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToBytes(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

CKolvaneDlg::CKolvaneDlg(ISoundPlayer& player, IMessageBox* messageBox, IFileChooser* fileChooser, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_waitDlg(this), m_hIcon(LoadAppIcon()), m_playerChannel(std::make_unique<CPlayerChannel>(player)),
      m_player(*m_playerChannel), m_listPlayer(m_player), m_seams(this, messageBox, fileChooser),
      m_messageBox(&m_seams.Box()), m_fileChooser(&m_seams.Chooser())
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
    m_builder->Build(m_hIcon);
    // Resizable and maximisable; the design's size is where it starts and the least it takes.
    setMinimumSize(m_builder->ClientSize());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(m_builder->ClientSize());
    DoDataExchange();
    ConnectEvents();
    OnInitDialog();
    ConnectTimeline();
    // Files dropped anywhere on the window open.
    setAcceptDrops(true);
    // Keys reach the focused control first; the routing has to see them before any control does. So do drags.
    qApp->installEventFilter(this);
}

CKolvaneDlg::~CKolvaneDlg()
{
    m_player.SetFinishedHandler({});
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
}

// The event table: which control event runs which routine.
void CKolvaneDlg::ConnectEvents()
{
    connect(m_btnOpen, &QPushButton::clicked, this, [this] { OnOpenFile(); });
    for (QCheckBox* box : {m_chkLevelAll, m_chkInfoAll, m_chkFreqAll})
        connect(box, &QCheckBox::clicked, this, [this] { RefreshLogList(); });
    // The TETRA box (index 8) has no handler: its state counts from the next pass.
    for (int k = 0; k < 8; ++k)
        connect(m_chkMode[k], &QCheckBox::clicked, this, [this] { RefreshLogList(); });
    connect(m_btnAllOn, &QPushButton::clicked, this, [this] {
        SetAllModes(true);
        RefreshLogList();
    });
    connect(m_btnAllOff, &QPushButton::clicked, this, [this] {
        SetAllModes(false);
        RefreshLogList();
    });
    if (auto* update = qobject_cast<QPushButton*>(GetDlgItem(IDC_BTN_UPDATE)))
        connect(update, &QPushButton::clicked, this, [this] { RefreshLogList(); });
    connect(m_btnPlay, &QPushButton::clicked, this, [this] { PlayLog(!m_playing, false); });
    connect(m_listLog, &QTreeView::doubleClicked, this, [this] { PlayLog(true, false); });
    // The list's own menu (right-click or the Menu key): the commands that work on its rows.
    m_listLog->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_listLog, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowListMenu(m_listLog->viewport()->mapToGlobal(pos)); });
    connect(m_editFreq, &QLineEdit::textChanged, this, [this] { RefreshLogList(); });
    connect(m_editInfo, &QLineEdit::textChanged, this, [this] { RefreshLogList(); });
    connect(&m_playTimer, &QTimer::timeout, this, [this] { OnTimer(kPlayTimerId); });
    if (auto* csv = qobject_cast<QPushButton*>(GetDlgItem(IDC_BTN_WRITECSV)))
        connect(csv, &QPushButton::clicked, this, [this] { WriteCsv(); });
    connect(m_btnQuit, &QPushButton::clicked, this, &QDialog::accept);
    connect(&m_waitDlg, &CWaitDlg::cancelRequested, this, [this] { CancelLoad(); });
}

bool CKolvaneDlg::OnInitDialog()
{
    const std::string aboutText = LoadResString(IDS_ABOUTBOX);
    m_sysMenu = new QMenu(this);
    if (!aboutText.empty()) {
        m_sysMenu->addSeparator();
        QAction* about = m_sysMenu->addAction(FromBytes(aboutText));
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
    m_exeDir = dir.isEmpty() ? std::string() : QFile::encodeName(dir).toStdString() + "/";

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

void CKolvaneDlg::FitInformationColumn()
{
    if (m_infoColumnWidth <= 0)
        return;
    int others = 0;
    for (int c = 0; c < kLogFieldCount - 1; ++c)
        others += m_listLog->columnWidth(c);
    const int room = m_listLog->viewport()->width() - others;
    m_listLog->setColumnWidth(kLogFieldCount - 1, std::max(m_infoColumnWidth, room));
}

std::optional<std::string> CKolvaneDlg::DraggedFile(const QMimeData* mime)
{
    if (mime == nullptr || !mime->hasUrls())
        return std::nullopt;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return QFile::encodeName(url.toLocalFile()).toStdString();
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

void CKolvaneDlg::EnableCtrls(bool enable)
{
    QWidget* const controls[] = {
        m_btnOpen,    m_btnPlay,    m_btnQuit,    m_chkMode[0], m_chkMode[1],  m_chkMode[2], m_chkMode[3],
        m_chkMode[4], m_chkMode[5], m_chkMode[6], m_chkMode[7], m_chkMode[8],  m_editLevelL, m_editLevelH,
        m_editFreq,   m_chkFreqAll, m_btnAllOn,   m_btnAllOff,  m_chkLevelAll, m_editInfo,   m_chkInfoAll,
    };
    for (QWidget* control : controls)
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
        return QFile::encodeName(QDir::currentPath()).toStdString();
    const QFileInfo recording(QFile::decodeName(QByteArray::fromStdString(m_wavPath)));
    return QFile::encodeName(recording.absolutePath()).toStdString();
}

void CKolvaneDlg::LoadLogFile(std::string path, CLogLoader::Probe probe)
{
    if (m_loading)
        return;
    m_loading = true;
    m_cancelRequested = false;
    CLogLoader loader(ProcessFrameReader(), ProcessRecordDecoder(), Console::Process(), probe, *m_files);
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
    m_editFile->setText(QFile::decodeName(QByteArray::fromStdString(text)));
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
    // The items the timeline and the mark refer to are gone; a clip that plays goes on to its end unmarked.
    m_timelineBinding->Clear();
    m_listPlayer.ForgetItem();
    ShowPlayingItem();
    // The lines always describe what the lists hold: from here on that is the recording being loaded, and of it,
    // so far, nothing.
    SetFileText(CLogLoader::DisplayText(m_wavPath));
    m_editCount->setText(FromBytes(CountText(m_shownLogs.size(), m_allLogs.size())));
}

int CKolvaneDlg::InitLogColumns()
{
    m_listLog->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listLog->setAllColumnsShowFocus(true);
    m_listLog->setModel(m_logModel);
    QStringList titles;
    for (const char* title : kColumnTitles)
        titles << QString::fromLatin1(title);
    QHeaderView* header = m_listLog->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    // The widths were chosen for the template's font; they grow with the font as the dialog units do. Fonts that
    // stand in for it may set digits wider, so a column is never narrower than its title or its widest fixed-form
    // text.
    const int charWidth = m_builder->BaseUnitX();
    const QStyle* style = m_listLog->style();
    const QFontMetrics metrics(m_listLog->font(), m_listLog);
    const int margin = std::max(style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_listLog) + 1,
                                style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header));
    const int margins = 2 * margin + 2;
    // The first column also shows the mark of the row that plays beside its text: as wide as the list's own drawing
    // of the two together needs.
    QStyleOptionViewItem marked;
    marked.initFrom(m_listLog);
    marked.font = m_listLog->font();
    marked.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    marked.text = QString::fromLatin1(kWidestTexts[0]);
    marked.icon = style->standardIcon(QStyle::SP_MediaPlay, nullptr, m_listLog);
    const int iconSide = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_listLog);
    marked.decorationSize = QSize(iconSide, iconSide);
    const int markedWidth = style->sizeFromContents(QStyle::CT_ItemViewItem, &marked, QSize(), m_listLog).width();
    for (int c = 0; c < kLogFieldCount; ++c) {
        const int scaled = (kColumnWidths[c] * charWidth + kDesignCharWidth / 2) / kDesignCharWidth;
        const int text = std::max(metrics.horizontalAdvance(QString::fromLatin1(kWidestTexts[c])),
                                  metrics.horizontalAdvance(titles[c]));
        m_listLog->setColumnWidth(c, std::max({scaled, text + margins, c == 0 ? markedWidth : 0}));
    }
    // The Information column, the last, reaches the list's right edge when the list is wider than the columns.
    m_infoColumnWidth = m_listLog->columnWidth(kLogFieldCount - 1);
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (column != kLogFieldCount - 1)
            FitInformationColumn();
    });
    FitInformationColumn();
    return m_logModel->columnCount() == kLogFieldCount ? 0 : 1;
}

void CKolvaneDlg::ShowLogList()
{
    // Only the row mapping changes: the view asks for the texts of the rows it paints, so a pass costs the same over
    // ten rows or a hundred thousand, and needs no progress of its own. The reset drops the selection.
    m_logModel->Reset();
}

void CKolvaneDlg::SetAllModes(bool checked)
{
    for (int k = 0; k < kModeBoxCount; ++k)
        m_chkMode[k]->setChecked(checked);
}

void CKolvaneDlg::SetFilterDefault()
{
    // At start-up and at the end of a load: the items may be others than the timeline has.
    if (m_timelineBinding)
        m_timelineBinding->MarkStale();
    m_chkFreqAll->setChecked(true);
    m_chkLevelAll->setChecked(true);
    m_chkInfoAll->setChecked(true);
    for (int k = 0; k < kModeBoxCount; ++k) {
        m_modeFlag[k] = 1;
        m_chkMode[k]->setChecked(true);
    }
    RefreshLogList();
}

void CKolvaneDlg::RefreshLogList()
{
    GetFilterCtrls();
    UpdateLogList();
}

void CKolvaneDlg::GetFilterCtrls()
{
    for (int k = 0; k < kModeBoxCount; ++k)
        m_modeFlag[k] = m_chkMode[k]->isChecked() ? 1 : 0;

    if (m_chkLevelAll->isChecked()) {
        m_editLevelL->setEnabled(false);
        m_editLevelH->setEnabled(false);
        m_levelAll = true;
    } else {
        m_editLevelL->setEnabled(true);
        m_editLevelH->setEnabled(true);
        m_levelL = ReadNumber(ToBytes(m_editLevelL->text()));
        m_editLevelL->setText(FromBytes(FormatLevel(m_levelL)));
        m_levelH = ReadNumber(ToBytes(m_editLevelH->text()));
        m_editLevelH->setText(FromBytes(FormatLevel(m_levelH)));
        if (m_levelL > m_levelH) {
            ShowMessage("level L > level H");
            m_editLevelL->setText(FromBytes(FormatLevel(m_levelL)));
            m_editLevelH->setText(FromBytes(FormatLevel(m_levelH)));
        }
        m_levelAll = false;
    }

    const auto readText = [](QCheckBox* all, QLineEdit* edit, std::string& filter) {
        edit->setEnabled(!all->isChecked());
        filter = all->isChecked() ? std::string() : ToBytes(edit->text());
    };
    readText(m_chkInfoAll, m_editInfo, m_infoFilter);
    readText(m_chkFreqAll, m_editFreq, m_freqFilter);
}

void CKolvaneDlg::UpdateLogList()
{
    m_listFilling = true;
    const bool applied = Apply(m_allLogs, m_shownLogs, Console::Process(), [this](int i, int n) { SetProgress(i, n); });
    m_listFilling = false;
    if (!applied) {
        ShowMessage("error:LevelL > LevelH");
        // The rows stay as they were, unless a load has emptied the lists meanwhile: rows that m_shownLogs no longer
        // holds must not stay on show, where playback would read them.
        if (m_logModel->rowCount() != static_cast<int>(m_shownLogs.size()))
            ClearListView();
        // The count too: unchanged unless a load has changed the lists since the last pass that went through.
        m_editCount->setText(FromBytes(CountText(m_shownLogs.size(), m_allLogs.size())));
        return;
    }
    m_editCount->setText(FromBytes(CountText(m_shownLogs.size(), m_allLogs.size())));
    ShowLogList();
    OnFilterPass();
    RefreshSummary();
}

std::vector<int> CKolvaneDlg::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_listLog->selectionModel()->selectedRows()) {
        if (index.row() >= 0 && Shown().Holds(static_cast<std::size_t>(index.row())))
            rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::string CKolvaneDlg::RowsText(const std::vector<int>& rows) const
{
    std::string text;
    for (int c = 0; c < kLogFieldCount; ++c)
        text += std::string(c > 0 ? "\t" : "") + kColumnTitles[c];
    text += '\n';
    for (const int row : rows) {
        const LogItem& item = Shown()[static_cast<std::size_t>(row)];
        for (int c = 0; c < kLogFieldCount; ++c)
            text += std::string(c > 0 ? "\t" : "") + item[static_cast<std::size_t>(kColumnOrder[c])];
        text += '\n';
    }
    return text;
}

void CKolvaneDlg::CopyRows()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    QApplication::clipboard()->setText(FromBytes(RowsText(rows)));
}

void CKolvaneDlg::ShowListMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    const bool anySelected = !SelectedRows().empty();
    QAction* play = menu.addAction(m_playing ? QStringLiteral("Stop") : QStringLiteral("Play"));
    play->setEnabled(m_btnPlay->isEnabled() && (m_playing || anySelected));
    QAction* copy = menu.addAction(QStringLiteral("Copy rows"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(anySelected);
    QAction* clips = menu.addAction(QStringLiteral("Export clips of selected rows..."));
    clips->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    clips->setEnabled(!m_loading && !m_shownLogs.empty());
    menu.addSeparator();
    QAction* summary = menu.addAction(QStringLiteral("Summary..."));
    summary->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    QAction* archive = menu.addAction(QStringLiteral("Open Archive..."));
    archive->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    QAction* chosen = menu.exec(globalPos);
    if (chosen == play)
        m_btnPlay->click();
    else if (chosen == copy)
        CopyRows();
    else if (chosen == clips)
        ExportClips();
    else if (chosen == summary)
        ShowSummary();
    else if (chosen == archive)
        OpenArchive();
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
    }
    m_archiveDlg->m_exeDir = m_exeDir;
    m_archiveDlg->show();
    m_archiveDlg->raise();
    m_archiveDlg->activateWindow();
    if (first)
        m_archiveDlg->ChooseArchive();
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

void CKolvaneDlg::ShowSummary()
{
    if (m_summaryDlg == nullptr) {
        m_summaryDlg = new CSummaryDlg(m_seams.BoxForAnother(), m_seams.ChooserForAnother(), *m_files, this);
        // A summary row's channel becomes the list's Frequency filter, as if typed with ALL unticked.
        connect(m_summaryDlg, &CSummaryDlg::FrequencyChosen, this, [this](const QString& frequency) {
            m_chkFreqAll->setChecked(false);
            m_editFreq->setText(frequency);
        });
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

void CKolvaneDlg::WriteCsv()
{
    if (m_shownLogs.empty()) {
        ShowMessage("no data");
        return;
    }
    // A list cut short by a read error is not the recording's whole log: the user decides whether it is still worth
    // an export.
    if (m_listIncomplete &&
        !m_messageBox->AskYesNo(m_wavPath + ": the list is incomplete (read error). Write it anyway?"))
        return;
    if (ExportExists(m_csvPath, *m_files)) {
        if (!m_messageBox->AskYesNo(m_csvPath + ":Do you want to overwrite the file?"))
            return;
    }
    ShowMessage(CsvResultMessage(WriteCsvFile(m_csvPath, Shown(), *m_files), m_csvPath));
}

int CKolvaneDlg::FirstSelectedRow() const
{
    int first = -1;
    for (const QModelIndex& index : m_listLog->selectionModel()->selectedRows()) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    return first;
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
        ShowMessage("選択されていません");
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
        ShowMessage("再生に失敗しました。");
        return false;
    }
    // A clip the player refused never ends by itself: no mark and no run wait for it.
    m_playTimer.start(m_listPlayer.Play(clipPath, item, start, length, m_chkContinuous->isChecked()));
    m_btnPlay->setText(QStringLiteral("Stop"));
    ShowPlayingItem();
    return true;
}

void CKolvaneDlg::OnClipFinished()
{
    const int rows = std::min(static_cast<int>(m_shownLogs.size()), m_logModel->rowCount());
    const int next = m_listPlayer.Finished(ItemRow(m_playingItem), rows, m_chkContinuous->isChecked() && !m_loading);
    ShowPlayingItem();
    if (next < 0)
        return;
    // The clip is over; the state is PlayLog's idle one until the next clip starts, should it fail to.
    m_btnPlay->setText(QStringLiteral("Play"));
    m_playTimer.stop();
    SelectRow(next);
    StartClip(next, ClipDirectory(m_exeDir, *m_files) + "out.wav");
}

int CKolvaneDlg::RowItem(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_shownLogs.size())
        return -1;
    return static_cast<int>(m_shownLogs[static_cast<std::size_t>(row)]);
}

int CKolvaneDlg::ItemRow(int item) const
{
    if (item < 0)
        return -1;
    // The pass keeps the items in their order.
    const auto wanted = static_cast<std::uint32_t>(item);
    const auto found = std::lower_bound(m_shownLogs.begin(), m_shownLogs.end(), wanted);
    if (found == m_shownLogs.end() || *found != wanted)
        return -1;
    return static_cast<int>(found - m_shownLogs.begin());
}

void CKolvaneDlg::SelectRow(int row)
{
    if (row < 0 || row >= m_logModel->rowCount())
        return;
    const QModelIndex index = m_logModel->index(row, 0);
    m_listLog->selectionModel()->setCurrentIndex(index,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_listLog->scrollTo(index);
}

void CKolvaneDlg::ConnectTimeline()
{
    m_player.SetFinishedHandler([this] { OnClipFinished(); });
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
    // The player stops by itself at the end of the clip; only the button needs putting back.
    m_listPlayer.TimerEnded();
    m_btnPlay->setText(QStringLiteral("Play"));
}

std::string CKolvaneDlg::FormatLevel(double value)
{
    char digits[400]; // room for the largest double in fixed notation
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
    std::string text(digits, result.ec == std::errc() ? result.ptr : digits);
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), ' ');
    return text;
}
