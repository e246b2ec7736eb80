#include "app/archive/ArchiveDlg.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/archive/ArchiveCounter.h"
#include "app/archive/ArchiveIndexJob.h"
#include "app/archive/ArchiveModel.h"
#include "app/common/ClipExportJob.h"
#include "app/common/IFileChooser.h"
#include "app/common/IMessageBox.h"
#include "app/main/KolvaneDlg.h"
#include "audio/PlayerChannel.h"
#include "archive/Archive.h"
#include "audio/ClipExporter.h"
#include "audio/ClipLocation.h"
#include "decode/TextNumber.h"
#include "loglist/LogFilter.h"

namespace {

constexpr int kModeBoxCount = 9;
constexpr const char* kModeCaptions[kModeBoxCount] = {"ANALOG", "P25",   "D-STAR", "EJ-47", "DCR/NXDN",
                                                      "dPMR",   "YAESU", "DMR",    "TETRA"};
// The Recording column, then the list's widths, in pixels for an average character of 6 pixels.
constexpr int kColumnWidths[CArchiveModel::kColumnCount] = {260, 120, 120, 80, 65, 70, 100, 80, 250};
constexpr int kDesignCharWidth = 6;
constexpr const char* kWidestTexts[CArchiveModel::kColumnCount] = {
    "", "0000/00/00 00:00:00", "0000/00/00 00:00:00", " 0000.000000", "-000", "T98/NXDN", "00:00:00:00", "000.000", "",
};
constexpr const char* kTimeHint = "YYYY/MM/DD hh:mm:ss or the start of one (2024/06)";

QString FromBytes(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToBytes(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

CArchiveDlg::CArchiveDlg(std::unique_ptr<CPlayerChannel> player, IMessageBox* messageBox, IFileChooser* fileChooser,
                         IFileSystem& files, OpenRecording openRecording, QWidget* parent)
    : QDialog(parent, Qt::Window), m_player(std::move(player)), m_listPlayer(*m_player),
      m_seams(this, messageBox, fileChooser), m_messageBox(m_seams.Box()), m_fileChooser(m_seams.Chooser()),
      m_files(files), m_openRecording(std::move(openRecording)), m_waitDlg(this)
{
    setWindowTitle(QStringLiteral("Kolvane Archive"));
    setWindowIcon(parent != nullptr ? parent->windowIcon() : QIcon());
    m_model = new CArchiveModel(this);
    m_counter = new CArchiveCounter(this);
    m_indexJob = new CArchiveIndexJob(m_files, this);
    BuildControls();
    ConnectEvents();
    m_playTimer.setSingleShot(true);
    // Another window's clip started: this window's has stopped.
    m_player->SetTakenHandler([this] {
        m_listPlayer.Taken();
        m_btnPlay->setText(QStringLiteral("Play"));
        m_playTimer.stop();
    });
    SetAllModes(true);
    m_chkFreqAll->setChecked(true);
    m_chkInfoAll->setChecked(true);
    m_chkLevelAll->setChecked(true);
    // The edits of the ticked ALL boxes start greyed, as in the main window.
    CArchiveFilter filter;
    std::string error;
    ReadFilter(filter, error);
    ShowCount();
    qApp->installEventFilter(this);
}

CArchiveDlg::~CArchiveDlg()
{
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
    m_player->SetTakenHandler({});
    // The rows read the search's connection: they go first.
    m_model->Clear();
}

void CArchiveDlg::BuildControls()
{
    auto* top = new QVBoxLayout(this);

    auto* archiveRow = new QHBoxLayout;
    archiveRow->addWidget(new QLabel(QStringLiteral("Archive:"), this));
    m_editArchive = new QLineEdit(this);
    m_editArchive->setReadOnly(true);
    m_editArchive->setPlaceholderText(QStringLiteral("no archive chosen"));
    archiveRow->addWidget(m_editArchive, 1);
    m_btnArchive = new QPushButton(QStringLiteral("Archive..."), this);
    m_btnArchive->setToolTip(QStringLiteral("Open an archive, or name a new one for Add folder..."));
    archiveRow->addWidget(m_btnArchive);
    m_btnAddFolder = new QPushButton(QStringLiteral("Add folder..."), this);
    m_btnAddFolder->setToolTip(QStringLiteral("Index every recording of a folder into the archive"));
    archiveRow->addWidget(m_btnAddFolder);
    top->addLayout(archiveRow);

    m_editCount = new QLineEdit(this);
    m_editCount->setReadOnly(true);
    m_editCount->setFrame(false);
    top->addWidget(m_editCount);

    m_listView = new QTreeView(this);
    m_listView->setRootIsDecorated(false);
    m_listView->setUniformRowHeights(true);
    m_listView->setItemsExpandable(false);
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView->setAllColumnsShowFocus(true);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A long path keeps both its start and the recording's name in view.
    m_listView->setTextElideMode(Qt::ElideMiddle);
    m_listView->setModel(m_model);
    m_listView->header()->setSectionsMovable(false);
    m_listView->header()->setStretchLastSection(true);
    // Never narrower than the column's title or its widest fixed-form text, whatever the font.
    const QFontMetrics metrics(m_listView->font());
    const int charWidth = std::max(1, metrics.averageCharWidth());
    for (int c = 0; c < CArchiveModel::kColumnCount; ++c) {
        const int scaled = (kColumnWidths[c] * charWidth + kDesignCharWidth / 2) / kDesignCharWidth;
        const int text = std::max(metrics.horizontalAdvance(QString::fromLatin1(kWidestTexts[c])),
                                  metrics.horizontalAdvance(QString::fromLatin1(CArchiveModel::Title(c))));
        m_listView->setColumnWidth(c, std::max(scaled, text + 16));
    }
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    top->addWidget(m_listView, 1);

    auto* filters = new QHBoxLayout;
    auto* modeBox = new QGroupBox(QStringLiteral("Mode"), this);
    auto* modeGrid = new QGridLayout(modeBox);
    for (int k = 0; k < kModeBoxCount; ++k) {
        m_chkMode[static_cast<std::size_t>(k)] = new QCheckBox(QString::fromLatin1(kModeCaptions[k]), modeBox);
        modeGrid->addWidget(m_chkMode[static_cast<std::size_t>(k)], k % 5, k / 5);
    }
    m_btnAllOn = new QPushButton(QStringLiteral("ALL ON"), modeBox);
    m_btnAllOff = new QPushButton(QStringLiteral("ALL OFF"), modeBox);
    modeGrid->addWidget(m_btnAllOn, 4, 1);
    modeGrid->addWidget(m_btnAllOff, 5, 1);
    filters->addWidget(modeBox);

    auto* texts = new QVBoxLayout;
    const auto textGroup = [this](const char* title, QLineEdit*& edit, QCheckBox*& all) {
        auto* group = new QGroupBox(QString::fromLatin1(title), this);
        auto* row = new QHBoxLayout(group);
        edit = new QLineEdit(group);
        all = new QCheckBox(QStringLiteral("ALL"), group);
        row->addWidget(edit, 1);
        row->addWidget(all);
        return group;
    };
    texts->addWidget(textGroup("Frequency", m_editFreq, m_chkFreqAll));
    texts->addWidget(textGroup("Infomation", m_editInfo, m_chkInfoAll));
    filters->addLayout(texts, 1);

    auto* levelBox = new QGroupBox(QStringLiteral("Level"), this);
    auto* levelGrid = new QGridLayout(levelBox);
    m_editLevelL = new QLineEdit(QString::fromStdString(CKolvaneDlg::FormatLevel(-180.0)), levelBox);
    m_editLevelH = new QLineEdit(QString::fromStdString(CKolvaneDlg::FormatLevel(0.0)), levelBox);
    m_chkLevelAll = new QCheckBox(QStringLiteral("ALL"), levelBox);
    m_btnUpdate = new QPushButton(QStringLiteral("Update"), levelBox);
    levelGrid->addWidget(new QLabel(QStringLiteral("L"), levelBox), 0, 0);
    levelGrid->addWidget(m_editLevelL, 0, 1);
    levelGrid->addWidget(new QLabel(QStringLiteral("H"), levelBox), 1, 0);
    levelGrid->addWidget(m_editLevelH, 1, 1);
    levelGrid->addWidget(m_chkLevelAll, 2, 1);
    levelGrid->addWidget(m_btnUpdate, 3, 1);
    filters->addWidget(levelBox);

    auto* timeBox = new QGroupBox(QStringLiteral("Time"), this);
    auto* timeGrid = new QGridLayout(timeBox);
    m_editFrom = new QLineEdit(timeBox);
    m_editTo = new QLineEdit(timeBox);
    for (QLineEdit* edit : {m_editFrom, m_editTo}) {
        edit->setPlaceholderText(QStringLiteral("YYYY/MM/DD hh:mm:ss"));
        edit->setToolTip(QString::fromLatin1(kTimeHint) + QStringLiteral(": a start stands for every time that "
                                                                         "begins with it"));
        edit->setMinimumWidth(QFontMetrics(edit->font()).horizontalAdvance(QStringLiteral("0000/00/00 00:00:00")) + 16);
    }
    timeGrid->addWidget(new QLabel(QStringLiteral("From"), timeBox), 0, 0);
    timeGrid->addWidget(m_editFrom, 0, 1);
    timeGrid->addWidget(new QLabel(QStringLiteral("To"), timeBox), 1, 0);
    timeGrid->addWidget(m_editTo, 1, 1);
    timeGrid->setRowStretch(2, 1);
    filters->addWidget(timeBox);

    auto* buttons = new QVBoxLayout;
    m_btnPlay = new QPushButton(QStringLiteral("Play"), this);
    m_btnOpenRecording = new QPushButton(QStringLiteral("Open recording"), this);
    m_btnOpenRecording->setToolTip(QStringLiteral("Load the selected row's recording into the main window"));
    m_btnExport = new QPushButton(QStringLiteral("Export clips..."), this);
    m_btnExport->setToolTip(QStringLiteral("The clips of the selected rows, or of every row when none is selected"));
    m_btnClose = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* button : {m_btnPlay, m_btnOpenRecording, m_btnExport, m_btnClose}) {
        // Enter plays the selected row; no button takes it.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    for (QPushButton* button : {m_btnArchive, m_btnAddFolder, m_btnAllOn, m_btnAllOff, m_btnUpdate})
        button->setAutoDefault(false);
    buttons->addStretch(1);
    filters->addLayout(buttons);
    top->addLayout(filters);

    m_indexProgress = new QProgressDialog(this);
    m_indexProgress->setWindowTitle(QStringLiteral("Add folder"));
    m_indexProgress->setModal(false);
    m_indexProgress->setAutoClose(false);
    m_indexProgress->setAutoReset(false);
    m_indexProgress->setMinimumDuration(0);
    m_indexProgress->reset();
    m_indexProgress->hide();

    resize(1100, 640);
}

void CArchiveDlg::ConnectEvents()
{
    connect(m_btnArchive, &QPushButton::clicked, this, [this] { ChooseArchive(); });
    connect(m_btnAddFolder, &QPushButton::clicked, this, [this] { AddFolder(); });
    for (QCheckBox* box : m_chkMode)
        connect(box, &QCheckBox::clicked, this, [this] { RefreshSearch(); });
    for (QCheckBox* box : {m_chkFreqAll, m_chkInfoAll, m_chkLevelAll})
        connect(box, &QCheckBox::clicked, this, [this] { RefreshSearch(); });
    connect(m_btnAllOn, &QPushButton::clicked, this, [this] {
        SetAllModes(true);
        RefreshSearch();
    });
    connect(m_btnAllOff, &QPushButton::clicked, this, [this] {
        SetAllModes(false);
        RefreshSearch();
    });
    connect(m_btnUpdate, &QPushButton::clicked, this, [this] { RefreshSearch(); });
    for (QLineEdit* edit : {m_editFreq, m_editInfo, m_editFrom, m_editTo})
        connect(edit, &QLineEdit::textChanged, this, [this] { RefreshSearch(); });
    connect(m_btnPlay, &QPushButton::clicked, this, [this] { PlayRow(!m_playing, false); });
    connect(m_listView, &QTreeView::doubleClicked, this, [this] { PlayRow(true, false); });
    connect(m_listView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowListMenu(m_listView->viewport()->mapToGlobal(pos)); });
    connect(m_btnOpenRecording, &QPushButton::clicked, this, [this] { OpenSelectedRecording(); });
    connect(m_btnExport, &QPushButton::clicked, this, [this] { ExportClips(); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(&m_playTimer, &QTimer::timeout, this, [this] {
        // The player stops by itself at the end of the clip; only the button needs putting back.
        m_listPlayer.TimerEnded();
        m_btnPlay->setText(QStringLiteral("Play"));
    });
    connect(m_counter, &CArchiveCounter::Counted, this, &CArchiveDlg::OnCounted);
    connect(m_indexJob, &CArchiveIndexJob::Progress, this, [this](qulonglong done, qulonglong total) {
        if (!m_indexProgress->wasCanceled()) {
            m_indexProgress->setMaximum(static_cast<int>(std::max<qulonglong>(total, 1)));
            m_indexProgress->setValue(static_cast<int>(done));
            m_indexProgress->setLabelText(QStringLiteral("Indexing %1\nindexed %2/%3 recordings")
                                              .arg(FromPath(m_addFolder))
                                              .arg(done)
                                              .arg(total));
        }
    });
    connect(m_indexJob, &CArchiveIndexJob::Finished, this, &CArchiveDlg::OnIndexFinished);
    connect(m_indexProgress, &QProgressDialog::canceled, this, [this] { m_indexJob->Cancel(); });
    connect(&m_waitDlg, &CWaitDlg::cancelRequested, this, [this] { m_cancelRequested = true; });
}

bool CArchiveDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_C &&
        (watched == m_listView || watched == m_listView->viewport())) {
        CopyRows();
        return true;
    }
    if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_E) {
        ExportClips();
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
    if (key->key() == Qt::Key_Escape && m_exporting) {
        m_cancelRequested = true;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CArchiveDlg::SetAllModes(bool checked)
{
    for (QCheckBox* box : m_chkMode)
        box->setChecked(checked);
}

std::string CArchiveDlg::StartFolder() const
{
    if (!m_archivePath.empty())
        return QFile::encodeName(QFileInfo(FromPath(m_archivePath)).absolutePath()).toStdString();
    return QFile::encodeName(QDir::currentPath()).toStdString();
}

void CArchiveDlg::ChooseArchive()
{
    const std::optional<std::string> path = m_fileChooser.GetArchivePath(StartFolder());
    if (path && !path->empty())
        SetArchive(*path);
}

bool CArchiveDlg::SetArchive(const std::string& path)
{
    if (m_indexJob->Running()) {
        ShowMessage("An index run is still going: wait for it, or cancel it, before choosing another archive.");
        return false;
    }
    StopPlaying();
    m_counter->Cancel();
    m_model->Clear();
    m_archive.reset();
    m_count = m_allCount = -1;
    const PathInfo info = m_files.Stat(path, true);
    if (info.kind == PathKind::None) {
        // A new archive: made by the first Add folder..., never by a search.
        m_archivePath = path;
        m_editArchive->setText(FromPath(path));
        ShowCount();
        return true;
    }
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(path, CArchive::Access::Search, error, m_files);
    if (!archive) {
        ShowMessage(error);
        m_archivePath.clear();
        m_editArchive->clear();
        ShowCount();
        return false;
    }
    m_archivePath = path;
    m_archive = std::move(archive);
    m_editArchive->setText(FromPath(path));
    RefreshSearch();
    return true;
}

bool CArchiveDlg::ReadFilter(CArchiveFilter& filter, std::string& error)
{
    CLogFilter& list = filter.m_filter;
    for (int k = 0; k < kModeBoxCount; ++k)
        list.m_modeFlag[k] = m_chkMode[static_cast<std::size_t>(k)]->isChecked() ? 1 : 0;
    const bool levelAll = m_chkLevelAll->isChecked();
    m_editLevelL->setEnabled(!levelAll);
    m_editLevelH->setEnabled(!levelAll);
    list.m_levelAll = levelAll;
    if (!levelAll) {
        list.m_levelL = ReadNumber(ToBytes(m_editLevelL->text()));
        list.m_levelH = ReadNumber(ToBytes(m_editLevelH->text()));
        m_editLevelL->setText(FromBytes(CKolvaneDlg::FormatLevel(list.m_levelL)));
        m_editLevelH->setText(FromBytes(CKolvaneDlg::FormatLevel(list.m_levelH)));
    } else {
        // Not in force: the search must not trip over bounds the user cannot see in effect.
        list.m_levelL = -180.0;
        list.m_levelH = 0.0;
    }
    const auto readText = [](QCheckBox* all, QLineEdit* edit, std::string& text) {
        edit->setEnabled(!all->isChecked());
        text = all->isChecked() ? std::string() : ToBytes(edit->text());
    };
    readText(m_chkInfoAll, m_editInfo, list.m_infoFilter);
    readText(m_chkFreqAll, m_editFreq, list.m_freqFilter);
    filter.m_from = ToBytes(m_editFrom->text());
    filter.m_to = ToBytes(m_editTo->text());
    if (!levelAll && list.m_levelL > list.m_levelH) {
        error = "level L > level H";
        return false;
    }
    error = filter.m_from.empty() ? std::string() : CArchiveFilter::TimeError("From", filter.m_from);
    if (error.empty() && !filter.m_to.empty())
        error = CArchiveFilter::TimeError("To", filter.m_to);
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
    if (!m_archive) {
        ShowCount();
        return;
    }
    StopPlaying();
    ++m_generation;
    m_count = -1;
    if (!m_model->Search(*m_archive, filter)) {
        m_counter->Cancel();
        m_editCount->setText(FromBytes(m_model->Error()));
        return;
    }
    m_counter->Request(m_archivePath, filter, m_generation);
    ShowCount();
}

void CArchiveDlg::ShowCount()
{
    if (m_archivePath.empty()) {
        m_editCount->setText(QStringLiteral("Choose an archive with Archive..., or name a new one."));
        return;
    }
    if (!m_archive) {
        m_editCount->setText(QStringLiteral("New archive: Add folder... indexes the recordings of a folder into it."));
        return;
    }
    if (m_count < 0) {
        m_editCount->setText(QStringLiteral("counting... (%1%2 shown)")
                                 .arg(m_model->rowCount())
                                 .arg(m_model->AtEnd() ? QString() : QStringLiteral(" or more")));
        return;
    }
    m_editCount->setText(FromBytes(CLogFilter::CountText(static_cast<std::size_t>(m_count),
                                                         static_cast<std::size_t>(std::max<int64_t>(m_allCount, 0)))));
}

void CArchiveDlg::OnCounted(int generation, qint64 found, qint64 all, const QString& error)
{
    if (generation != m_generation)
        return;
    if (found < 0) {
        m_editCount->setText(error);
        return;
    }
    m_count = found;
    m_allCount = all;
    ShowCount();
    emit CountShown();
}

int CArchiveDlg::FirstSelectedRow() const
{
    int first = -1;
    for (const QModelIndex& index : m_listView->selectionModel()->selectedRows()) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    return first < m_model->rowCount() ? first : -1;
}

std::vector<int> CArchiveDlg::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_listView->selectionModel()->selectedRows()) {
        if (index.row() >= 0 && index.row() < m_model->rowCount())
            rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CArchiveDlg::StopPlaying()
{
    if (!m_listPlayer.Stop())
        return;
    m_btnPlay->setText(QStringLiteral("Play"));
    m_playTimer.stop();
}

void CArchiveDlg::PlayRow(bool play, bool advance)
{
    if (m_playing) {
        StopPlaying();
        m_listView->setFocus();
    }
    if (!play)
        return;
    const int row = FirstSelectedRow();
    if (row < 0) {
        ShowMessage("選択されていません");
        return;
    }
    // Copied now: a message box below runs an event loop, and a search may replace the rows meanwhile.
    const ArchiveRow entry = m_model->Row(row);
    if (entry.m_missing) {
        ShowMessage(entry.m_recording +
                    ": the recording was not found by the last index run; its clips cannot be played");
    } else {
        // Whatever another window plays stops first, as a new clip there would stop this one.
        m_player->TakeOver();
        const std::string clipPath = ClipDirectory(m_exeDir, m_files) + "out.wav";
        if (CClipExporter::CutItem(
                entry.m_recording, entry.m_item, clipPath, [this](const std::string& text) { ShowMessage(text); },
                m_files)) {
            // The rows have no mark and no continuous run.
            m_playTimer.start(m_listPlayer.Play(clipPath, -1, 0.0, ReadNumber(entry.m_item[LogAudioLength]), false));
            m_btnPlay->setText(QStringLiteral("Stop"));
        } else {
            ShowMessage("再生に失敗しました。");
        }
    }
    const int nextRow = advance ? CListPlayer::RowAfterEnter(row, m_model->rowCount()) : -1;
    if (nextRow >= 0) {
        QItemSelectionModel* selection = m_listView->selectionModel();
        const QModelIndex current = m_model->index(row, 0);
        const QModelIndex next = m_model->index(nextRow, 0);
        selection->select(current, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        selection->setCurrentIndex(next, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_listView->scrollTo(next);
    }
    m_listView->setFocus();
}

void CArchiveDlg::OpenSelectedRecording()
{
    const int row = FirstSelectedRow();
    if (row < 0) {
        ShowMessage("選択されていません");
        return;
    }
    const ArchiveRow entry = m_model->Row(row);
    if (entry.m_missing) {
        ShowMessage(entry.m_recording + ": the recording was not found by the last index run");
        return;
    }
    if (m_openRecording)
        m_openRecording(entry.m_recording, entry.m_row);
}

void CArchiveDlg::AddFolder()
{
    if (m_indexJob->Running())
        return;
    if (m_archivePath.empty()) {
        ChooseArchive();
        if (m_archivePath.empty())
            return;
    }
    const std::string start = m_addFolder.empty() ? StartFolder() : m_addFolder;
    const std::optional<std::string> folder = m_fileChooser.GetFolderPath(start, "Add folder to the archive");
    if (!folder || folder->empty())
        return;
    m_addFolder = *folder;
    if (!m_indexJob->Start(m_archivePath, *folder))
        return;
    m_btnAddFolder->setEnabled(false);
    m_btnArchive->setEnabled(false);
    m_indexProgress->reset();
    m_indexProgress->setRange(0, 0);
    m_indexProgress->setLabelText(QStringLiteral("Indexing %1").arg(FromPath(*folder)));
    m_indexProgress->show();
}

void CArchiveDlg::OnIndexFinished(bool /*ok*/, const QString& summary)
{
    m_indexProgress->hide();
    m_indexProgress->reset();
    m_btnAddFolder->setEnabled(true);
    m_btnArchive->setEnabled(true);
    // A new archive exists now: it can be searched.
    if (!m_archive) {
        std::string error;
        m_archive = CArchive::Open(m_archivePath, CArchive::Access::Search, error, m_files);
        if (!m_archive && m_files.Stat(m_archivePath, true).kind != PathKind::None)
            ShowMessage(error);
    }
    RefreshSearch();
    ShowMessage(ToBytes(summary));
    emit IndexFinished();
}

std::string CArchiveDlg::RowsText(const std::vector<int>& rows) const
{
    std::string text;
    for (int c = 0; c < CArchiveModel::kColumnCount; ++c)
        text += std::string(c > 0 ? "\t" : "") + CArchiveModel::Title(c);
    text += '\n';
    for (const int row : rows) {
        const ArchiveRow& entry = m_model->Row(row);
        for (int c = 0; c < CArchiveModel::kColumnCount; ++c)
            text += (c > 0 ? "\t" : "") + (c == 0 ? entry.m_recording : CArchiveModel::Text(entry, c));
        text += '\n';
    }
    return text;
}

void CArchiveDlg::CopyRows()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    QApplication::clipboard()->setText(FromBytes(RowsText(rows)));
}

void CArchiveDlg::ExportClips()
{
    if (m_exporting || !m_archive)
        return;
    std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        if (!m_model->FetchAll()) {
            ShowMessage(m_model->Error());
            return;
        }
        for (int r = 0; r < m_model->rowCount(); ++r)
            rows.push_back(r);
    }
    if (rows.empty()) {
        ShowMessage("no data");
        return;
    }
    // Taken now: the folder dialog and the export handle window events, and a search may replace the rows.
    std::vector<CClipExporter::Entry> entries;
    std::vector<std::string> missing;
    for (const int row : rows) {
        const ArchiveRow& entry = m_model->Row(row);
        if (entry.m_missing)
            missing.push_back(entry.m_recording);
        else
            entries.push_back({entry.m_recording, static_cast<std::size_t>(entry.m_row), entry.m_item});
    }
    if (!missing.empty()) {
        std::sort(missing.begin(), missing.end());
        missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
        std::string text = std::to_string(rows.size() - entries.size()) +
                           " row(s) of recordings that were not found by the last index run are left out:";
        for (std::size_t i = 0; i < missing.size() && i < CClipExportJob::kNamesShown; ++i)
            text += "\n  " + missing[i];
        if (missing.size() > CClipExportJob::kNamesShown)
            text += "\n  ... and " + std::to_string(missing.size() - CClipExportJob::kNamesShown) + " more";
        ShowMessage(text);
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
    const auto protection = [&archivePath, &recordings](CClipExporter& exporter) {
        exporter.ProtectArchive(archivePath);
        for (const CArchive::Recording& recording : recordings)
            exporter.Protect(recording.m_path);
    };
    m_exporting = true;
    m_cancelRequested = false;
    CClipExportJob job(*this, m_messageBox, m_fileChooser, m_files);
    const std::string folder = job.Run(entries, m_clipsFolder.empty() ? StartFolder() : m_clipsFolder, protection);
    if (!folder.empty())
        m_clipsFolder = folder;
    m_exporting = false;
    m_cancelRequested = false;
}

void CArchiveDlg::ShowListMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    const bool anySelected = !SelectedRows().empty();
    QAction* play = menu.addAction(m_playing ? QStringLiteral("Stop") : QStringLiteral("Play"));
    play->setEnabled(m_playing || anySelected);
    QAction* open = menu.addAction(QStringLiteral("Open recording"));
    open->setEnabled(anySelected);
    QAction* copy = menu.addAction(QStringLiteral("Copy rows"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(anySelected);
    QAction* clips = menu.addAction(QStringLiteral("Export clips..."));
    clips->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    clips->setEnabled(!m_exporting && m_model->rowCount() > 0);
    QAction* chosen = menu.exec(globalPos);
    if (chosen == play)
        m_btnPlay->click();
    else if (chosen == open)
        OpenSelectedRecording();
    else if (chosen == copy)
        CopyRows();
    else if (chosen == clips)
        ExportClips();
}

void CArchiveDlg::ShowMessage(const std::string& text)
{
    m_messageBox.ShowMessage(text);
}

void CArchiveDlg::ShowWait(bool show)
{
    if (show) {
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
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_btnArchive, m_btnPlay, m_btnOpenRecording, m_btnExport, m_btnClose})
        control->setEnabled(enable);
    m_btnAddFolder->setEnabled(enable && !m_indexJob->Running());
    m_btnArchive->setEnabled(enable && !m_indexJob->Running());
}

void CArchiveDlg::PumpMessages(int n)
{
    if (n > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
