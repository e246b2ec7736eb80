// The archive window's controls: the archive line, the count line, the list, the filters, the time range and the
// buttons, laid out once when the window is made; and the list's behaviour: a window of rows under a scroll bar over
// the whole result, with the current row and the selection kept by position.
#include "app/archive/ArchiveDlg.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/archive/ArchiveModel.h"
#include "app/common/ColumnWidths.h"
#include "app/common/QtText.h"

namespace {

constexpr int kModeBoxCount = CFilterControls::kModeBoxCount;
// One caption per mode box, in box order: the k-th caption labels m_chkMode[k], which Attach below
// hands to the filter controls as their k-th mode box, so the order here must match theirs.
constexpr const char* kModeCaptions[kModeBoxCount] = {"ANALOG", "P25",   "D-STAR", "EJ-47", "DCR/NXDN",
                                                      "dPMR",   "YAESU", "DMR",    "TETRA"};

} // namespace

// Makes every control once, each parented to this dialog or to a group box of it, so Qt deletes
// them with the window. The view takes m_model as it is at this point, and ShowGroups near the end
// needs m_comboGroup made first.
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
    // With uniform heights, the first row's size hint stands for every row, which is what
    // VisibleRows and ShowWindow count with.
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
    // Kept at least 1, so a font that reports an average width of 0 still gives Fit a usable unit.
    const int charWidth = std::max(1, metrics.averageCharWidth());
    // The Recording column, then the main list's columns, then the Name.
    for (int c = 0; c < CArchiveModel::kColumnCount; ++c) {
        // Column 0 and the Name column belong to this window and have no widest sample text; every
        // other column c is the main list's column c-1, so column 3, for example, takes kLog[2]
        // and kWidestLog[2].
        const bool own = c == 0 || c == CArchiveModel::kNameColumn;
        const int design = c == 0 ? ColumnWidths::kRecording : own ? ColumnWidths::kName : ColumnWidths::kLog[c - 1];
        const char* widest = own ? "" : ColumnWidths::kWidestLog[c - 1];
        m_listView->setColumnWidth(
            c, ColumnWidths::Fit(metrics, design, charWidth, widest, CArchiveModel::ShownTitle(c), 16));
    }
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view holds a window of the rows; the scroll bar beside it spans the whole result. The view's scroll
    // position within the window is the window's business alone.
    m_listView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per-item scrolling makes the view's hidden scroll bar count rows, so ShowWindow can set it
    // to the top row's place inside the window.
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Off so that a drag near the edge does not scroll the hidden inner bar; ListMouse scrolls a
    // drag past the edge itself, across the whole result.
    m_listView->setAutoScroll(false);
    m_listScroll = new QScrollBar(Qt::Vertical, this);
    // Empty until the first ShowWindow sets the range from the result's total.
    m_listScroll->setRange(0, 0);
    auto* listRow = new QHBoxLayout;
    listRow->setSpacing(0);
    listRow->addWidget(m_listView, 1);
    // Beside the rows, not the column titles.
    auto* barColumn = new QVBoxLayout;
    const int frame = m_listView->frameWidth();
    // The top margin is the header's height plus the frame, so the bar starts level with the first
    // row, not with the column titles.
    barColumn->setContentsMargins(0, m_listView->header()->sizeHint().height() + frame, 0, frame);
    barColumn->addWidget(m_listScroll);
    listRow->addLayout(barColumn);
    top->addLayout(listRow, 1);

    auto* filters = new QHBoxLayout;
    auto* modeBox = new QGroupBox(QStringLiteral("Mode"), this);
    auto* modeGrid = new QGridLayout(modeBox);
    // Boxes fill five rows down, then the next column: k from 0 to 4 go in column 0, rows 0 to 4,
    // and k from 5 to 8 go in column 1, rows 0 to 3, which leaves rows 4 and 5 of column 1 for ALL
    // ON and ALL OFF.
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
    // Makes a titled box holding a text edit and its ALL check box, and hands both widgets back
    // through the reference parameters.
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
    // The channel's name from the list (text contains, as Frequency) and its group: any, none, or one of the list's.
    auto* nameBox = new QGroupBox(tr("Name"), this);
    auto* nameRow = new QHBoxLayout(nameBox);
    m_editName = new QLineEdit(nameBox);
    m_editName->setToolTip(tr("The channel's name in your channel list contains this text"));
    m_chkNameAll = new QCheckBox(QStringLiteral("ALL"), nameBox);
    m_chkNameAll->setChecked(true);
    m_comboGroup = new QComboBox(nameBox);
    m_comboGroup->setToolTip(tr("Only the channels of this group of your channel list"));
    m_comboGroup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    nameRow->addWidget(m_editName, 1);
    nameRow->addWidget(m_chkNameAll);
    nameRow->addWidget(new QLabel(tr("Group"), nameBox));
    nameRow->addWidget(m_comboGroup);
    texts->addWidget(nameBox);
    // Called once m_comboGroup exists, so the Group choice is filled before the window is first
    // shown.
    ShowGroups();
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
        // Wide enough for a full time in the edit's font, plus 16 pixels for the frame and
        // margins.
        edit->setMinimumWidth(QFontMetrics(edit->font()).horizontalAdvance(QStringLiteral("0000/00/00 00:00:00")) + 16);
    }
    timeGrid->addWidget(new QLabel(tr("From"), timeBox), 0, 0);
    timeGrid->addWidget(m_editFrom, 0, 1);
    timeGrid->addWidget(new QLabel(tr("To"), timeBox), 1, 0);
    timeGrid->addWidget(m_editTo, 1, 1);
    // The empty third row takes the spare height, so From and To stay at the top of the box.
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
    // The same for the buttons in the other rows, since in a dialog any auto-default button would
    // take Enter once it has focus.
    for (QPushButton* button : {m_btnArchive, m_btnAddFolder, m_btnAllOn, m_btnAllOff, m_btnUpdate})
        button->setAutoDefault(false);
    buttons->addStretch(1);
    filters->addLayout(buttons);
    top->addLayout(filters);

    // Made once and hidden. With auto-close and auto-reset off, reaching the maximum neither hides
    // nor resets it, so the end of a run stays in the hands of the window's own code. A minimum
    // duration of 0 shows it at once when a run shows it, and reset then hide leave it idle until
    // then.
    m_indexProgress = new QProgressDialog(this);
    m_indexProgress->setWindowTitle(tr("Add folder"));
    m_indexProgress->setModal(false);
    m_indexProgress->setAutoClose(false);
    m_indexProgress->setAutoReset(false);
    m_indexProgress->setMinimumDuration(0);
    m_indexProgress->reset();
    m_indexProgress->hide();

    // Each control is named for its role. Name, Group and the time range are not in this set.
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
    // The level range shown at first, from -180 to 0.
    m_filterCtrls.ShowLevels(-180.0, 0.0);

    resize(1100, 640);
}

// Counts only whole rows: the viewport's height divided by a row's height, at least 1. Before a
// row's height is known (empty list, or just after a resize), the font's height plus 4 is taken
// instead. For example, a viewport 410 high with rows of 20 gives 20 rows, and one only 10 high
// still gives 1.
int CArchiveDlg::VisibleRows() const
{
    int height = m_rowHeight;
    if (height <= 0)
        height = QFontMetrics(m_listView->font()).height() + 4;
    return std::max(1, m_listView->viewport()->height() / std::max(1, height));
}

void CArchiveDlg::ScrollToRow(int64_t top)
{
    // Not clamped here; ShowWindow keeps the top row within the result.
    m_top = top;
    ShowWindow();
}

void CArchiveDlg::ShowWindow()
{
    // Guards against re-entry: the selection and scroll changes below send view signals back into
    // this class, and TakeViewSelection ignores them while this flag is set.
    if (m_syncing)
        return;
    m_syncing = true;
    // Measured from the first row once there is one; a resize sets the height to 0 again so it is
    // measured anew.
    if (m_rowHeight <= 0 && m_model->rowCount() > 0)
        m_rowHeight = m_listView->sizeHintForRow(0);
    const int visible = VisibleRows();
    // Before the count, the rows in view and the current one are read in order first.
    if (!m_model->AtEnd())
        m_model->FetchTo(std::max(m_top, m_current) + visible + 1);
    const int64_t total = m_model->Total();
    // For example, a total of 50 with 20 visible allows tops from 0 to 30, and a total of 5 allows
    // only 0.
    m_top = std::clamp<int64_t>(m_top, 0, std::max<int64_t>(0, total - visible));
    const int rowsBefore = m_model->rowCount();
    const int64_t offsetBefore = m_model->Offset();
    if (m_top < m_model->Offset() || m_top + visible > m_model->Offset() + m_model->rowCount()) {
        // The window moves with its middle at the rows in view, so that the next moves stay inside it.
        m_model->SetOffset(m_top - std::max(0, (m_model->WindowRows() - visible) / 2));
    }
    const int64_t offset = m_model->Offset();
    const int rows = m_model->rowCount();
    if (rows != rowsBefore || offset != offsetBefore)
        m_listView->doItemsLayout();

    QItemSelection shown;
    const int lastColumn = CArchiveModel::kColumnCount - 1;
    const CRowRanges::Map& ranges = m_selection.Ranges();
    // Ranges are keyed by their first row and end before their second. Stepping back from the
    // first start past the offset catches a range that starts before the window but reaches into
    // it. For example, with [5,15) and an offset of 10, the range is clipped to [10,15) and shows
    // as model rows 0 to 4.
    auto it = ranges.upper_bound(offset);
    if (it != ranges.begin())
        --it;
    for (; it != ranges.end() && it->first < offset + rows; ++it) {
        const int64_t from = std::max(it->first, offset);
        const int64_t to = std::min(it->second, offset + rows);
        if (from < to)
            shown.select(m_model->index(static_cast<int>(from - offset), 0),
                         m_model->index(static_cast<int>(to - offset - 1), lastColumn));
    }
    QItemSelectionModel* selection = m_listView->selectionModel();
    // Replaces the view's whole selection with this mirror, so rows outside the window never
    // linger in it.
    selection->select(shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const bool currentInside = m_current >= offset && m_current < offset + rows;
    // NoUpdate moves the current index without touching the selection just made. A current row
    // outside the window leaves the view with no current index.
    selection->setCurrentIndex(currentInside ? m_model->index(static_cast<int>(m_current - offset), 0) : QModelIndex(),
                               QItemSelectionModel::NoUpdate);
    QScrollBar* inside = m_listView->verticalScrollBar();
    inside->setValue(static_cast<int>(m_top - offset));
    // What the view shows is the truth: it may keep a row fewer at the end than counted here.
    m_top = offset + inside->value();
    // The outer bar spans the top rows that can be reached, capped at int's maximum because
    // QScrollBar takes int. For example, 1000 rows with 20 visible give a range of 0 to 980 and a
    // page step of 20.
    const int64_t last = std::min<int64_t>(std::max<int64_t>(0, total - visible), std::numeric_limits<int>::max());
    m_listScroll->setRange(0, static_cast<int>(last));
    m_listScroll->setPageStep(visible);
    m_listScroll->setSingleStep(1);
    m_listScroll->setValue(static_cast<int>(std::min<int64_t>(m_top, last)));
    m_syncing = false;
}

// Scrolls as little as it can. For example, with top 100 and 20 visible, position 125 makes 106
// the top row, and position 90 makes 90 the top.
void CArchiveDlg::BringIntoView(int64_t position)
{
    const int visible = VisibleRows();
    if (position < m_top)
        m_top = position;
    else if (position >= m_top + visible)
        m_top = position - visible + 1;
    ShowWindow();
}

void CArchiveDlg::GoToRow(int64_t position, Pick pick)
{
    if (position < 0)
        position = 0;
    if (!m_model->AtEnd())
        m_model->FetchTo(position + 1);
    const int64_t total = m_model->Total();
    if (total <= 0)
        return;
    // Before the count, Total is only the rows read so far, so a jump past them ends at the last
    // row read.
    position = std::min(position, total - 1);
    switch (pick) {
    case Pick::Only:
        m_selection.Clear();
        m_selection.Add(position, position + 1);
        m_anchor = position;
        break;
    case Pick::Extend: {
        // Without an anchor, Shift starts from the current row, or else from the row itself. The
        // selection becomes exactly anchor to row inclusive: for example, anchor 10 and row 4 give
        // [4,11).
        if (m_anchor < 0)
            m_anchor = m_current >= 0 ? m_current : position;
        m_selection.Clear();
        m_selection.Add(std::min(m_anchor, position), std::max(m_anchor, position) + 1);
        break;
    }
    case Pick::Toggle:
        // Flips one row and keeps the rest of the selection; the anchor moves to that row.
        m_selection.Toggle(position);
        m_anchor = position;
        break;
    case Pick::Move:
        break;
    }
    m_current = position;
    BringIntoView(position);
}

void CArchiveDlg::SelectAll()
{
    // Counts the whole result first. When that fails, the model's error is shown and the selection
    // stays as it was.
    if (!m_model->Counted() && !m_model->CountAll()) {
        ShowMessage(m_model->Error());
        return;
    }
    m_selection.Clear();
    m_selection.Add(0, m_model->Total());
    ShowWindow();
}

void CArchiveDlg::TakeViewSelection(bool current)
{
    if (m_syncing)
        return;
    const int64_t offset = m_model->Offset();
    if (current) {
        const QModelIndex index = m_listView->currentIndex();
        m_current = index.isValid() ? offset + index.row() : -1;
        m_anchor = m_current;
        return;
    }
    m_selection.Remove(offset, offset + m_model->rowCount());
    for (const QItemSelectionRange& range : m_listView->selectionModel()->selection())
        m_selection.Add(offset + range.top(), offset + range.bottom() + 1);
}

bool CArchiveDlg::ListKey(const QKeyEvent& key)
{
    // The keypad flag is dropped, so keypad arrows act like the plain ones.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    const bool control = (modifiers & Qt::ControlModifier) != 0;
    if (key.matches(QKeySequence::SelectAll)) {
        SelectAll();
        return true;
    }
    // A page is one row less than the rows visible, so one row of the last page stays in view: 20
    // visible rows give a step of 19.
    const int64_t page = std::max(1, VisibleRows() - 1);
    const int64_t from = m_current >= 0 ? m_current : m_top;
    // With no current row, moves start from the top row, and Up or Down picks that row itself
    // rather than stepping past it.
    const bool none = m_current < 0;
    int64_t to = 0;
    switch (key.key()) {
    case Qt::Key_Up:
        to = none ? from : from - 1;
        break;
    case Qt::Key_Down:
        to = none ? from : from + 1;
        break;
    case Qt::Key_PageUp:
        to = from - page;
        break;
    case Qt::Key_PageDown:
        to = from + page;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        // Before the count, the end of the rows read so far.
        to = std::max<int64_t>(0, m_model->Total() - 1);
        break;
    case Qt::Key_Space:
        // Ctrl+Space toggles the current row; any other Space goes on to the view.
        if (control && m_current >= 0) {
            GoToRow(m_current, Pick::Toggle);
            return true;
        }
        return false;
    default:
        // The view's search by typing would look through the window's rows alone, and select there.
        return !key.text().isEmpty() && key.text().front().isPrint() && !control;
    }
    const bool homeOrEnd = key.key() == Qt::Key_Home || key.key() == Qt::Key_End;
    // Shift extends and Ctrl moves only the current row, except with Home and End: Ctrl+Down
    // moves, while Ctrl+End selects the last row alone.
    GoToRow(to, shift ? Pick::Extend : (control && !homeOrEnd) ? Pick::Move : Pick::Only);
    return true;
}

bool CArchiveDlg::ListMouse(QEvent& event)
{
    switch (event.type()) {
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(event);
        const int delta = wheel.angleDelta().y();
        if (delta == 0)
            return false;
        // One wheel notch is 120 units and scrolls the system's line count, at least 1 so small
        // touchpad deltas still move. For example, 3 lines and a delta of 240 scroll 6 rows;
        // ShowWindow clamps the top.
        const int lines = std::max(1, QApplication::wheelScrollLines() * std::abs(delta) / 120);
        ScrollToRow(m_top + (delta > 0 ? -lines : lines));
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        // A move uses the buttons held down, while a press or double-click uses the button that
        // caused it.
        const bool left = event.type() == QEvent::MouseMove ? (mouse.buttons() & Qt::LeftButton) != 0
                                                            : mouse.button() == Qt::LeftButton;
        const bool right = event.type() == QEvent::MouseButtonPress && mouse.button() == Qt::RightButton;
        if (!left && !right)
            return false;
        const QPoint at = mouse.position().toPoint();
        if (event.type() == QEvent::MouseMove && m_current >= 0 &&
            (at.y() < 0 || at.y() >= m_listView->viewport()->height())) {
            // Dragged above or below the list: the selection goes on a row at a move, the list scrolling with it.
            GoToRow(at.y() < 0 ? m_top - 1 : m_top + VisibleRows(), Pick::Extend);
            return true;
        }
        const QModelIndex index = m_listView->indexAt(at);
        if (!index.isValid())
            return event.type() != QEvent::MouseMove;
        const int64_t position = m_model->Offset() + index.row();
        // The view never receives this event, so it is given focus here, as its own press handling
        // would.
        m_listView->setFocus(Qt::MouseFocusReason);
        if (event.type() == QEvent::MouseMove) {
            if (position != m_current)
                GoToRow(position, Pick::Extend);
        } else if (right) {
            // The context menu works on the selection when the row is in it, else on the row.
            GoToRow(position, m_selection.Contains(position) ? Pick::Move : Pick::Only);
        } else if (event.type() == QEvent::MouseButtonDblClick) {
            // A double-click selects only that row and plays it.
            GoToRow(position, Pick::Only);
            PlayRow(true, false);
        } else {
            const Qt::KeyboardModifiers modifiers = mouse.modifiers();
            GoToRow(position, (modifiers & Qt::ShiftModifier)     ? Pick::Extend
                              : (modifiers & Qt::ControlModifier) ? Pick::Toggle
                                                                  : Pick::Only);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The press was taken here: the view has nothing to finish.
        return static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
    case QEvent::Resize:
        // The row height is measured again and the window refitted; false lets the view handle its
        // own resize too.
        m_rowHeight = 0;
        ShowWindow();
        return false;
    default:
        return false;
    }
}
