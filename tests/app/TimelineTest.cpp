// The timeline on its own: the axis that maps recording time to pixels at every zoom, its ticks and labels, the
// bars that items become, what falls on each pixel column, which item a click hits, and the strip's own mouse and
// keys.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "app/timeline/TimelineItems.h"
#include "app/timeline/TimelineScale.h"
#include "app/timeline/TimelineWidget.h"

namespace {

// An item of a recording: its audio at start seconds (whole days included), length seconds long.
LogItem MakeItem(double start, double length, int level, const char* mode = "DMR")
{
    LogItem item;
    const auto days = static_cast<int64_t>(start / 86400.0);
    const double inDay = start - static_cast<double>(days) * 86400.0;
    const auto hundredths = static_cast<long long>(std::llround(inDay * 100.0));
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", hundredths / 360000, hundredths / 6000 % 60,
                  hundredths / 100 % 60, hundredths % 100);
    item[LogAudioStart] = text;
    item.SetAudioDays(days);
    std::snprintf(text, sizeof text, "%7.3f", length);
    item[LogAudioLength] = text;
    std::snprintf(text, sizeof text, "%04d", level);
    item[LogLevel] = text;
    item[LogMode] = mode;
    item[LogStart] = "2024/05/01 12:00:00";
    item[LogFrequency] = " 145.000000";
    item[LogInformation] = "CC:01 <b>";
    return item;
}

CTimelineScale Scale(double total, int width, double start, double span)
{
    CTimelineScale scale;
    scale.SetTotal(total);
    scale.SetWidth(width);
    scale.SetView(start, span);
    return scale;
}

} // namespace

class TimelineTest : public QObject {
    Q_OBJECT
private slots:
    void Scale_MapsSecondsToPixelsAndBack_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("x");
        QTest::newRow("whole hour, start") << 3600.0 << 1000 << 0.0 << 3600.0 << 0.0 << 0.0;
        QTest::newRow("whole hour, middle") << 3600.0 << 1000 << 0.0 << 3600.0 << 1800.0 << 500.0;
        QTest::newRow("whole hour, end") << 3600.0 << 1000 << 0.0 << 3600.0 << 3600.0 << 1000.0;
        QTest::newRow("one minute at 30 min") << 3600.0 << 600 << 1800.0 << 60.0 << 1830.0 << 300.0;
        QTest::newRow("left of the view") << 3600.0 << 600 << 1800.0 << 60.0 << 1790.0 << -100.0;
        QTest::newRow("ten seconds, closest") << 3600.0 << 1000 << 100.0 << 10.0 << 105.0 << 500.0;
        QTest::newRow("closer than allowed: 10 s") << 3600.0 << 1000 << 100.0 << 1.0 << 101.0 << 100.0;
        QTest::newRow("past the end: held inside") << 3600.0 << 1000 << 3590.0 << 60.0 << 3600.0 << 1000.0;
        QTest::newRow("before the start: held inside") << 3600.0 << 1000 << -50.0 << 100.0 << 50.0 << 500.0;
        QTest::newRow("wider than the recording: whole") << 3600.0 << 1000 << 500.0 << 9000.0 << 900.0 << 250.0;
        QTest::newRow("three days, second day") << 259200.0 << 1296 << 0.0 << 259200.0 << 86400.0 << 432.0;
        QTest::newRow("three days, zoomed on day 2") << 259200.0 << 1000 << 86400.0 << 3600.0 << 88200.0 << 500.0;
        QTest::newRow("shorter than 10 s: whole") << 4.0 << 400 << 0.0 << 1.0 << 1.0 << 100.0;
    }
    void Scale_MapsSecondsToPixelsAndBack()
    {
        QFETCH(double, total);
        QFETCH(int, width);
        QFETCH(double, start);
        QFETCH(double, span);
        QFETCH(double, seconds);
        QFETCH(double, x);
        const CTimelineScale scale = Scale(total, width, start, span);
        QCOMPARE(scale.X(seconds), x);
        QCOMPARE(scale.Seconds(x), seconds);
        QVERIFY(scale.ViewStart() >= 0.0);
        QVERIFY(scale.ViewStart() + scale.ViewSpan() <= total);
    }

    void Scale_ZoomKeepsTheSecondUnderThePointer_WithinLimits()
    {
        CTimelineScale scale = Scale(3600.0, 1000, 0.0, 3600.0);
        scale.ZoomAt(250.0, 0.5);
        QCOMPARE(scale.ViewSpan(), 1800.0);
        QCOMPARE(scale.Seconds(250.0), 900.0);
        // All the way in: about ten seconds across, the pointer's second still under it.
        for (int i = 0; i < 20; ++i)
            scale.ZoomAt(250.0, 0.5);
        QCOMPARE(scale.ViewSpan(), CTimelineScale::kMinSpan);
        QVERIFY(std::abs(scale.Seconds(250.0) - 900.0) < 1e-6);
        // And out again: never more than the recording.
        for (int i = 0; i < 30; ++i)
            scale.ZoomAt(900.0, 2.0);
        QVERIFY(scale.ShowsAll());
        QCOMPARE(scale.ViewStart(), 0.0);
    }

    void Scale_PanFollowsTheDrag_StopsAtTheEnds()
    {
        CTimelineScale scale = Scale(3600.0, 1000, 1000.0, 100.0);
        scale.Pan(100.0); // the recording moves right: earlier time comes into view
        QCOMPARE(scale.ViewStart(), 990.0);
        scale.Pan(-300.0);
        QCOMPARE(scale.ViewStart(), 1020.0);
        scale.Pan(1e9);
        QCOMPARE(scale.ViewStart(), 0.0);
        scale.Pan(-1e9);
        QCOMPARE(scale.ViewStart(), 3500.0);
        QCOMPARE(scale.ViewSpan(), 100.0);
    }

    void Scale_TicksStayApartAtEveryZoom_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("step");
        // 80 pixels for a label on a 1000-pixel strip.
        QTest::newRow("ten seconds") << 3600.0 << 10.0 << 1.0;
        QTest::newRow("two minutes") << 3600.0 << 120.0 << 10.0;
        QTest::newRow("an hour") << 3600.0 << 3600.0 << 300.0;
        QTest::newRow("a day") << 86400.0 << 86400.0 << 7200.0;
        QTest::newRow("three days") << 259200.0 << 259200.0 << 21600.0;
        QTest::newRow("a year") << 365 * 86400.0 << 365 * 86400.0 << 32 * 86400.0;
    }
    void Scale_TicksStayApartAtEveryZoom()
    {
        QFETCH(double, total);
        QFETCH(double, span);
        QFETCH(double, step);
        const CTimelineScale scale = Scale(total, 1000, 0.0, span);
        QCOMPARE(scale.TickStep(80.0), step);
        QVERIFY(scale.X(step) - scale.X(0.0) >= 80.0);
    }

    void Scale_TickLabels_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("start") << 0.0 << "00:00:00";
        QTest::newRow("hh:mm:ss") << 3723.0 << "01:02:03";
        QTest::newRow("last second of a day") << 86399.0 << "23:59:59";
        QTest::newRow("25 hours") << 90000.0 << "1d 01:00:00";
        QTest::newRow("three days less a second") << 259199.0 << "2d 23:59:59";
        QTest::newRow("not a number") << std::nan("") << "00:00:00";
    }
    void Scale_TickLabels()
    {
        QFETCH(double, seconds);
        QFETCH(QString, label);
        QCOMPARE(QString::fromStdString(CTimelineScale::TickLabel(seconds)), label);
    }

    void Items_TakeTheirPlaceLevelAndModeFromTheTexts()
    {
        LogList logs = {MakeItem(3723.45, 2.5, -56, "DMR"), MakeItem(90000.0, 1.0, 0, "XX"),
                        MakeItem(10.0, 1.0, -255, "T98/NXDN"), MakeItem(20.0, 1.0, -100, "TETRA")};
        logs[3][LogAudioLength] = " -1.000"; // an item whose records came from two recordings
        CTimelineItems items;
        items.Set(logs);
        QCOMPARE(items.Size(), std::size_t{4});
        QCOMPARE(items.Bar(0).m_start, 3723.45);
        QCOMPARE(items.Bar(0).m_end, 3725.95);
        QCOMPARE(items.Bar(0).m_mode, uint8_t{7});
        QCOMPARE(items.Bar(0).m_level, static_cast<float>(199.0 / 255.0));
        // Past 24 hours the item sits in its own day; an unknown mode follows the first mode box.
        QCOMPARE(items.Bar(1).m_start, 90000.0);
        QCOMPARE(items.Bar(1).m_mode, uint8_t{0});
        QCOMPARE(items.Bar(1).m_level, 1.0F);
        QCOMPARE(items.Bar(2).m_mode, uint8_t{4});
        QCOMPARE(items.Bar(2).m_level, 0.0F);
        QCOMPARE(items.Bar(3).m_end, items.Bar(3).m_start);
        QCOMPARE(items.Bar(3).m_mode, uint8_t{8});
        QCOMPARE(items.End(), 90001.0);
        QVERIFY(items.IsShown(3));
        QVERIFY(!items.IsSelected(3));
    }

    void Items_ColumnsKeepTheTallestOfEachKind()
    {
        // One second a pixel; the bar area 53 pixels high.
        const CTimelineScale scale = Scale(100.0, 100, 0.0, 100.0);
        const int area = 53;
        LogList logs = {
            MakeItem(10.0, 0.2, 0, "P25"),      // 0: column 10, tallest
            MakeItem(10.5, 0.2, -200, "DMR"),   // 1: column 10, lower
            MakeItem(20.0, 5.0, -100, "DMR"),   // 2: hidden, columns 20 to 24
            MakeItem(50.0, 2.0, -128, "YAESU"), // 3: selected, columns 50 and 51
            MakeItem(10.2, 0.1, -10, "DMR"),    // 4: hidden, column 10
        };
        CTimelineItems items;
        items.Set(logs);
        items.SetShown({0, 1, 3});
        items.SetSelected({3, 2}); // a hidden item is never outlined
        const std::vector<CTimelineItems::Column> columns = items.Columns(scale, area);
        QCOMPARE(columns.size(), std::size_t{100});
        QCOMPARE(columns[10].m_shown, area);
        QCOMPARE(columns[10].m_mode, 1);
        QCOMPARE(columns[10].m_hidden, CTimelineItems::BarHeight(items.Bar(4).m_level, area));
        QCOMPARE(columns[10].m_selected, 0);
        for (int c : {20, 24}) {
            QCOMPARE(columns[c].m_shown, 0);
            QCOMPARE(columns[c].m_mode, -1);
            QVERIFY(columns[c].m_hidden > 0);
            QCOMPARE(columns[c].m_selected, 0);
        }
        // A span that ends on a column's edge stops before it.
        QCOMPARE(columns[25].m_hidden, 0);
        for (int c : {50, 51}) {
            QCOMPARE(columns[c].m_mode, 6);
            QCOMPARE(columns[c].m_selected, columns[c].m_shown);
        }
        QCOMPARE(columns[52].m_shown, 0);
        QCOMPARE(columns[0].m_shown + columns[0].m_hidden + columns[99].m_shown, 0);

        // Zoomed in on 10 s to 20 s: the item at 10 s fills a tenth of the strip, the one at 50 s is off it.
        const CTimelineScale closer = Scale(100.0, 100, 10.0, 10.0);
        const std::vector<CTimelineItems::Column> zoomed = items.Columns(closer, area);
        QCOMPARE(zoomed[0].m_mode, 1);
        QCOMPARE(zoomed[1].m_mode, 1);
        QCOMPARE(zoomed[2].m_mode, -1);
        QCOMPARE(zoomed[2].m_hidden, CTimelineItems::BarHeight(items.Bar(4).m_level, area));
        QCOMPARE(zoomed[5].m_mode, 7); // the lower item at 10.5 s is alone there
        QCOMPARE(zoomed[5].m_shown, CTimelineItems::BarHeight(items.Bar(1).m_level, area));
        QCOMPARE(zoomed[99].m_hidden, 0); // the item from 20 s starts where the view ends
        for (const CTimelineItems::Column& column : zoomed)
            QCOMPARE(column.m_selected, 0);
    }

    void Items_BarHeightFollowsTheLevel_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("height");
        QTest::newRow("weakest") << 0.0F << 53 << CTimelineItems::kMinBarHeight;
        QTest::newRow("strongest") << 1.0F << 53 << 53;
        QTest::newRow("half") << 0.5F << 53 << 28;
        QTest::newRow("area smaller than the least bar") << 1.0F << 2 << 2;
    }
    void Items_BarHeightFollowsTheLevel()
    {
        QFETCH(float, level);
        QFETCH(int, area);
        QFETCH(int, height);
        QCOMPARE(CTimelineItems::BarHeight(level, area), height);
    }

    void Items_HitTestFindsTheItemUnderAClick_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("fromBottom");
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("shown");
        QTest::newRow("inside a shown bar over a hidden one") << 110.0 << 10 << 0 << true;
        QTest::newRow("the hidden bar beyond it") << 125.0 << 10 << 1 << false;
        QTest::newRow("narrow bar") << 300.0 << 1 << 2 << true;
        QTest::newRow("narrow bar, two pixels off") << 303.0 << 1 << 2 << true;
        QTest::newRow("beside the narrow bar") << 306.0 << 1 << -1 << false;
        QTest::newRow("above the low bar") << 300.0 << 20 << -1 << false;
        QTest::newRow("a lone hidden bar") << 610.0 << 5 << 3 << false;
        QTest::newRow("between bars") << 200.0 << 5 << -1 << false;
        QTest::newRow("below the bars") << 110.0 << -10 << -1 << false;
        QTest::newRow("the nearer of two shown bars: left") << 450.5 << 5 << 4 << true;
        QTest::newRow("the nearer of two shown bars: right") << 451.2 << 5 << 5 << true;
    }
    void Items_HitTestFindsTheItemUnderAClick()
    {
        QFETCH(double, x);
        QFETCH(int, fromBottom);
        QFETCH(int, item);
        QFETCH(bool, shown);
        // Ten pixels a second; a 50-pixel bar area.
        const CTimelineScale scale = Scale(100.0, 1000, 0.0, 100.0);
        LogList logs = {MakeItem(10.0, 2.0, 0),    MakeItem(11.0, 2.0, 0),    MakeItem(30.0, 0.05, -255),
                        MakeItem(60.0, 2.0, -100), MakeItem(44.0, 1.0, -100), MakeItem(45.15, 1.0, -100)};
        CTimelineItems items;
        items.Set(logs);
        items.SetShown({0, 2, 4, 5});
        const CTimelineItems::Hit hit = items.HitTest(scale, x, fromBottom, 50, 2);
        QCOMPARE(hit.m_item, item);
        if (item >= 0)
            QCOMPARE(hit.m_shown, shown);
    }

    void Widget_WheelZoomsAroundThePointer_DragPans_HomeAndDoubleClickShowAll()
    {
        CTimelineWidget strip;
        strip.resize(1002, 72);
        const LogList logs = {MakeItem(600.0, 30.0, -50), MakeItem(1800.0, 5.0, -80), MakeItem(3000.0, 10.0, -20)};
        strip.SetItems(logs, 3600.0);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QCOMPARE(strip.Scale().Width(), strip.BarArea().width());
        QVERIFY(strip.Scale().ShowsAll());

        // Four notches forward over 15 minutes in.
        const QRect bars = strip.BarArea();
        const QPointF at(bars.left() + strip.Scale().X(900.0), bars.center().y());
        QWheelEvent wheel(at, strip.mapToGlobal(at), QPoint(), QPoint(0, 4 * 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&strip, &wheel);
        QVERIFY(strip.Scale().ViewSpan() < 3600.0 * 0.5);
        QVERIFY(std::abs(strip.Scale().Seconds(at.x() - bars.left()) - 900.0) < 1e-6);

        // A drag to the left shows later time; a small one is a click, not a drag.
        const double before = strip.Scale().ViewStart();
        const QPoint from(bars.left() + 500, bars.center().y());
        QTest::mousePress(&strip, Qt::LeftButton, {}, from);
        QTest::mouseMove(&strip, from - QPoint(100, 0));
        QTest::mouseRelease(&strip, Qt::LeftButton, {}, from - QPoint(100, 0));
        QVERIFY(std::abs(strip.Scale().ViewStart() - (before + 100 * strip.Scale().ViewSpan() / bars.width())) < 1e-6);

        QTest::keyClick(&strip, Qt::Key_Home);
        QVERIFY(strip.Scale().ShowsAll());

        strip.Scale().SetView(500.0, 200.0);
        // A double-click on empty strip (no bar between 700 s and 1800 s).
        QTest::mouseDClick(&strip, Qt::LeftButton, {}, QPoint(bars.left() + 10, bars.bottom() - 1));
        QVERIFY(strip.Scale().ShowsAll());
    }

    void Widget_ClickReportsShownBars_TooltipNamesTheItem()
    {
        CTimelineWidget strip;
        strip.resize(1002, 72);
        const LogList logs = {MakeItem(600.0, 60.0, 0, "D-STAR"), MakeItem(1800.0, 60.0, 0, "P25")};
        strip.SetItems(logs, 3600.0);
        strip.SetShown({0});
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        std::vector<int> clicked;
        std::vector<int> activated;
        connect(&strip, &CTimelineWidget::ItemClicked, this, [&](int item) { clicked.push_back(item); });
        connect(&strip, &CTimelineWidget::ItemActivated, this, [&](int item) { activated.push_back(item); });
        QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.BarPoint(0));
        QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.BarPoint(1)); // grey: nothing
        QTest::mouseDClick(&strip, Qt::LeftButton, {}, strip.BarPoint(1));
        QTest::mouseDClick(&strip, Qt::LeftButton, {}, strip.BarPoint(0));
        QCOMPARE(clicked, std::vector<int>{0});
        QCOMPARE(activated, std::vector<int>{0});
        // Texts go into the tooltip as text, whatever they hold.
        const QString shown = strip.ToolTipText(strip.BarPoint(0));
        QVERIFY2(shown.contains("D-STAR") && shown.contains("145.000000") && shown.contains("2024/05/01 12:00:00") &&
                     shown.contains("0000") && shown.contains("CC:01 &lt;b&gt;") && !shown.contains("hidden"),
                 qPrintable(shown));
        QVERIFY(strip.ToolTipText(strip.BarPoint(1)).contains("hidden by the filters"));
        // Away from the bars: the legend names every mode.
        const QString legend = strip.ToolTipText(QPoint(strip.BarArea().left() + 5, strip.BarArea().center().y()));
        for (int k = 1; k <= CTimelineItems::kModeCount; ++k)
            QVERIFY2(legend.contains(QString::fromLatin1(ModeTable[k])), ModeTable[k]);
    }
};

QTEST_MAIN(TimelineTest)
#include "TimelineTest.moc"
