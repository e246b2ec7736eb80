#pragma once

#include <functional>
#include <vector>

class QAbstractItemView;

// The selected rows of a list view, in list order, keeping only those for which holds is true (rows that the list's
// data still has); empty when none is selected.
namespace ListSelection {

std::vector<int> Rows(const QAbstractItemView& view, const std::function<bool(int row)>& holds);
// The first selected row of a list view; -1 when none is selected.
int First(const QAbstractItemView& view);

} // namespace ListSelection
