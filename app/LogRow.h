#pragma once

#include <array>
#include <string>

#include <QTreeWidgetItem>

#include "decode/LogItem.h"

// One row of the log list: a real item of the view holding its own copy of the texts, in column order. It keeps
// them as the bytes the decoder wrote and turns a text into a QString only when the view asks for it, so rebuilding
// ten thousand rows on a keystroke costs a copy of the texts and not eighty thousand display values.
class CLogRow : public QTreeWidgetItem {
public:
    // Column c shows field order[c] of item, for the first count columns (at most eight).
    CLogRow(const LogItem& item, const int* order, int count);

    // The row's own text for DisplayRole and EditRole; everything else as any item.
    QVariant data(int column, int role) const override;

private:
    std::array<std::string, kLogFieldCount> m_texts;
    int m_count;
};
