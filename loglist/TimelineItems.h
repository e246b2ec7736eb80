#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "loglist/TimelineScale.h"
#include "decode/LogItem.h"

// One item of a recording as the timeline draws it: where its audio lies in the recording, how strong it was and
// its mode.
struct TimelineBar {
    double m_start = 0.0; // seconds into the recording, whole days included
    double m_end = 0.0;   // m_start plus the audio length (never less than m_start)
    float m_level = 0.0F; // 0 for the weakest level (-255) to 1 for the strongest (0)
    uint8_t m_mode = 0;   // 0 to 8: the mode box that governs the item (as the filter pass decides it)
};

// The timeline's picture of every item of the open recording, which of them pass the filters and which are
// selected, and what falls on each pixel column of a view: a hundred thousand items come down to one bar per column
// and kind, so painting costs the strip's width rather than the item count.
class CTimelineItems {
public:
    static constexpr int kModeCount = 9;
    // The lowest bar in pixels, so that the weakest item still shows.
    static constexpr int kMinBarHeight = 3;

    // Takes the bars of all, in its order; every item starts shown and not selected.
    void Set(const LogList& all);
    void Clear();
    std::size_t Size() const { return m_bars.size(); }
    const TimelineBar& Bar(std::size_t i) const { return m_bars[i]; }
    // The latest end of any item; 0 without items.
    double End() const { return m_end; }

    // Which items pass the filters and which are selected: indices into the items, any order; indices outside
    // are ignored.
    void SetShown(const std::vector<int>& items);
    void SetSelected(const std::vector<int>& items);
    bool IsShown(std::size_t i) const { return i < m_shown.size() && m_shown[i] != 0; }
    bool IsSelected(std::size_t i) const { return i < m_selected.size() && m_selected[i] != 0; }

    // A bar's height in a bar area of area pixels: kMinBarHeight at the weakest level, the whole area at the
    // strongest.
    static int BarHeight(float level, int area);

    // What one pixel column of the view shows. Heights are in pixels from the bottom of the bar area, 0 for none.
    struct Column {
        int m_shown = 0;    // the tallest shown item's bar
        int m_mode = -1;    // that item's mode, -1 when no shown item falls here
        int m_hidden = 0;   // the tallest item hidden by the filters
        int m_selected = 0; // the tallest selected item
    };
    // One Column per pixel of scale's width: every item whose span touches the column counts for it.
    std::vector<Column> Columns(const CTimelineScale& scale, int area) const;

    // The item under pixel x, fromBottom pixels above the bar area's bottom, within slop pixels of its bar. Shown
    // items come before hidden ones, then the nearest, then the tallest. m_item is -1 when nothing is there.
    struct Hit {
        int m_item = -1;
        bool m_shown = false;
    };
    Hit HitTest(const CTimelineScale& scale, double x, int fromBottom, int area, int slop) const;

private:
    void SetFlags(std::vector<uint8_t>& flags, const std::vector<int>& items);

    std::vector<TimelineBar> m_bars;
    std::vector<uint8_t> m_shown;
    std::vector<uint8_t> m_selected;
    double m_end = 0.0;
};
