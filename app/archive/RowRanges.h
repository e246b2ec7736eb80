#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>

// A set of rows of a search's result, by position, held as ranges: a selection of every row of 30,000,000 is one
// range. Plain C++ for the archive window's list.
class CRowRanges {
public:
    // The ranges, [first, second), in order, none touching another.
    using Map = std::map<int64_t, int64_t>;

    void Clear() { m_ranges.clear(); }
    bool Empty() const { return m_ranges.empty(); }
    const Map& Ranges() const { return m_ranges; }

    // Adds the rows [from, to); nothing when to <= from.
    void Add(int64_t from, int64_t to)
    {
        if (to <= from)
            return;
        auto it = m_ranges.upper_bound(from);
        if (it != m_ranges.begin() && std::prev(it)->second >= from)
            --it;
        while (it != m_ranges.end() && it->first <= to) {
            from = std::min(from, it->first);
            to = std::max(to, it->second);
            it = m_ranges.erase(it);
        }
        m_ranges.emplace(from, to);
    }
    // Takes the rows [from, to) out.
    void Remove(int64_t from, int64_t to)
    {
        if (to <= from)
            return;
        auto it = m_ranges.upper_bound(from);
        if (it != m_ranges.begin())
            --it;
        while (it != m_ranges.end() && it->first < to) {
            const int64_t first = it->first;
            const int64_t last = it->second;
            if (last <= from) {
                ++it;
                continue;
            }
            it = m_ranges.erase(it);
            if (first < from)
                m_ranges.emplace(first, from);
            if (last > to)
                it = m_ranges.emplace(to, last).first;
        }
    }
    bool Contains(int64_t row) const
    {
        auto it = m_ranges.upper_bound(row);
        return it != m_ranges.begin() && std::prev(it)->second > row;
    }
    void Toggle(int64_t row)
    {
        if (Contains(row))
            Remove(row, row + 1);
        else
            Add(row, row + 1);
    }
    // The number of rows held.
    int64_t Count() const
    {
        int64_t count = 0;
        for (const auto& [from, to] : m_ranges)
            count += to - from;
        return count;
    }
    // The first row held; -1 when none is.
    int64_t First() const { return m_ranges.empty() ? -1 : m_ranges.begin()->first; }

private:
    Map m_ranges;
};
