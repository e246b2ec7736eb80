/*
 * A flat table model over the dialog's list of shown indices, reading texts only when the view
 * asks for them. Reset takes the row count from the shown list, and Clear sets it to 0, so the
 * view never sees a list mid-load. data maps each column to a log field through kColumnOrder. The
 * Name column is resolved from the rules vector or the channel list that SetNames supplied.
 * SetMarkedRow repaints only the rows whose icon changes.
 */
#include "app/main/LogModel.h"

#include <climits>
#include <cstddef>

#include <QCoreApplication>

#include "app/common/QtText.h"
#include "loglist/ChannelList.h"

CLogModel::CLogModel(const LogList& all, const LogIndexList& shown, QObject* parent)
    : QAbstractTableModel(parent), m_all(all), m_shown(shown)
{
}

void CLogModel::Reset()
{
    beginResetModel();
    // Qt counts rows in int, so a shown list longer than INT_MAX is capped and only its first
    // INT_MAX rows are reachable.
    m_rows = m_shown.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(m_shown.size());
    m_markedRow = -1;
    endResetModel();
}

void CLogModel::Clear()
{
    beginResetModel();
    m_rows = 0;
    m_markedRow = -1;
    endResetModel();
}

void CLogModel::SetMarkedRow(int row, const QIcon& icon)
{
    // A row outside the current table marks none, yet the row marked before is still repainted
    // below so its icon goes away.
    if (row < 0 || row >= m_rows)
        row = -1;
    const int before = m_markedRow;
    m_markedRow = row;
    m_markIcon = icon;
    // Both the old and the new row are repainted. Moving the mark from row 4 to row 7 emits for
    // row 4, which loses its icon, and then for row 7; -1 on either side emits nothing.
    for (const int changed : {before, row}) {
        if (changed >= 0)
            emit dataChanged(index(changed, 0), index(changed, 0), {Qt::DecorationRole});
    }
}

void CLogModel::SetNames(const CChannelList* channels, const std::vector<int32_t>* rules)
{
    m_channels = channels;
    m_rules = rules;
    // With no rows, index(m_rows - 1, ...) would be invalid, so nothing is emitted.
    if (m_rows > 0)
        emit dataChanged(index(0, kNameColumn), index(m_rows - 1, kNameColumn), {Qt::DisplayRole});
}

int CLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int CLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kLogColumnCount;
}

QVariant CLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= kLogColumnCount)
        return {};
    if (role == Qt::DecorationRole && index.column() == 0 && index.row() == m_markedRow)
        return m_markIcon;
    if (role != Qt::DisplayRole)
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    // A load may empty the lists before the model hears of it; such a row shows nothing rather than reading past them.
    const ShownLogs shown(m_all, m_shown);
    if (!shown.Holds(row))
        return {};
    const LogItem& item = shown[row];
    if (index.column() == kNameColumn) {
        if (m_channels == nullptr)
            return QString();
        const int itemIndex = shown.RowItem(static_cast<int>(row));
        // The item's index in the full list selects its precomputed rule. For example, with 100
        // rules an item at index 120, or any item when rules is null, falls back to FindRule.
        const int rule = m_rules != nullptr && itemIndex >= 0 && static_cast<std::size_t>(itemIndex) < m_rules->size()
                             ? (*m_rules)[static_cast<std::size_t>(itemIndex)]
                             : m_channels->FindRule(item);
        return QString::fromStdString(m_channels->NameOf(rule));
    }
    // Column c shows field kColumnOrder[c]; an item with fewer fields shows nothing there rather
    // than reading past its end.
    const auto field = static_cast<std::size_t>(kColumnOrder[index.column()]);
    if (field >= item.size())
        return {};
    const std::string& text = item[field];
    return FromBytes(text);
}

QVariant CLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kLogColumnCount)
        return {};
    if (section == kNameColumn)
        return QCoreApplication::translate("CLogModel", "Name");
    return QString::fromLatin1(kColumnTitles[section]);
}
