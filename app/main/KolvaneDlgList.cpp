// The main window's list and filters: the columns, the filter controls read into the filter, the filter pass, the
// selection and the list's context menu.
#include "app/main/KolvaneDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include "app/common/DialogBuilder.h"
#include "app/common/QtText.h"
#include "app/main/LogModel.h"
#include "decode/Console.h"
#include "decode/TextNumber.h"

namespace {

constexpr int kModeBoxCount = 9;

// Column widths in pixels as laid out for the template's font at 96 DPI, whose average character is 6 pixels wide.
constexpr int kColumnWidths[kLogFieldCount] = {120, 120, 80, 65, 70, 100, 80, 250};
constexpr int kDesignCharWidth = 6;
// The widest text each column's fixed form can take (the Information column has no fixed form).
constexpr const char* kWidestTexts[kLogFieldCount] = {
    "0000/00/00 00:00:00", "0000/00/00 00:00:00", " 0000.000000", "-000", "T98/NXDN", "00:00:00:00", "000.000", "",
};

} // namespace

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
    m_timelineStale = true;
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

int CKolvaneDlg::FirstSelectedRow() const
{
    int first = -1;
    for (const QModelIndex& index : m_listLog->selectionModel()->selectedRows()) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    return first;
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
