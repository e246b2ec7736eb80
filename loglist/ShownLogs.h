#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "decode/LogItem.h"

// The items that passed a filter pass, as indices into the full list in list order. Each item is held once, in the
// full list; the shown list is four bytes per row. Indices, not references: the full list may still grow (and move)
// while a load runs, and a pass made during the load must keep naming the same items.
using LogIndexList = std::vector<std::uint32_t>;

// The shown items read through the full list: row r is all[rows[r]]. A view: it holds neither list, so it is made
// where it is used and never kept beyond the lists' life. Made from a list alone, it shows every item of it, in order.
class ShownLogs {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LogItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const LogItem*;
        using reference = const LogItem&;

        const_iterator() = default;
        const_iterator(const ShownLogs* logs, std::size_t row) : m_logs(logs), m_row(row) {}
        reference operator*() const { return (*m_logs)[m_row]; }
        pointer operator->() const { return &(*m_logs)[m_row]; }
        const_iterator& operator++()
        {
            ++m_row;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_row;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_row == other.m_row; }

    private:
        const ShownLogs* m_logs = nullptr;
        std::size_t m_row = 0;
    };

    // Every item of all. Implicit, so that anything that takes the shown items also takes a plain list.
    ShownLogs(const LogList& all) : m_all(&all) {} // NOLINT(google-explicit-constructor)
    // The rows of all named by rows. Every index in rows must be below all.size().
    ShownLogs(const LogList& all, const LogIndexList& rows) : m_all(&all), m_rows(&rows) {}

    std::size_t size() const { return m_rows != nullptr ? m_rows->size() : m_all->size(); }
    bool empty() const { return size() == 0; }
    // The item shown in row; row must be below size().
    const LogItem& operator[](std::size_t row) const { return (*m_all)[Index(row)]; }
    // The index in the full list of the item shown in row; row must be below size().
    std::size_t Index(std::size_t row) const { return m_rows != nullptr ? (*m_rows)[row] : row; }
    // Whether row names an item the full list holds: a row index from elsewhere (a view's row) is checked with it.
    bool Holds(std::size_t row) const { return row < size() && Index(row) < m_all->size(); }
    // The window's row-to-item mapping, with -1 for none. RowItem: which item of the full list row shows; -1 when
    // row is negative or not below size(). ItemRow: the row that shows item; -1 when item is negative or not shown.
    int RowItem(int row) const
    {
        if (row < 0 || static_cast<std::size_t>(row) >= size())
            return -1;
        return static_cast<int>(Index(static_cast<std::size_t>(row)));
    }
    int ItemRow(int item) const
    {
        if (item < 0)
            return -1;
        if (m_rows == nullptr)
            return static_cast<std::size_t>(item) < m_all->size() ? item : -1;
        // A filter pass keeps the items in their order.
        const auto wanted = static_cast<std::uint32_t>(item);
        const auto found = std::lower_bound(m_rows->begin(), m_rows->end(), wanted);
        if (found == m_rows->end() || *found != wanted)
            return -1;
        return static_cast<int>(found - m_rows->begin());
    }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    const LogList* m_all;
    const LogIndexList* m_rows = nullptr;
};
