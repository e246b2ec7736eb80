#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "loglist/LogFilter.h"

// What a search of the archive keeps: the list's filter (modes, level range, frequency and information texts, with
// the same meaning as in the window and kolvane-cli) and a range of Start times. From and To are "YYYY/MM/DD
// hh:mm:ss" or a prefix of it; a prefix stands for every time that begins with it, so From "2024/06" and To
// "2024/06" keep all of June. Empty: no bound.
class CArchiveFilter {
public:
    CLogFilter m_filter;
    std::string m_from;
    std::string m_to;

    // Shows everything, as the list after a load.
    CArchiveFilter();

    // Whether text is a non-empty prefix of "YYYY/MM/DD hh:mm:ss": a digit wherever the form has one, the same
    // separator wherever it has one.
    static bool IsTimePrefix(std::string_view text);

    // Whether the filter can be used; error says why not ("--from ..." or "level L > level H").
    bool Check(std::string& error) const;

    // Bit m is set when items whose Mode text has mode number m (GetModeNo, 0 to 9) pass the mode test: an item
    // with no known mode follows the first mode flag, as in the list.
    uint32_t ModeMask() const;

    // Whether a Start text lies in the range: not below From, and its first characters (as many as To has) not
    // above To.
    bool InTimeRange(std::string_view start) const;

    // The smallest text above every text that begins with to: to with its last byte below 0xFF raised by one and
    // what follows it dropped. Empty when there is none (to empty, or all 0xFF bytes).
    static std::string AfterPrefix(std::string_view to);
};
