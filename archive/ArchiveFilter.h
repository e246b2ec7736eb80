#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "loglist/LogFilter.h"

// What a search of the archive keeps: the list's filter (modes, level range, frequency and information texts, with
// the same meaning as in the window and kolvane-cli) and a range of Start times. From and To are "YYYY/MM/DD
// hh:mm:ss" or a prefix of it; a prefix stands for every time that begins with it, so From "2024/06" and To
// "2024/06" keep all of June. Empty: no bound. The name and group filters (m_filter.m_nameFilter, m_group) name
// the channels by m_filter.m_channels at search time: a channel renamed in the list is renamed across the whole
// archive at the next search.
class CArchiveFilter {
public:
    CLogFilter m_filter;
    std::string m_from;
    std::string m_to;

    // The channel list of the names, held by the filter and every copy of it, for a search on a thread of its own
    // while the window's list changes: sets m_filter.m_channels to it (null: no list, every item unnamed).
    void SetChannels(std::shared_ptr<const CChannelList> channels);
    // The channels of the archive's dictionary whose name and group pass, as a JSON array of their ids: found by
    // the search itself (archive_query::FindNamedChannels) once per search, from the list as it is then. Callers
    // leave it unset; a filter that has it names the channels of that one archive.
    std::optional<std::string> m_namedChannels;

    // Shows everything, as the list after a load.
    CArchiveFilter();

    // Whether text is a non-empty prefix of "YYYY/MM/DD hh:mm:ss" that ends where a field ends ("2024", "2024/06",
    // ... "2024/06/30 12:05:59"): every field whole, with a digit wherever the form has one and the same separator
    // wherever it has one, and a value that can be: month 01 to 12, a day of that month (29 February in leap years
    // only), hour 00 to 23, minute and second 00 to 59. "2024/6", "2024/0" and "2024/06/" are none.
    static bool IsTimePrefix(std::string_view text);

    // Empty when text is a time prefix as above; else why not, naming the bound as name
    // ("--from", "From") and quoting text: the same words for kolvane-cli and the archive window.
    static std::string TimeError(std::string_view name, std::string_view text);

    // The one rule for a range of times a user gives, in the archive window (names "From", "To") and to
    // kolvane-cli (Check, "--from", "--to"): an empty bound is none, any other must be a time prefix. Empty when
    // m_from and m_to follow it; else TimeError of the first that does not, under its name.
    std::string RangeError(std::string_view fromName, std::string_view toName) const;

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

private:
    std::shared_ptr<const CChannelList> m_channelsHeld;
};
