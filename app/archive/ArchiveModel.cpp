#include "app/archive/ArchiveModel.h"

#include <QBrush>
#include <QCoreApplication>
#include <QPalette>

#include "app/common/QtText.h"

CArchiveModel::CArchiveModel(QObject* parent) : QAbstractTableModel(parent)
{
}

CArchiveModel::~CArchiveModel() = default;

bool CArchiveModel::Search(CArchive& archive, const CArchiveFilter& filter)
{
    beginResetModel();
    m_rows.clear();
    m_error.clear();
    m_query.reset();
    m_query = std::make_unique<CArchiveQuery>(archive, filter);
    if (!m_query->Ok()) {
        m_error = m_query->Error();
        m_query.reset();
        endResetModel();
        return false;
    }
    // The first page belongs to the search itself: the view shows it without asking.
    m_query->Fetch(kPage, m_rows);
    if (!m_query->Ok())
        m_error = m_query->Error();
    endResetModel();
    return m_error.empty();
}

void CArchiveModel::Clear()
{
    beginResetModel();
    m_query.reset();
    m_rows.clear();
    m_error.clear();
    endResetModel();
}

bool CArchiveModel::Fetch(std::size_t max)
{
    if (AtEnd())
        return m_error.empty();
    std::vector<ArchiveRow> page;
    m_query->Fetch(max, page);
    if (!m_query->Ok())
        m_error = m_query->Error();
    if (!page.empty()) {
        const int first = static_cast<int>(m_rows.size());
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(page.size()) - 1);
        for (ArchiveRow& row : page)
            m_rows.push_back(std::move(row));
        endInsertRows();
    }
    return m_error.empty();
}

bool CArchiveModel::FetchAll()
{
    while (!AtEnd()) {
        if (!Fetch(kPage * 50))
            return false;
    }
    return m_error.empty();
}

bool CArchiveModel::FetchTo(int count)
{
    while (!AtEnd() && rowCount() < count) {
        if (!Fetch(static_cast<std::size_t>(count - rowCount())))
            return false;
    }
    return m_error.empty();
}

int CArchiveModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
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
    const ArchiveRow& row = Row(index.row());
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
        Fetch(kPage);
}
