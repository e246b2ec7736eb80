/*
 * Turns each log item into a bar with start and end seconds, a level fraction and a mode, keeps
 * shown and selected flags beside the bars, and reduces them to per-column heights for painting or
 * to the one item under a point. Set must come first: it sizes both flag vectors to the bar count,
 * and SetFlags sizes them the same way, so Columns and HitTest can read m_shown[i] and
 * m_selected[i] for every bar. SetShown and SetSelected each replace the whole previous set.
 */
#include "loglist/TimelineItems.h"

#include <algorithm>
#include <cmath>

#include "decode/ClipStart.h"
#include "decode/TextNumber.h"

namespace {

// The level texts run from -255 to 0.
constexpr double kWeakestLevel = -255.0;

// The columns [first, last] that the span [x0, x1) in pixels touches within a width; false when it lies outside.
bool ColumnRange(double x0, double x1, int width, int& first, int& last)
{
    // Written as negated tests so that NaN ends are rejected too. Example at width 100: the span
    // [2.3, 4.0) gives columns 2 to 3.
    if (!(x1 >= 0.0) || !(x0 < width))
        return false;
    first = static_cast<int>(std::floor(std::max(x0, 0.0)));
    // A span that ends on a column's left edge does not reach into it; one narrower than a pixel still takes one.
    last = static_cast<int>(std::ceil(std::min(x1, static_cast<double>(width)))) - 1;
    // A zero-width span on a column edge, say [5.0, 5.0), gives last 4; the clamp lifts it to
    // first, so it still takes column 5.
    last = std::clamp(last, first, width - 1);
    return true;
}

} // namespace

void CTimelineItems::Set(const LogList& all)
{
    m_bars.resize(all.size());
    m_end = 0.0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const LogItem& item = all[i];
        TimelineBar& bar = m_bars[i];
        // An item with too few fields gets a default bar: zero length at second 0, weakest level,
        // mode 0.
        if (item.size() < kLogFieldCount) {
            bar = TimelineBar();
            continue;
        }
        const double start = ClipStartSeconds(item);
        const double length = ReadNumber(item[LogAudioLength]);
        // A non-finite or negative start becomes 0; a length that is not a positive finite number
        // gives a zero-length bar.
        bar.m_start = std::isfinite(start) ? std::max(start, 0.0) : 0.0;
        bar.m_end = bar.m_start + (std::isfinite(length) && length > 0.0 ? length : 0.0);
        // Start plus length can overflow to infinity; the bar then keeps zero length.
        if (!std::isfinite(bar.m_end))
            bar.m_end = bar.m_start;
        const double level = ReadNumber(item[LogLevel]);
        // Level -51 gives (-51 + 255) / 255 = 0.8; a non-finite reading counts as the weakest.
        const double fraction = std::isfinite(level) ? (level - kWeakestLevel) / -kWeakestLevel : 0.0;
        bar.m_level = static_cast<float>(std::clamp(fraction, 0.0, 1.0));
        // An item whose mode names none of the modes follows the first mode box, as the filter pass has it.
        const int mode = GetModeNo(item[LogMode]) - 1;
        bar.m_mode = static_cast<uint8_t>(mode >= 0 && mode < kModeCount ? mode : 0);
        m_end = std::max(m_end, bar.m_end);
    }
    m_shown.assign(m_bars.size(), 1);
    m_selected.assign(m_bars.size(), 0);
}

void CTimelineItems::Clear()
{
    m_bars.clear();
    m_shown.clear();
    m_selected.clear();
    m_end = 0.0;
}

void CTimelineItems::SetFlags(std::vector<uint8_t>& flags, const std::vector<int>& items)
{
    // assign clears every flag first, so items left out of the list lose theirs; a duplicate index
    // only sets the same flag again.
    flags.assign(m_bars.size(), 0);
    for (const int i : items) {
        if (i >= 0 && static_cast<std::size_t>(i) < flags.size())
            flags[static_cast<std::size_t>(i)] = 1;
    }
}

void CTimelineItems::SetShown(const std::vector<int>& items)
{
    SetFlags(m_shown, items);
}

void CTimelineItems::SetSelected(const std::vector<int>& items)
{
    SetFlags(m_selected, items);
}

int CTimelineItems::BarHeight(float level, int area)
{
    if (area <= kMinBarHeight)
        return std::max(area, 0);
    // Area 43, level 0.5: 3 + round(0.5 * 40) = 23 pixels.
    return kMinBarHeight + static_cast<int>(std::lround(std::clamp(level, 0.0F, 1.0F) * (area - kMinBarHeight)));
}

std::vector<CTimelineItems::Column> CTimelineItems::Columns(const CTimelineScale& scale, int area) const
{
    const int width = scale.Width();
    std::vector<Column> columns(static_cast<std::size_t>(width));
    // scale.X without its division, and the bar heights without rounding calls: this loop runs over every item.
    const double origin = scale.ViewStart();
    const double perSecond = width / scale.ViewSpan();
    const float rise = static_cast<float>(std::max(area - kMinBarHeight, 0));
    const int least = std::min(area, kMinBarHeight);
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        const TimelineBar& bar = m_bars[i];
        int first = 0;
        int last = 0;
        if (!ColumnRange((bar.m_start - origin) * perSecond, (bar.m_end - origin) * perSecond, width, first, last))
            continue;
        // Adding 0.5 before the cast rounds these non-negative values half up, as BarHeight does:
        // area 43, level 0.5 gives 3 + int(20.5) = 23.
        const int height = least + static_cast<int>(bar.m_level * rise + 0.5F);
        const bool shown = m_shown[i] != 0;
        // An item counts as selected in a column only while it also passes the filters.
        const bool selected = shown && m_selected[i] != 0;
        for (int c = first; c <= last; ++c) {
            Column& column = columns[static_cast<std::size_t>(c)];
            // Hidden items only raise m_hidden and leave the column's mode alone.
            if (!shown) {
                column.m_hidden = std::max(column.m_hidden, height);
                continue;
            }
            // Only a strictly taller bar takes over, so on equal heights the earlier item's mode
            // stays.
            if (height > column.m_shown) {
                column.m_shown = height;
                column.m_mode = bar.m_mode;
            }
            if (selected)
                column.m_selected = std::max(column.m_selected, height);
        }
    }
    return columns;
}

CTimelineItems::Hit CTimelineItems::HitTest(const CTimelineScale& scale, double x, int fromBottom, int area,
                                            int slop) const
{
    Hit best;
    double bestDistance = 0.0;
    int bestHeight = 0;
    // A point more than slop below the bar area's bottom hits nothing; inside the loop only the
    // top edge is checked.
    if (fromBottom < -slop)
        return best;
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        const TimelineBar& bar = m_bars[i];
        const double x0 = scale.X(bar.m_start);
        // Each bar is taken as at least one pixel wide, so zero-length items can still be hit.
        const double x1 = std::max(scale.X(bar.m_end), x0 + 1.0);
        const double distance = x < x0 ? x0 - x : (x > x1 ? x - x1 : 0.0);
        if (distance > slop)
            continue;
        const int height = BarHeight(bar.m_level, area);
        if (fromBottom > height + slop)
            continue;
        const bool shown = m_shown[i] != 0;
        // The first candidate always wins. After that a shown item beats a hidden one, and between
        // items of the same kind the nearer wins, then the taller; a full tie keeps the earlier
        // item.
        const bool better =
            best.m_item < 0 || (shown && !best.m_shown) ||
            (shown == best.m_shown && (distance < bestDistance || (distance == bestDistance && height > bestHeight)));
        if (better) {
            best = Hit{static_cast<int>(i), shown};
            bestDistance = distance;
            bestHeight = height;
        }
    }
    return best;
}
