/*
 * A table model over the result of an archive search that reads rows page by page from
 * CArchivePages when asked and shows only a window of m_windowRows rows starting at m_offset.
 * Search resets the model, opens a reader for the filter and reads the first page, then either
 * takes the count at once or lets m_total grow page by page through FetchPage while CountStep
 * counts in zero-timer steps between events. m_generation rises on every Search and Clear, and
 * each posted step checks it so work for an older search stops. Read pages are kept in m_kept, at
 * most kMaxPages of them, the least recently used giving way; Grow raises m_total after a search
 * and emits TotalChanged.
 */
#include "app/archive/ArchiveModel.h"

#include <QBrush>
#include <QCoreApplication>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "app/common/QtText.h"

CArchiveModel::CArchiveModel(QObject* parent) : QAbstractTableModel(parent)
{
}

CArchiveModel::~CArchiveModel() = default;

bool CArchiveModel::Search(CArchive& archive, const CArchiveFilter& filter)
{
    beginResetModel();
    // Raising the generation makes any CountStep still posted for the last search do nothing.
    ++m_generation;
    m_kept.clear();
    m_total = 0;
    m_offset = 0;
    m_inOrderEnd = false;
    m_error.clear();
    // The snapshot of the last search ends before the new one begins on the same connection.
    m_pages.reset();
    m_pages = std::make_unique<CArchivePages>(archive, filter);
    if (!m_pages->Ok()) {
        m_error = m_pages->Error();
        m_pages.reset();
        endResetModel();
        return false;
    }
    // The first page belongs to the search itself: the view shows it without asking. Without a level filter the
    // count comes from the archive's sums at once; with one it is counted between events.
    if (filter.m_filter.m_levelAll)
        m_pages->CountAll();
    if (m_pages->Counted()) {
        m_total = m_pages->Count();
        // The first page is read now so the view finds it cached; a failed read shows up in the
        // error check below.
        PageOf(0);
    } else {
        const Page* first = PageOf(0);
        // Until counted, the total is only what the first page held; a page shorter than kPage
        // means the result ends there, so in-order fetching is already over.
        m_total = first == nullptr ? 0 : static_cast<int64_t>(first->m_rows.size());
        m_inOrderEnd = first == nullptr || first->m_rows.size() < kPage;
    }
    if (!m_pages->Ok())
        m_error = m_pages->Error();
    endResetModel();
    if (m_pages->Counted()) {
        emit CountKnown();
    } else if (m_error.empty()) {
        const int generation = m_generation;
        // Counting starts after control returns to the event loop, so Search returns first; a
        // later Search or Clear changes m_generation and the step is dropped.
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_generation)
                CountStep();
        });
    }
    return m_error.empty();
}

void CArchiveModel::Clear()
{
    beginResetModel();
    ++m_generation;
    m_pages.reset();
    m_kept.clear();
    m_total = 0;
    m_offset = 0;
    m_inOrderEnd = false;
    m_error.clear();
    endResetModel();
}

void CArchiveModel::SetChannels(std::shared_ptr<const CChannelList> channels)
{
    m_channels = std::move(channels);
    // Only the Name column depends on the channel list, so only it is told to repaint.
    if (rowCount() > 0)
        emit dataChanged(index(0, kNameColumn), index(rowCount() - 1, kNameColumn));
}

void CArchiveModel::SetWindowRows(int rows)
{
    beginResetModel();
    m_windowRows = std::max(1, rows);
    m_offset = 0;
    endResetModel();
}

int CArchiveModel::WindowFor(int64_t total) const
{
    // Rows shown are those from m_offset to the total, capped at the window: total 1000, offset
    // 950, window 100 gives 50; an offset at or past the total gives 0.
    return static_cast<int>(std::clamp<int64_t>(total - m_offset, 0, m_windowRows));
}

void CArchiveModel::SetOffset(int64_t offset)
{
    // The offset is kept so the window stays full where it can: total 1000 and window 100 allow
    // offsets 0 to 900; a total under the window forces 0.
    offset = std::clamp<int64_t>(offset, 0, std::max<int64_t>(0, m_total - m_windowRows));
    if (offset == m_offset)
        return;
    const int before = rowCount();
    const int64_t was = m_offset;
    m_offset = offset;
    if (WindowFor(m_total) != before) {
        // Another number of rows: told as a reset, which the list lays out anew.
        m_offset = was;
        beginResetModel();
        m_offset = offset;
        endResetModel();
        return;
    }
    // The same number of rows in the same places: only what they show changed.
    if (before > 0)
        emit dataChanged(index(0, 0), index(before - 1, kColumnCount - 1));
}

const CArchiveModel::Page* CArchiveModel::PageOf(int64_t position) const
{
    if (m_pages == nullptr || position < 0)
        return nullptr;
    // Position p lies in page p / kPage, at row p % kPage of it; page 0 is rows 0 to kPage - 1.
    const int64_t number = position / static_cast<int64_t>(kPage);
    auto found = m_kept.find(number);
    if (found == m_kept.end()) {
        Page page;
        m_pages->Read(number * static_cast<int64_t>(kPage), kPage, page.m_rows);
        // A failed read caches nothing and leaves its error in m_error for the callers to find.
        if (!m_pages->Ok()) {
            m_error = m_pages->Error();
            return nullptr;
        }
        // The page least recently shown makes room.
        if (m_kept.size() >= kMaxPages) {
            auto oldest = m_kept.begin();
            for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
                if (it->second.m_used < oldest->second.m_used)
                    oldest = it;
            }
            m_kept.erase(oldest);
        }
        found = m_kept.emplace(number, std::move(page)).first;
    }
    found->second.m_used = ++m_uses;
    return &found->second;
}

ArchiveRow CArchiveModel::Row(int64_t position) const
{
    const Page* page = PageOf(position);
    const std::size_t at = static_cast<std::size_t>(position % static_cast<int64_t>(kPage));
    // A position past the end of a short page, or on a page that failed to read, gives an empty
    // row.
    if (page == nullptr || at >= page->m_rows.size())
        return {};
    return page->m_rows[at];
}

void CArchiveModel::Grow(int64_t total)
{
    if (total <= m_total)
        return;
    const int before = rowCount();
    const int after = WindowFor(total);
    // Rows are inserted only while the window still has room; beyond that only the total changes,
    // and TotalChanged is emitted either way.
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        m_total = total;
        endInsertRows();
    } else {
        m_total = total;
    }
    emit TotalChanged();
}

bool CArchiveModel::FetchPage()
{
    // Nothing left to read in order: the result only reflects an earlier error.
    if (AtEnd())
        return m_error.empty();
    // m_total is the first row not yet shown, so this is the page holding it.
    const Page* page = PageOf(m_total);
    if (page == nullptr) {
        // A failed read ends in-order fetching, which stops loops such as FetchTo.
        m_inOrderEnd = true;
        return false;
    }
    const int64_t inPage = m_total % static_cast<int64_t>(kPage);
    // With m_total = kPage + 10, inPage is 10 and a full page adds kPage - 10 rows; a page holding
    // only 30 rows adds 20 and, being short, marks the end.
    const int64_t more = static_cast<int64_t>(page->m_rows.size()) - inPage;
    if (more < static_cast<int64_t>(kPage) - inPage)
        m_inOrderEnd = true;
    if (more > 0)
        Grow(m_total + more);
    return m_error.empty();
}

bool CArchiveModel::FetchTo(int64_t count)
{
    while (!AtEnd() && m_total < count) {
        if (!FetchPage())
            return false;
    }
    return m_error.empty();
}

void CArchiveModel::CountStep()
{
    if (m_pages == nullptr || m_pages->Counted())
        return;
    // A failed step records the error and posts no further step, so the count stays unknown.
    if (!m_pages->CountSome()) {
        m_error = m_pages->Error();
        return;
    }
    if (m_pages->Counted()) {
        ShowCounted();
        return;
    }
    const int generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            CountStep();
    });
}

// Counts in one call instead of in steps; a count already known returns at once.
bool CArchiveModel::CountAll()
{
    if (m_pages == nullptr)
        return m_error.empty();
    if (m_pages->Counted())
        return true;
    if (!m_pages->CountAll()) {
        m_error = m_pages->Error();
        return false;
    }
    ShowCounted();
    return true;
}

void CArchiveModel::ShowCounted()
{
    Grow(m_pages->Count());
    emit CountKnown();
}

int CArchiveModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : WindowFor(m_total);
}

int CArchiveModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

const char* CArchiveModel::Title(int column)
{
    if (column == 0)
        return "Recording";
    if (column == kNameColumn)
        return "Name";
    // Other columns take their titles from kColumnTitles, one entry per column after the first.
    return column > 0 && column < kColumnCount ? kColumnTitles[column - 1] : "";
}

std::string CArchiveModel::Text(const ArchiveRow& row, int column) const
{
    if (column == 0)
        return row.m_missing ? row.m_recording + ToBytes(QCoreApplication::translate("CArchiveModel", kMissingMark))
                             : row.m_recording;
    if (column == kNameColumn)
        return m_channels ? m_channels->NameOf(m_channels->FindRule(row.m_item)) : std::string();
    if (column < 0 || column >= kColumnCount)
        return {};
    // Item columns pick their field through kColumnOrder, indexed like kColumnTitles.
    return row.m_item[static_cast<std::size_t>(kColumnOrder[column - 1])];
}

QVariant CArchiveModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount)
        return {};
    // View rows count from the top of the window, so m_offset is added to reach the position in
    // the whole result.
    const int64_t position = m_offset + index.row();
    const Page* page = PageOf(position);
    const std::size_t at = static_cast<std::size_t>(position % static_cast<int64_t>(kPage));
    if (page == nullptr || at >= page->m_rows.size())
        return {};
    const ArchiveRow& row = page->m_rows[at];
    switch (role) {
    case Qt::DisplayRole:
        // The first column is a recording path and goes through FromPath; the others are text
        // bytes.
        if (index.column() == 0)
            return FromPath(Text(row, 0));
        return FromBytes(Text(row, index.column()));
    case Qt::ToolTipRole:
        if (index.column() == 0 && row.m_missing)
            return QCoreApplication::translate("CArchiveModel",
                                               "The recording was not found by the last index run: its clips cannot "
                                               "be played.");
        if (index.column() == 0)
            return FromPath(row.m_recording);
        if (index.column() == kNameColumn && m_channels) {
            const std::string& group = m_channels->GroupOf(m_channels->FindRule(row.m_item));
            if (!group.empty())
                return QCoreApplication::translate("CArchiveModel", "Group: %1").arg(FromBytes(group));
        }
        return {};
    case Qt::ForegroundRole:
        // Missing recordings are drawn in the palette's disabled text colour.
        if (row.m_missing)
            return QPalette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

QVariant CArchiveModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return {};
    return ShownTitle(section);
}

QString CArchiveModel::ShownTitle(int column)
{
    if (column == 0)
        return QCoreApplication::translate("CArchiveModel", "Recording");
    if (column == kNameColumn)
        return QCoreApplication::translate("CArchiveModel", "Name");
    // Only Recording and Name are translated; the other titles are shown as their Latin-1
    // constants.
    return QString::fromLatin1(Title(column));
}
