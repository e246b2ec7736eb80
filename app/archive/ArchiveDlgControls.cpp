// The archive window's controls: the archive line, the count line, the list, the filters, the time range and the
// buttons, laid out once when the window is made.
#include "app/archive/ArchiveDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/archive/ArchiveModel.h"
#include "app/common/ColumnWidths.h"

namespace {

constexpr int kModeBoxCount = CFilterControls::kModeBoxCount;
constexpr const char* kModeCaptions[kModeBoxCount] = {"ANALOG", "P25",   "D-STAR", "EJ-47", "DCR/NXDN",
                                                      "dPMR",   "YAESU", "DMR",    "TETRA"};

} // namespace

void CArchiveDlg::BuildControls()
{
    auto* top = new QVBoxLayout(this);

    auto* archiveRow = new QHBoxLayout;
    archiveRow->addWidget(new QLabel(tr("Archive:"), this));
    m_editArchive = new QLineEdit(this);
    m_editArchive->setReadOnly(true);
    m_editArchive->setPlaceholderText(tr("no archive chosen"));
    archiveRow->addWidget(m_editArchive, 1);
    m_btnArchive = new QPushButton(tr("Archive..."), this);
    m_btnArchive->setToolTip(tr("Open an archive, or name a new one for Add folder..."));
    archiveRow->addWidget(m_btnArchive);
    m_btnAddFolder = new QPushButton(tr("Add folder..."), this);
    m_btnAddFolder->setToolTip(tr("Index every recording of a folder into the archive"));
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
    // The Recording column, then the main list's columns.
    for (int c = 0; c < CArchiveModel::kColumnCount; ++c) {
        const int design = c == 0 ? ColumnWidths::kRecording : ColumnWidths::kLog[c - 1];
        const char* widest = c == 0 ? "" : ColumnWidths::kWidestLog[c - 1];
        m_listView->setColumnWidth(
            c, ColumnWidths::Fit(metrics, design, charWidth, widest, CArchiveModel::ShownTitle(c), 16));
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
    m_editLevelL = new QLineEdit(levelBox);
    m_editLevelH = new QLineEdit(levelBox);
    m_chkLevelAll = new QCheckBox(QStringLiteral("ALL"), levelBox);
    m_btnUpdate = new QPushButton(QStringLiteral("Update"), levelBox);
    levelGrid->addWidget(new QLabel(tr("L"), levelBox), 0, 0);
    levelGrid->addWidget(m_editLevelL, 0, 1);
    levelGrid->addWidget(new QLabel(tr("H"), levelBox), 1, 0);
    levelGrid->addWidget(m_editLevelH, 1, 1);
    levelGrid->addWidget(m_chkLevelAll, 2, 1);
    levelGrid->addWidget(m_btnUpdate, 3, 1);
    filters->addWidget(levelBox);

    auto* timeBox = new QGroupBox(tr("Time"), this);
    auto* timeGrid = new QGridLayout(timeBox);
    m_editFrom = new QLineEdit(timeBox);
    m_editTo = new QLineEdit(timeBox);
    for (QLineEdit* edit : {m_editFrom, m_editTo}) {
        edit->setPlaceholderText(QStringLiteral("YYYY/MM/DD hh:mm:ss"));
        edit->setToolTip(tr("YYYY/MM/DD hh:mm:ss or the start of one (2024/06): a start stands for every time "
                            "that begins with it"));
        edit->setMinimumWidth(QFontMetrics(edit->font()).horizontalAdvance(QStringLiteral("0000/00/00 00:00:00")) + 16);
    }
    timeGrid->addWidget(new QLabel(tr("From"), timeBox), 0, 0);
    timeGrid->addWidget(m_editFrom, 0, 1);
    timeGrid->addWidget(new QLabel(tr("To"), timeBox), 1, 0);
    timeGrid->addWidget(m_editTo, 1, 1);
    timeGrid->setRowStretch(2, 1);
    filters->addWidget(timeBox);

    auto* buttons = new QVBoxLayout;
    m_btnPlay = new QPushButton(QStringLiteral("Play"), this);
    m_btnOpenRecording = new QPushButton(tr("Open recording"), this);
    m_btnOpenRecording->setToolTip(tr("Load the selected row's recording into the main window"));
    m_btnExport = new QPushButton(tr("Export clips..."), this);
    m_btnExport->setToolTip(tr("The clips of the selected rows, or of every row when none is selected"));
    m_btnSummary = new QPushButton(tr("Summary..."), this);
    m_btnSummary->setToolTip(tr("What was active among every row of the search, one line per channel"));
    m_btnClose = new QPushButton(tr("Close"), this);
    for (QPushButton* button : {m_btnPlay, m_btnOpenRecording, m_btnExport, m_btnSummary, m_btnClose}) {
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
    m_indexProgress->setWindowTitle(tr("Add folder"));
    m_indexProgress->setModal(false);
    m_indexProgress->setAutoClose(false);
    m_indexProgress->setAutoReset(false);
    m_indexProgress->setMinimumDuration(0);
    m_indexProgress->reset();
    m_indexProgress->hide();

    m_filterCtrls.Attach({.modes = m_chkMode,
                          .allOn = m_btnAllOn,
                          .allOff = m_btnAllOff,
                          .freq = m_editFreq,
                          .freqAll = m_chkFreqAll,
                          .info = m_editInfo,
                          .infoAll = m_chkInfoAll,
                          .levelL = m_editLevelL,
                          .levelH = m_editLevelH,
                          .levelAll = m_chkLevelAll});
    m_filterCtrls.ShowLevels(-180.0, 0.0);

    resize(1100, 640);
}
