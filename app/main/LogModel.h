#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <cstdint>
#include <vector>

#include "decode/LogItem.h"
#include "loglist/ShownLogs.h"

class CChannelList;

// The list's columns: the eight of the log (kColumnOrder), then the channel's name from the user's channel list.
inline constexpr int kNameColumn = kLogFieldCount;
inline constexpr int kLogColumnCount = kLogFieldCount + 1;

// The rows of the log list: a table over the shown items that the dialog owns (indices into its full list), column c
// showing field kColumnOrder[c] of the item in that row, and the Name column the name of the rule that names it. It holds no copy of the texts: the view asks only for the rows it paints,
// and a text becomes a QString only then, so a filter pass over a hundred thousand items costs the view no more than
// the screenful it shows.
class CLogModel : public QAbstractTableModel {
public:
    // all and shown must outlive the model; its rows are taken at each Reset and not before.
    CLogModel(const LogList& all, const LogIndexList& shown, QObject* parent = nullptr);

    // Shows the list as it is now, its items in order. The views drop their selection and current row, as after
    // every filter pass.
    void Reset();
    // Shows no rows until the next Reset (the list is being emptied or refilled by a load).
    void Clear();
    // The mark of the row that plays: icon in the first column of row; -1 marks none. Reset and Clear take the mark
    // away, since the rows then change.
    void SetMarkedRow(int row, const QIcon& icon);
    int MarkedRow() const { return m_markedRow; }
    // Where the Name column reads names: rules holds the rule of each item of the full list by index
    // (CChannelList::AppendRulesOf), items past its end are looked up in channels. Both must outlive the model or be
    // replaced first; null channels shows no names. Repaints the Name column.
    void SetNames(const CChannelList* channels, const std::vector<int32_t>* rules);

    // The rows taken at the last Reset; 0 after Clear and under any valid parent (the list is flat).
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The nine columns; 0 under any valid parent.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The row's text in that column for DisplayRole, and the mark's icon for DecorationRole in the first column of
    // the marked row; an empty QVariant for any other role, an index outside the table, or a row that the list no
    // longer holds.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The column titles for DisplayRole across the top; an empty QVariant otherwise.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const LogList& m_all;
    const LogIndexList& m_shown;
    int m_rows = 0;
    int m_markedRow = -1;
    QIcon m_markIcon;
    const CChannelList* m_channels = nullptr;
    const std::vector<int32_t>* m_rules = nullptr;
};
