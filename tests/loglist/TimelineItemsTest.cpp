// The timeline's items: the bars that items become, what falls on each pixel column of a view, and which item a
// click hits.

#include "loglist/TimelineItems.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/loglist/TimelineLogItems.h"
#include "tests/support/CaseName.h"

namespace {

TEST(TimelineItems, TakeTheirPlaceLevelAndModeFromTheTexts)
{
    LogList logs = {TimelineLogItem(3723.45, 2.5, -56, "DMR"), TimelineLogItem(90000.0, 1.0, 0, "XX"),
                    TimelineLogItem(10.0, 1.0, -255, "T98/NXDN"), TimelineLogItem(20.0, 1.0, -100, "TETRA")};
    logs[3][LogAudioLength] = " -1.000"; // an item whose records came from two recordings
    CTimelineItems items;
    items.Set(logs);
    ASSERT_EQ(items.Size(), std::size_t{4});
    EXPECT_DOUBLE_EQ(items.Bar(0).m_start, 3723.45);
    EXPECT_DOUBLE_EQ(items.Bar(0).m_end, 3725.95);
    EXPECT_EQ(items.Bar(0).m_mode, uint8_t{7});
    EXPECT_FLOAT_EQ(items.Bar(0).m_level, static_cast<float>(199.0 / 255.0));
    // Past 24 hours the item sits in its own day; an unknown mode follows the first mode box.
    EXPECT_DOUBLE_EQ(items.Bar(1).m_start, 90000.0);
    EXPECT_EQ(items.Bar(1).m_mode, uint8_t{0});
    EXPECT_FLOAT_EQ(items.Bar(1).m_level, 1.0F);
    EXPECT_EQ(items.Bar(2).m_mode, uint8_t{4});
    EXPECT_FLOAT_EQ(items.Bar(2).m_level, 0.0F);
    EXPECT_DOUBLE_EQ(items.Bar(3).m_end, items.Bar(3).m_start);
    EXPECT_EQ(items.Bar(3).m_mode, uint8_t{8});
    EXPECT_DOUBLE_EQ(items.End(), 90001.0);
    EXPECT_TRUE(items.IsShown(3));
    EXPECT_FALSE(items.IsSelected(3));
}

TEST(TimelineItems, ColumnsKeepTheTallestOfEachKind)
{
    // One second a pixel; the bar area 53 pixels high.
    const CTimelineScale scale = TimelineTestScale(100.0, 100, 0.0, 100.0);
    const int area = 53;
    LogList logs = {
        TimelineLogItem(10.0, 0.2, 0, "P25"),      // 0: column 10, tallest
        TimelineLogItem(10.5, 0.2, -200, "DMR"),   // 1: column 10, lower
        TimelineLogItem(20.0, 5.0, -100, "DMR"),   // 2: hidden, columns 20 to 24
        TimelineLogItem(50.0, 2.0, -128, "YAESU"), // 3: selected, columns 50 and 51
        TimelineLogItem(10.2, 0.1, -10, "DMR"),    // 4: hidden, column 10
    };
    CTimelineItems items;
    items.Set(logs);
    items.SetShown({0, 1, 3});
    items.SetSelected({3, 2}); // a hidden item is never outlined
    const std::vector<CTimelineItems::Column> columns = items.Columns(scale, area);
    ASSERT_EQ(columns.size(), std::size_t{100});
    EXPECT_EQ(columns[10].m_shown, area);
    EXPECT_EQ(columns[10].m_mode, 1);
    EXPECT_EQ(columns[10].m_hidden, CTimelineItems::BarHeight(items.Bar(4).m_level, area));
    EXPECT_EQ(columns[10].m_selected, 0);
    for (int c : {20, 24}) {
        EXPECT_EQ(columns[c].m_shown, 0);
        EXPECT_EQ(columns[c].m_mode, -1);
        EXPECT_GT(columns[c].m_hidden, 0);
        EXPECT_EQ(columns[c].m_selected, 0);
    }
    // A span that ends on a column's edge stops before it.
    EXPECT_EQ(columns[25].m_hidden, 0);
    for (int c : {50, 51}) {
        EXPECT_EQ(columns[c].m_mode, 6);
        EXPECT_EQ(columns[c].m_selected, columns[c].m_shown);
    }
    EXPECT_EQ(columns[52].m_shown, 0);
    EXPECT_EQ(columns[0].m_shown + columns[0].m_hidden + columns[99].m_shown, 0);

    // Zoomed in on 10 s to 20 s: the item at 10 s fills a tenth of the strip, the one at 50 s is off it.
    const CTimelineScale closer = TimelineTestScale(100.0, 100, 10.0, 10.0);
    const std::vector<CTimelineItems::Column> zoomed = items.Columns(closer, area);
    EXPECT_EQ(zoomed[0].m_mode, 1);
    EXPECT_EQ(zoomed[1].m_mode, 1);
    EXPECT_EQ(zoomed[2].m_mode, -1);
    EXPECT_EQ(zoomed[2].m_hidden, CTimelineItems::BarHeight(items.Bar(4).m_level, area));
    EXPECT_EQ(zoomed[5].m_mode, 7); // the lower item at 10.5 s is alone there
    EXPECT_EQ(zoomed[5].m_shown, CTimelineItems::BarHeight(items.Bar(1).m_level, area));
    EXPECT_EQ(zoomed[99].m_hidden, 0); // the item from 20 s starts where the view ends
    for (const CTimelineItems::Column& column : zoomed)
        EXPECT_EQ(column.m_selected, 0);
}

struct BarHeightCase {
    const char* name;
    float level;
    int area;
    int height;
};

const BarHeightCase kBarHeightCases[] = {
    {"Weakest", 0.0F, 53, CTimelineItems::kMinBarHeight},
    {"Strongest", 1.0F, 53, 53},
    {"Half", 0.5F, 53, 28},
    {"AreaSmallerThanTheLeastBar", 1.0F, 2, 2},
};

class TimelineBarHeightTest : public testing::TestWithParam<BarHeightCase> {};

TEST_P(TimelineBarHeightTest, BarHeightFollowsTheLevel)
{
    EXPECT_EQ(CTimelineItems::BarHeight(GetParam().level, GetParam().area), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(TimelineItems, TimelineBarHeightTest, testing::ValuesIn(kBarHeightCases), CaseName());

struct HitCase {
    const char* name;
    double x;
    int fromBottom;
    int item;
    bool shown;
};

const HitCase kHitCases[] = {
    {"InsideAShownBarOverAHiddenOne", 110.0, 10, 0, true},
    {"TheHiddenBarBeyondIt", 125.0, 10, 1, false},
    {"NarrowBar", 300.0, 1, 2, true},
    {"NarrowBar_TwoPixelsOff", 303.0, 1, 2, true},
    {"BesideTheNarrowBar", 306.0, 1, -1, false},
    {"AboveTheLowBar", 300.0, 20, -1, false},
    {"ALoneHiddenBar", 610.0, 5, 3, false},
    {"BetweenBars", 200.0, 5, -1, false},
    {"BelowTheBars", 110.0, -10, -1, false},
    {"TheNearerOfTwoShownBars_Left", 450.5, 5, 4, true},
    {"TheNearerOfTwoShownBars_Right", 451.2, 5, 5, true},
};

class TimelineHitTest : public testing::TestWithParam<HitCase> {};

TEST_P(TimelineHitTest, HitTestFindsTheItemUnderAClick)
{
    const HitCase& c = GetParam();
    // Ten pixels a second; a 50-pixel bar area.
    const CTimelineScale scale = TimelineTestScale(100.0, 1000, 0.0, 100.0);
    LogList logs = {TimelineLogItem(10.0, 2.0, 0),     TimelineLogItem(11.0, 2.0, 0),
                    TimelineLogItem(30.0, 0.05, -255), TimelineLogItem(60.0, 2.0, -100),
                    TimelineLogItem(44.0, 1.0, -100),  TimelineLogItem(45.15, 1.0, -100)};
    CTimelineItems items;
    items.Set(logs);
    items.SetShown({0, 2, 4, 5});
    const CTimelineItems::Hit hit = items.HitTest(scale, c.x, c.fromBottom, 50, 2);
    EXPECT_EQ(hit.m_item, c.item);
    if (c.item >= 0) {
        EXPECT_EQ(hit.m_shown, c.shown);
    }
}

INSTANTIATE_TEST_SUITE_P(TimelineItems, TimelineHitTest, testing::ValuesIn(kHitCases), CaseName());

} // namespace
