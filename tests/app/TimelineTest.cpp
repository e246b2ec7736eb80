// The timeline strip on its own: its mouse and keys, the clicks it reports and its tooltips. Its axis and items
// are tested in tests/loglist.

#include <cmath>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "app/timeline/TimelineWidget.h"
#include "tests/loglist/TimelineLogItems.h"

class TimelineTest : public QObject {
    Q_OBJECT
private slots:
    void Widget_WheelZoomsAroundThePointer_DragPans_HomeAndDoubleClickShowAll()
    {
        CTimelineWidget strip;
        strip.resize(1002, 72);
        const LogList logs = {TimelineLogItem(600.0, 30.0, -50), TimelineLogItem(1800.0, 5.0, -80),
                              TimelineLogItem(3000.0, 10.0, -20)};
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
        const LogList logs = {TimelineLogItem(600.0, 60.0, 0, "D-STAR"), TimelineLogItem(1800.0, 60.0, 0, "P25")};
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
