#include "app/archive/ArchiveModel.h"

#include <QBrush>
#include <QCoreApplication>
#include <QPalette>
#include <QTimer>

#include <algorithm>

#include "app/common/QtText.h"

CArchiveModel::CArchiveModel(QObject* parent) : QAbstractTableModel(parent)
{
}

CArchiveModel::~CArchiveModel() = default;

bool CArchiveModel::Search(CArchive& archive, const CArchiveFilter& filter)
{
    beginResetModel();
    ++m_generation;
    m_kept.clear();
    m_shown = 0;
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
    if (m_pages->Counted() && m_pages->Count() <= m_maxSpan) {
        m_shown = static_cast<int>(m_pages->Count());
        PageOf(0);
    } else {
        const Page* first = PageOf(0);
        m_shown = first == nullptr ? 0 : static_cast<int>(first->m_rows.size());
        m_inOrderEnd = first == nullptr || first->m_rows.size() < kPage;
    }
    if (!m_pages->Ok())
        m_error = m_pages->Error();
    endResetModel();
    if (m_pages->Counted()) {
        emit CountKnown();
    } else if (m_error.empty()) {
        const int generation = m_generation;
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
    m_shown = 0;
    m_inOrderEnd = false;
    m_error.clear();
    endResetModel();
}

const CArchiveModel::Page* CArchiveModel::PageOf(int r) const
{
    if (m_pages == nullptr || r < 0)
        return nullptr;
    const int64_t number = r / static_cast<int64_t>(kPage);
    auto found = m_kept.find(number);
    if (found == m_kept.end()) {
        Page page;
        m_pages->Read(number * static_cast<int64_t>(kPage), kPage, page.m_rows);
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

ArchiveRow CArchiveModel::Row(int r) const
{
    const Page* page = PageOf(r);
    const std::size_t at = static_cast<std::size_t>(r) % kPage;
    if (page == nullptr || at >= page->m_rows.size())
        return {};
    return page->m_rows[at];
}

bool CArchiveModel::FetchPage()
{
    if (AtEnd())
        return m_error.empty();
    const Page* page = PageOf(m_shown);
    if (page == nullptr) {
        m_inOrderEnd = true;
        return false;
    }
    const int more = static_cast<int>(page->m_rows.size()) - m_shown % static_cast<int>(kPage);
    if (more < static_cast<int>(kPage) - m_shown % static_cast<int>(kPage))
        m_inOrderEnd = true;
    if (more > 0) {
        beginInsertRows(QModelIndex(), m_shown, m_shown + more - 1);
        m_shown += more;
        endInsertRows();
    }
    return m_error.empty();
}

bool CArchiveModel::FetchTo(int count)
{
    while (!AtEnd() && rowCount() < count) {
        if (!FetchPage())
            return false;
    }
    return m_error.empty();
}

void CArchiveModel::CountStep()
{
    if (m_pages == nullptr || m_pages->Counted())
        return;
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
    const int64_t count = m_pages->Count();
    if (count > m_shown && count <= m_maxSpan) {
        beginInsertRows(QModelIndex(), m_shown, static_cast<int>(count) - 1);
        m_shown = static_cast<int>(count);
        endInsertRows();
    }
    emit CountKnown();
}

int CArchiveModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int CArchiveModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

const char* CArchiveModel::Title(int column)
{
    if (column == 0)
        return "Recording";
    return column > 0 && column < kColumnCount ? kColumnTitles[column - 1] : "";
}

std::string CArchiveModel::Text(const ArchiveRow& row, int column)
{
    if (column == 0)
        return row.m_missing ? row.m_recording + ToBytes(QCoreApplication::translate("CArchiveModel", kMissingMark))
                             : row.m_recording;
    if (column < 0 || column >= kColumnCount)
        return {};
    return row.m_item[static_cast<std::size_t>(kColumnOrder[column - 1])];
}

QVariant CArchiveModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount)
        return {};
    const Page* page = PageOf(index.row());
    const std::size_t at = static_cast<std::size_t>(index.row()) % kPage;
    if (page == nullptr || at >= page->m_rows.size())
        return {};
    const ArchiveRow& row = page->m_rows[at];
    switch (role) {
    case Qt::DisplayRole:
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
        return {};
    case Qt::ForegroundRole:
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
    return QString::fromLatin1(Title(column));
}

bool CArchiveModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !AtEnd();
}

void CArchiveModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        FetchPage();
}
