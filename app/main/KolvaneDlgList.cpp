// The main window's list and filters: the columns, the filter controls read into the filter, the filter pass, the
// selection and the list's context menu.
#include "app/main/KolvaneDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include "app/common/ChannelBook.h"
#include "app/common/ColumnWidths.h"
#include "app/common/DialogBuilder.h"
#include "app/common/ListMenu.h"
#include "app/common/ListSelection.h"
#include "app/common/QtText.h"
#include "app/main/LogModel.h"
#include "app/timeline/TimelineBinding.h"
#include "decode/Console.h"
#include "decode/TextNumber.h"

int CKolvaneDlg::InitLogColumns()
{
    m_listLog->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listLog->setAllColumnsShowFocus(true);
    m_listLog->setModel(m_logModel);
    QStringList titles;
    for (int c = 0; c < kLogColumnCount; ++c)
        titles << m_logModel->headerData(c, Qt::Horizontal).toString();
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
    marked.text = QString::fromLatin1(ColumnWidths::kWidestLog[0]);
    marked.icon = style->standardIcon(QStyle::SP_MediaPlay, nullptr, m_listLog);
    const int iconSide = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_listLog);
    marked.decorationSize = QSize(iconSide, iconSide);
    const int markedWidth = style->sizeFromContents(QStyle::CT_ItemViewItem, &marked, QSize(), m_listLog).width();
    for (int c = 0; c < kLogColumnCount; ++c) {
        const bool name = c == kNameColumn;
        const int fit = ColumnWidths::Fit(metrics, name ? ColumnWidths::kName : ColumnWidths::kLog[c], charWidth,
                                          name ? "" : ColumnWidths::kWidestLog[c], titles[c], margins);
        m_listLog->setColumnWidth(c, std::max(fit, c == 0 ? markedWidth : 0));
    }
    // The last column, the Name, reaches the list's right edge when the list is wider than the columns.
    m_lastColumnWidth = m_listLog->columnWidth(kLogColumnCount - 1);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column != kLogColumnCount - 1)
            FitLastColumn();
        else if (!m_fittingLast)
            m_lastColumnWidth = width;
    });
    FitLastColumn();
    return m_logModel->columnCount() == kLogColumnCount ? 0 : 1;
}

void CKolvaneDlg::FitLastColumn()
{
    if (m_lastColumnWidth <= 0)
        return;
    int others = 0;
    for (int c = 0; c < kLogColumnCount - 1; ++c)
        others += m_listLog->columnWidth(c);
    const int room = m_listLog->viewport()->width() - others;
    m_fittingLast = true;
    m_listLog->setColumnWidth(kLogColumnCount - 1, std::max(m_lastColumnWidth, room));
    m_fittingLast = false;
}

void CKolvaneDlg::ShowLogList()
{
    // Only the row mapping changes: the view asks for the texts of the rows it paints, so a pass costs the same over
    // ten rows or a hundred thousand, and needs no progress of its own. The reset drops the selection.
    m_logModel->Reset();
}

void CKolvaneDlg::SetFilterDefault()
{
    // At start-up and at the end of a load: the items may be others than the timeline has.
    if (m_timelineBinding)
        m_timelineBinding->MarkStale();
    m_filterCtrls.SetDefault();
    // The items may be others, or pruned: their rules are looked up anew. The name filters start empty.
    InvalidateRuleCache();
    {
        const QSignalBlocker quiet(m_editName);
        m_editName->clear();
    }
    {
        const QSignalBlocker quiet(m_comboGroup);
        m_comboGroup->setCurrentIndex(0);
    }
    for (int k = 0; k < CFilterControls::kModeBoxCount; ++k)
        m_modeFlag[k] = 1;
    RefreshLogList();
}

void CKolvaneDlg::RefreshLogList()
{
    GetFilterCtrls();
    UpdateLogList();
}

void CKolvaneDlg::GetFilterCtrls()
{
    m_filterCtrls.ReadModes(m_modeFlag);
    const bool levelAll = m_filterCtrls.ReadLevels(m_levelL, m_levelH);
    if (!levelAll && m_levelL > m_levelH) {
        ShowMessage("level L > level H");
        m_filterCtrls.ShowLevels(m_levelL, m_levelH);
    }
    m_levelAll = levelAll;
    m_filterCtrls.ReadTexts(m_freqFilter, m_infoFilter);
    UpdateRuleCache();
    m_nameFilter = ToBytes(m_editName->text());
    m_group = GroupChoice();
    m_channels = &ChannelBook().List();
    m_itemRules = &m_ruleCache;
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
    return ListSelection::Rows(*m_listLog, [this](int row) { return Shown().Holds(static_cast<std::size_t>(row)); });
}

int CKolvaneDlg::FirstSelectedRow() const
{
    return ListSelection::First(*m_listLog);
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
    const bool anySelected = !SelectedRows().empty();
    // The channel of the current row (the row clicked on), or else of the first selected one.
    const QModelIndex current = m_listLog->currentIndex();
    const int row = current.isValid() && m_listLog->selectionModel()->isRowSelected(current.row(), QModelIndex())
                        ? current.row()
                        : FirstSelectedRow();
    const int item = RowItem(row);
    RunListMenu(
        this, globalPos,
        {
            {m_playing ? QStringLiteral("Stop") : QStringLiteral("Play"),
             m_btnPlay->isEnabled() && (m_playing || anySelected),
             {},
             [this] { m_btnPlay->click(); }},
            {tr("Copy rows"), anySelected, QKeySequence::Copy, [this] { CopyRows(); }},
            {tr("Export clips of selected rows..."), !m_loading && !m_shownLogs.empty(),
             QKeySequence(Qt::CTRL | Qt::Key_E), [this] { ExportClips(); }},
            {tr("Name this channel..."), !m_loading && item >= 0, {}, [this, item] { NameChannel(item); }},
            {},
            {tr("Summary..."), true, QKeySequence(Qt::CTRL | Qt::Key_I), [this] { ShowSummary(); }},
            {tr("Open Archive..."), true, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), [this] { OpenArchive(); }},
            {},
            {tr("Channel list..."), !m_loading, {}, [this] { ChooseChannelList(); }},
            {tr("Reload channel list"),
             !m_loading && !ChannelBook().Path().empty(),
             {},
             [this] { ReloadChannelList(); }},
        });
}
