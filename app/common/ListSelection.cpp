/*
 * Reads selected rows from a view's selection model.
 */
#include "app/common/ListSelection.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QItemSelectionModel>

std::vector<int> ListSelection::Rows(const QAbstractItemView& view, const std::function<bool(int row)>& holds)
{
    std::vector<int> rows;
    // selectedRows gives one index per fully selected row, in the order the rows were selected.
    for (const QModelIndex& index : view.selectionModel()->selectedRows()) {
        if (index.row() >= 0 && holds(index.row()))
            rows.push_back(index.row());
    }
    // Sorting puts the rows in list order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ListSelection::First(const QAbstractItemView& view)
{
    // Starts at -1, which stays when nothing is selected.
    int first = -1;
    for (const QModelIndex& index : view.selectionModel()->selectedRows()) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    return first;
}
