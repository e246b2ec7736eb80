// The timeline's axis: recording time to pixels and back at every zoom, the zoom and pan limits, the ticks and their
// labels.

#include "loglist/TimelineScale.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/loglist/TimelineLogItems.h"
#include "tests/support/CaseName.h"

namespace {

// One mapping case: the axis and the view it is asked for, plus a time and the pixel it must map
// to both ways.
struct MapCase {
    const char* name;
    double total;
    int width;
    double start; // the view asked for
    double span;
    double seconds;
    double x;
};

// Asked-for views are corrected before mapping. A span of 1 s becomes kMinSpan, so 1000 px / 10 s
// places 101 s at 100. A start of 3590 + 60 is pulled back to 3540, so 3600 s lands at 1000. A
// start of -50 becomes 0. A span of 9000 is cut to the whole 3600 s, so 900 s lands at 250. A 4 s
// recording shows all of it: 400 px / 4 s places 1 s at 100.
const MapCase kMapCases[] = {
    {"WholeHour_Start", 3600.0, 1000, 0.0, 3600.0, 0.0, 0.0},
    {"WholeHour_Middle", 3600.0, 1000, 0.0, 3600.0, 1800.0, 500.0},
    {"WholeHour_End", 3600.0, 1000, 0.0, 3600.0, 3600.0, 1000.0},
    {"OneMinuteAt30Min", 3600.0, 600, 1800.0, 60.0, 1830.0, 300.0},
    {"LeftOfTheView", 3600.0, 600, 1800.0, 60.0, 1790.0, -100.0},
    {"TenSeconds_Closest", 3600.0, 1000, 100.0, 10.0, 105.0, 500.0},
    {"CloserThanAllowed_TenSeconds", 3600.0, 1000, 100.0, 1.0, 101.0, 100.0},
    {"PastTheEnd_HeldInside", 3600.0, 1000, 3590.0, 60.0, 3600.0, 1000.0},
    {"BeforeTheStart_HeldInside", 3600.0, 1000, -50.0, 100.0, 50.0, 500.0},
    {"WiderThanTheRecording_Whole", 3600.0, 1000, 500.0, 9000.0, 900.0, 250.0},
    {"ThreeDays_SecondDay", 259200.0, 1296, 0.0, 259200.0, 86400.0, 432.0},
    {"ThreeDays_ZoomedOnDay2", 259200.0, 1000, 86400.0, 3600.0, 88200.0, 500.0},
    {"ShorterThan10s_Whole", 4.0, 400, 0.0, 1.0, 1.0, 100.0},
};

class TimelineScaleMapTest : public testing::TestWithParam<MapCase> {};

TEST_P(TimelineScaleMapTest, MapsSecondsToPixelsAndBack)
{
    const MapCase& c = GetParam();
    const CTimelineScale scale = TimelineTestScale(c.total, c.width, c.start, c.span);
    EXPECT_DOUBLE_EQ(scale.X(c.seconds), c.x);
    EXPECT_DOUBLE_EQ(scale.Seconds(c.x), c.seconds);
    // After correction, the view always lies within the recording.
    EXPECT_GE(scale.ViewStart(), 0.0);
    EXPECT_LE(scale.ViewStart() + scale.ViewSpan(), c.total);
}

INSTANTIATE_TEST_SUITE_P(TimelineScale, TimelineScaleMapTest, testing::ValuesIn(kMapCases), CaseName());

TEST(TimelineScale, ZoomKeepsTheSecondUnderThePointer_WithinLimits)
{
    CTimelineScale scale = TimelineTestScale(3600.0, 1000, 0.0, 3600.0);
    // Halving the span at x 250, where 900 s sits, gives a span of 1800 with the start at 450, so
    // 900 s is still at x 250.
    scale.ZoomAt(250.0, 0.5);
    EXPECT_DOUBLE_EQ(scale.ViewSpan(), 1800.0);
    EXPECT_DOUBLE_EQ(scale.Seconds(250.0), 900.0);
    // All the way in: about ten seconds across, the pointer's second still under it.
    for (int i = 0; i < 20; ++i)
        scale.ZoomAt(250.0, 0.5);
    // Twenty more halvings stop at kMinSpan rather than going below it.
    EXPECT_DOUBLE_EQ(scale.ViewSpan(), CTimelineScale::kMinSpan);
    EXPECT_LT(std::abs(scale.Seconds(250.0) - 900.0), 1e-6);
    // And out again: never more than the recording.
    for (int i = 0; i < 30; ++i)
        scale.ZoomAt(900.0, 2.0);
    // Zooming out stops at the whole recording, starting at 0.
    EXPECT_TRUE(scale.ShowsAll());
    EXPECT_DOUBLE_EQ(scale.ViewStart(), 0.0);
}

TEST(TimelineScale, PanFollowsTheDrag_StopsAtTheEnds)
{
    // The view covers 1000 s to 1100 s at 1000 px, which is 10 px a second.
    CTimelineScale scale = TimelineTestScale(3600.0, 1000, 1000.0, 100.0);
    scale.Pan(100.0); // the recording moves right: earlier time comes into view
    EXPECT_DOUBLE_EQ(scale.ViewStart(), 990.0);
    // A drag of -300 px moves the view 30 s later, from 990 to 1020.
    scale.Pan(-300.0);
    EXPECT_DOUBLE_EQ(scale.ViewStart(), 1020.0);
    // Huge drags clamp the start to 0 and to total minus span, which is 3500. The span stays 100.
    scale.Pan(1e9);
    EXPECT_DOUBLE_EQ(scale.ViewStart(), 0.0);
    scale.Pan(-1e9);
    EXPECT_DOUBLE_EQ(scale.ViewStart(), 3500.0);
    EXPECT_DOUBLE_EQ(scale.ViewSpan(), 100.0);
}

// One tick case: the recording, the span shown on a 1000-pixel strip, and the step expected for
// 80-pixel labels.
struct TickCase {
    const char* name;
    double total;
    double span;
    double step;
};

// 80 pixels for a label on a 1000-pixel strip.
const TickCase kTickCases[] = {
    {"TenSeconds", 3600.0, 10.0, 1.0},          {"TwoMinutes", 3600.0, 120.0, 10.0},
    {"AnHour", 3600.0, 3600.0, 300.0},          {"ADay", 86400.0, 86400.0, 7200.0},
    {"ThreeDays", 259200.0, 259200.0, 21600.0}, {"AYear", 365 * 86400.0, 365 * 86400.0, 32 * 86400.0},
};

class TimelineTickTest : public testing::TestWithParam<TickCase> {};

TEST_P(TimelineTickTest, TicksStayApartAtEveryZoom)
{
    const TickCase& c = GetParam();
    const CTimelineScale scale = TimelineTestScale(c.total, 1000, 0.0, c.span);
    EXPECT_DOUBLE_EQ(scale.TickStep(80.0), c.step);
    // For example, TwoMinutes gives 1000 px / 120 s = 8.33 px a second, so 10 s ticks are about 83
    // px apart. The year case gives 32 days at about 87.7 px.
    EXPECT_GE(scale.X(c.step) - scale.X(0.0), 80.0);
}

INSTANTIATE_TEST_SUITE_P(TimelineScale, TimelineTickTest, testing::ValuesIn(kTickCases), CaseName());

struct LabelCase {
    const char* name;
    double seconds;
    const char* label;
};

// Past a day, the label gains a day-count prefix, so 90000 s is one day and one hour. NaN is
// labelled as 0.
const LabelCase kLabelCases[] = {
    {"Start", 0.0, "00:00:00"},
    {"HhMmSs", 3723.0, "01:02:03"},
    {"LastSecondOfADay", 86399.0, "23:59:59"},
    {"TwentyFiveHours", 90000.0, "1d 01:00:00"},
    {"ThreeDaysLessASecond", 259199.0, "2d 23:59:59"},
    {"NotANumber", std::nan(""), "00:00:00"},
};

class TimelineLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(TimelineLabelTest, TickLabels)
{
    EXPECT_EQ(CTimelineScale::TickLabel(GetParam().seconds), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(TimelineScale, TimelineLabelTest, testing::ValuesIn(kLabelCases), CaseName());

} // namespace
