// The timeline strip: painting 100,000 items, and a keystroke in the Frequency filter of a window whose timeline
// shows them, the list's filter pass, its rebuild and both repaints included. Target: 16 ms each (one frame at
// 60 Hz). Runs on the offscreen platform unless another one is asked for.

#include <cstdio>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTreeView>

#include "app/common/IFileChooser.h"
#include "app/common/IMessageBox.h"
#include "app/main/KolvaneDlg.h"
#include "app/timeline/TimelineWidget.h"
#include "audio/ISoundPlayer.h"
#include "bench/app/BenchWindow.h"

namespace {

constexpr double kTargetMs = 16.0;

// Items as a receiver logs a busy channel for four days: one every 3.6 s, lasting 1 to 13 s (so neighbours overlap),
// all modes and levels; the frequencies hold "145." in one item of four.
LogList MakeItems(int count)
{
    static const char* const kModes[] = {"ANALOG", "P25", "D-STAR", "EJ-47", "T98/NXDN", "dPMR", "YAESU", "DMR"};
    LogList items(static_cast<std::size_t>(count));
    char text[64];
    for (int i = 0; i < count; ++i) {
        LogItem& item = items[static_cast<std::size_t>(i)];
        const long long tenths = i * 36LL;
        const long long second = tenths / 10;
        std::snprintf(text, sizeof text, "2024/05/%02lld %02lld:%02lld:%02lld", 1 + second / 86400, second / 3600 % 24,
                      second / 60 % 60, second % 60);
        item[LogStart] = text;
        item[LogEnd] = text;
        std::snprintf(text, sizeof text, "%11.6f", (i % 4 == 0 ? 145.0 : 430.0) + (i % 80) * 0.0125);
        item[LogFrequency] = text;
        std::snprintf(text, sizeof text, "%04d", -(i * 37 % 256));
        item[LogLevel] = text;
        item[LogMode] = kModes[i % 8];
        item[LogInformation] = "CC:01 ";
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", second / 3600 % 24, second / 60 % 60,
                      second % 60, tenths % 10 * 10);
        item[LogAudioStart] = text;
        item.SetAudioDays(second / 86400);
        std::snprintf(text, sizeof text, "%7.3f", 1.0 + (i % 49) * 0.25);
        item[LogAudioLength] = text;
    }
    return items;
}

// The strip alone, as wide as in a maximised window on a common screen, with every fourth item hidden and a few
// selected, painted into an image.
void BM_TimelinePaint(benchmark::State& state)
{
    const LogList logs = MakeItems(static_cast<int>(state.range(0)));
    CTimelineWidget strip;
    strip.resize(1900, 72);
    strip.SetItems(logs, 0.0);
    std::vector<int> shown;
    for (int i = 0; i < static_cast<int>(logs.size()); ++i) {
        if (i % 4 != 0)
            shown.push_back(i);
    }
    strip.SetShown(shown);
    strip.SetSelected({1, 2, 3, 1001});
    strip.SetPlayhead(1001, strip.Items().Bar(1001).m_start + 1.0);
    if (state.range(1) != 0)
        strip.Scale().SetView(strip.Scale().Total() / 2, 600.0);
    QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        strip.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["items"] = static_cast<double>(logs.size());
}
BENCHMARK(BM_TimelinePaint)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->ArgNames({"items", "zoomed"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Counts the strip's paints, to show that each keystroke repaints it.
class CPaintCounter : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }
    int m_paints = 0;
};

// One keystroke in the Frequency filter of the shown main window: the filter pass, the list rebuilt, the timeline
// told what is hidden now, and the window's repaint with both; once more with the strip hidden, for its share.
void BM_KeystrokeWithTimeline(benchmark::State& state)
{
    CNoPlayer player;
    CSilentBox box;
    CNoChooser chooser;
    CKolvaneDlg dlg(player, &box, &chooser);
    dlg.resize(1900, 1000);
    dlg.show();
    // Without the strip on screen, for its share of the keystroke.
    if (state.range(1) == 0)
        dlg.m_timeline->hide();
    dlg.m_allLogs = MakeItems(static_cast<int>(state.range(0)));
    dlg.m_chkFreqAll->setChecked(false);
    dlg.RefreshLogList();
    QCoreApplication::processEvents();
    CPaintCounter counter;
    dlg.m_timeline->installEventFilter(&counter);
    bool longer = false;
    for (auto _ : state) {
        // Every item, then the quarter that holds "145.", and back.
        dlg.m_editFreq->setText(longer ? QStringLiteral("145.") : QStringLiteral("1"));
        longer = !longer;
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = dlg.m_listLog->model()->rowCount();
    state.counters["strip paints per keystroke"] =
        static_cast<double>(counter.m_paints) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KeystrokeWithTimeline)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->ArgNames({"items", "strip"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// A console reporter that also prints each figure against the target.
class CTargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double ms = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            const double cpuMs = run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                 benchmark::GetTimeUnitMultiplier(run.time_unit);
            // On a busy shared machine the time on the clock includes other programs' turns; the processor time
            // of this one is printed beside it.
            std::printf("%s: %.2f ms (%.2f ms of processor time), %.2f of the %.0f ms target\n",
                        run.benchmark_name().c_str(), ms, cpuMs, ms / kTargetMs, kTargetMs);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CTargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
