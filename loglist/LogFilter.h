#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "decode/Console.h"
#include "decode/LogItem.h"
#include "loglist/ShownLogs.h"

class CChannelList;

// The filter state of the log list and the keep rule of a filter pass. The window reads its controls into this
// state; the command-line tool fills it from its options.
class CLogFilter {
public:
    // Entry k governs the items of mode number k + 1 (1 shows them). Only entries 0 to 8 are used; the rest are
    // room for check boxes the window reserves but never binds.
    int m_modeFlag[20] = {};
    // Inclusive level bounds, used unless m_levelAll.
    double m_levelH = 0.0;
    double m_levelL = -180.0;
    bool m_levelAll = false;
    // The Information and Frequency texts must contain these (case-sensitive); empty restricts nothing.
    std::string m_infoFilter;
    std::string m_freqFilter;
    // The channel names: the name must contain m_nameFilter (case-sensitive; an item no rule names has the empty
    // name), and the group be m_group when given (the empty group: items of no group, named or not). Without
    // m_channels every item has the empty name and group. m_itemRules, when given, holds the rule of each item of
    // the full list by index (CChannelList::AppendRulesOf); items past its end are looked up.
    std::string m_nameFilter;
    std::optional<std::string> m_group;
    const CChannelList* m_channels = nullptr;
    const std::vector<int32_t>* m_itemRules = nullptr;

    // The state that shows everything: all nine mode flags on, the level test off, no texts, any group. The level bounds
    // keep their values, as the window's reset leaves its level edits alone.
    void SetDefault();

    // Whether the item at index of the full list passes. An item whose Mode text names no mode writes
    // "No.%5d:mode no error\n" with index to console and follows the first mode flag; never fails otherwise.
    bool Keep(const LogItem& item, int index, Console& console) const;

    // One filter pass without the window. Returns false, touching nothing and calling nothing, when the level test
    // is on (m_levelAll false) and m_levelL is above m_levelH; with the level test off the bounds are not looked at. Otherwise shown becomes the indices of the kept items of all in
    // their order, progress(i, n) runs before item i is tested and progress(0, n) once at the end (also for n = 0);
    // returns true.
    bool Apply(const LogList& all, LogIndexList& shown, Console& console,
               const std::function<void(int, int)>& progress = {}) const;

    // The status text "%d/%d log(s)" for shown of all items.
    static std::string CountText(std::size_t shown, std::size_t all);
};
