/*
 * Keep tests an item against the filter in a fixed order: mode flag, level range, Information and
 * Frequency substrings, then channel name and group. It returns at the first failure, so channel
 * lookups are done only for items that passed the rest, and only when a name or group filter is
 * set. Apply runs Keep over every item and collects the kept indices in a local list. That list
 * replaces shown only after the full pass. FieldOf gives an empty string for fields an item lacks,
 * so short items are tested as having empty fields.
 */
#include "loglist/LogFilter.h"

#include <cstdio>

#include "decode/TextNumber.h"
#include "loglist/ChannelList.h"

namespace {

// Mode flag entries 0 to 8 match the nine mode captions; SetDefault turns on only these.
constexpr int kUsedModeFlags = 9;

bool Contains(const std::string& field, const std::string& filter)
{
    return filter.empty() || field.find(filter) != std::string::npos;
}

const std::string& FieldOf(const LogItem& item, int field)
{
    static const std::string empty;
    return static_cast<std::size_t>(field) < item.size() ? item[field] : empty;
}

} // namespace

void CLogFilter::SetDefault()
{
    for (int k = 0; k < kUsedModeFlags; ++k)
        m_modeFlag[k] = 1;
    m_levelAll = true;
    m_infoFilter.clear();
    m_freqFilter.clear();
    m_nameFilter.clear();
    m_group.reset();
}

bool CLogFilter::Keep(const LogItem& item, int index, Console& console) const
{
    // GetModeNo's number minus one is the flag index; a result of 0 or less counts as no mode.
    int k = GetModeNo(FieldOf(item, LogMode)) - 1;
    if (k < 0) {
        // The line comes on every pass for every such item, before any test decides.
        console.Printf("No.%5d:mode no error\n", index);
        // An item with no mode is governed by the first flag.
        k = 0;
    }
    if (m_modeFlag[k] != 1)
        return false;
    if (!m_levelAll) {
        const double level = ReadNumber(FieldOf(item, LogLevel));
        // Both bounds are inclusive, so a level equal to either one passes.
        if (!(m_levelL <= level && level <= m_levelH))
            return false;
    }
    if (!Contains(FieldOf(item, LogInformation), m_infoFilter) || !Contains(FieldOf(item, LogFrequency), m_freqFilter))
        return false;
    if (m_nameFilter.empty() && !m_group.has_value())
        return true;
    int rule = -1;
    if (m_channels != nullptr) {
        // A precomputed rule is used when index falls inside m_itemRules; otherwise, including a
        // negative index, the rule is looked up with FindRule.
        rule = m_itemRules != nullptr && index >= 0 && static_cast<std::size_t>(index) < m_itemRules->size()
                   ? (*m_itemRules)[static_cast<std::size_t>(index)]
                   : m_channels->FindRule(item);
    }
    static const std::string none;
    // Without m_channels, name and group are empty: a name filter "x" refuses every item, while an
    // empty group keeps all of them.
    const std::string& name = m_channels != nullptr ? m_channels->NameOf(rule) : none;
    const std::string& group = m_channels != nullptr ? m_channels->GroupOf(rule) : none;
    return Contains(name, m_nameFilter) && (!m_group.has_value() || group == *m_group);
}

bool CLogFilter::Apply(const LogList& all, LogIndexList& shown, Console& console,
                       const std::function<void(int, int)>& progress) const
{
    // Bounds that are not in force are not checked: with the level test off, a stored lower bound above the upper one
    // must not stop the passes of every other filter.
    if (!m_levelAll && m_levelL > m_levelH)
        return false;
    const int n = static_cast<int>(all.size());
    LogIndexList result;
    for (int i = 0; i < n; ++i) {
        // progress sees the index before the item is tested, so n items give calls 0 to n-1, then
        // the closing progress(0, n).
        if (progress)
            progress(i, n);
        if (Keep(all[i], i, console))
            result.push_back(static_cast<std::uint32_t>(i));
    }
    if (progress)
        progress(0, n);
    // shown is replaced only now, so it keeps its old contents until the whole pass is done.
    shown = std::move(result);
    return true;
}

std::string CLogFilter::CountText(std::size_t shown, std::size_t all)
{
    char text[64];
    // Both counts are cast to int to match %d.
    std::snprintf(text, sizeof text, "%d/%d log(s)", static_cast<int>(shown), static_cast<int>(all));
    return text;
}
