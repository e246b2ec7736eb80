/*
 * Fills a list row from a decoded item, following a column order, and gives back the stored bytes
 * as UTF-8 text for the display and edit roles.
 */
#include "app/LogRow.h"

#include <algorithm>

CLogRow::CLogRow(const LogItem& item, const int* order, int count)
    : QTreeWidgetItem(QTreeWidgetItem::UserType), m_count(std::clamp(count, 0, kLogFieldCount))
{
    for (int c = 0; c < m_count; ++c) {
        const auto field = static_cast<std::size_t>(order[c]);
        // An order entry past the item's fields leaves that column empty. A negative entry becomes
        // a huge size_t and is skipped the same way.
        if (field < item.size())
            m_texts[static_cast<std::size_t>(c)] = item[field];
    }
}

QVariant CLogRow::data(int column, int role) const
{
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 && column < m_count) {
        const std::string& text = m_texts[static_cast<std::size_t>(column)];
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    return QTreeWidgetItem::data(column, role);
}
