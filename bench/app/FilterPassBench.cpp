// A filter pass with the list rebuilt, as every keystroke in the Frequency and Information edits runs one. Targets: at
// most 50 ms for 10,000 items; over 100,000 items, with the list painted once, a median of at most 16 ms (one frame at
// 60 Hz). Runs on the offscreen platform unless another one is asked for.
// A keystroke in the Name filter: the filter pass over 100,000 items with a channel list of 2,000 lines and the rule
// of each item looked up at the load (CLogFilter's m_nameFilter, m_channels and m_itemRules), beside the same pass
// with a Frequency filter; the target is that of the Frequency keystroke, 16 ms, of which the list's painting takes
// the same share whichever edit was typed in.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTreeView>

#include "bench/BenchMeasure.h"
#include "app/common/ChannelBook.h"
#include "app/main/KolvaneDlg.h"
#include "bench/app/BenchWindow.h"
#include "decode/Console.h"
#include "loglist/ChannelList.h"
#include "loglist/LogFilter.h"

namespace {

constexpr double kTargetMs = 50.0;

// Items as a long recording gives them; every frequency holds "14", so both typed texts keep all of them.
LogList MakeItems(int count)
{
    static const char* const kModes[] = {"ANALOG", "P25", "D-STAR", "EJ-47", "T98/NXDN", "dPMR", "YAESU", "DMR"};
    static const char* const kInfos[] = {
        "NFM CTCSS:88.5", "NAC:0x293 ", "CQCQCQ JA1ABC  /ID51 HELLO THERE       ", "", "RAN:001 UC:012 ", "",
        "MODE:DN ",       "CC:01 "};
    LogList items(static_cast<std::size_t>(count));
    char text[64];
    for (int i = 0; i < count; ++i) {
        LogItem& item = items[static_cast<std::size_t>(i)];
        const int second = i * 7;
        std::snprintf(text, sizeof text, "2024/05/%02d %02d:%02d:%02d", 1 + second / 86400 % 28, second / 3600 % 24,
                      second / 60 % 60, second % 60);
        item[LogStart] = text;
        item[LogEnd] = text;
        std::snprintf(text, sizeof text, "%11.6f", 140.0 + (i % 800) * 0.0125);
        item[LogFrequency] = text;
        std::snprintf(text, sizeof text, "%04d", -(20 + i % 100));
        item[LogLevel] = text;
        item[LogMode] = kModes[i % 8];
        item[LogInformation] = kInfos[i % 8];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", second / 3600 % 24, second / 60 % 60, second % 60,
                      i % 100);
        item[LogAudioStart] = text;
        std::snprintf(text, sizeof text, "%7.3f", 1.0 + (i % 50) * 0.25);
        item[LogAudioLength] = text;
    }
    return items;
}

// The window holding count items.
struct CItemsWindow : CBenchWindow {
    explicit CItemsWindow(int count) { m_dlg.m_allLogs = MakeItems(count); }
};

void BM_FrequencyKeystroke(benchmark::State& state)
{
    CItemsWindow window(static_cast<int>(state.range(0)));
    CKolvaneDlg& dlg = window.m_dlg;
    dlg.m_chkFreqAll->setChecked(false);
    dlg.RefreshLogList();
    bool longer = false;
    for (auto _ : state) {
        // One keystroke: the text changes, and a whole pass with its list rebuild runs inside setText.
        dlg.m_editFreq->setText(longer ? QStringLiteral("14") : QStringLiteral("1"));
        longer = !longer;
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = dlg.m_listLog->model()->rowCount();
}
BENCHMARK(BM_FrequencyKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Counts the paints of a widget.
class CPaintCounter : public QObject {
public:
    int m_paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return QObject::eventFilter(watched, event);
    }
};

// The median keystroke over many items, each with the list updated and painted once, against one frame at 60 Hz: on
// the wall clock, and in this thread's processor time, which leaves out the time other programs on a busy machine
// take the processor away.
double g_keystrokeMedianMs = -1.0;
double g_keystrokeCpuMedianMs = -1.0;

double ThreadCpuMs()
{
    return CpuSeconds(CLOCK_THREAD_CPUTIME_ID) * 1e3;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
constexpr double kKeystrokeTargetMs = 16.0;

void BM_FrequencyKeystrokePainted(benchmark::State& state)
{
    CItemsWindow window(static_cast<int>(state.range(0)));
    CKolvaneDlg& dlg = window.m_dlg;
    dlg.m_chkFreqAll->setChecked(false);
    dlg.RefreshLogList();
    QCoreApplication::processEvents();
    CPaintCounter counter;
    dlg.m_listLog->viewport()->installEventFilter(&counter);
    std::vector<double> times;
    std::vector<double> cpuTimes;
    bool longer = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        dlg.m_editFreq->setText(longer ? QStringLiteral("14") : QStringLiteral("1"));
        longer = !longer;
        // The pass has reset the rows; the view lays them out and paints the screenful it shows.
        dlg.m_listLog->viewport()->repaint();
        cpuTimes.push_back(ThreadCpuMs() - cpuStart);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        QCoreApplication::processEvents();
    }
    dlg.m_listLog->viewport()->removeEventFilter(&counter);
    g_keystrokeMedianMs = Median(times);
    g_keystrokeCpuMedianMs = Median(cpuTimes);
    state.counters["rows"] = dlg.m_listLog->model()->rowCount();
    state.counters["median_ms"] = g_keystrokeMedianMs;
    state.counters["cpu_median_ms"] = g_keystrokeCpuMedianMs;
    state.counters["paints"] =
        benchmark::Counter(static_cast<double>(counter.m_paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrequencyKeystrokePainted)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The list rebuild alone, to tell the view's share of a keystroke from the filter's.
void BM_ShowLogList(benchmark::State& state)
{
    CItemsWindow window(static_cast<int>(state.range(0)));
    CKolvaneDlg& dlg = window.m_dlg;
    dlg.m_shownLogs.resize(dlg.m_allLogs.size());
    std::iota(dlg.m_shownLogs.begin(), dlg.m_shownLogs.end(), 0u);
    for (auto _ : state) {
        dlg.ShowLogList();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = dlg.m_listLog->model()->rowCount();
}
BENCHMARK(BM_ShowLogList)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A channel list of 2,000 lines over MakeItems' 800 frequencies: a rule of each frequency (half of them "Dispatch",
// half "Port"), then rules of a frequency and a mode for each, and rules of frequencies no item has up to 2,000.
std::string MakeChannelListText()
{
    std::string text = "Frequency,Mode,Match,Name,Group\n";
    char line[128];
    for (int k = 0; k < 800; ++k) {
        std::snprintf(line, sizeof line, "%.6f,,,%s %d,Group %d\n", 140.0 + k * 0.0125, k % 2 ? "Port" : "Dispatch", k,
                      k % 20);
        text += line;
    }
    static const char* const kModes[] = {"ANALOG", "P25", "D-STAR", "EJ-47", "T98/NXDN", "dPMR", "YAESU", "DMR"};
    for (int k = 0; k < 800; ++k) {
        std::snprintf(line, sizeof line, "%.6f,%s,,%s %d %s,Group %d\n", 140.0 + k * 0.0125, kModes[k % 8],
                      k % 2 ? "Port" : "Dispatch", k, kModes[k % 8], k % 20);
        text += line;
    }
    for (int k = 0; k < 400; ++k) {
        std::snprintf(line, sizeof line, "%.6f,,,Unheard %d,\n", 400.0 + k * 0.0125, k);
        text += line;
    }
    return text;
}

// The medians of the passes over 100,000 items, per filter: on the wall clock and in this thread's processor time.
struct PassMedians {
    double wall = -1.0;
    double cpu = -1.0;
    double shown = 0.0;
};
PassMedians g_namePass;
PassMedians g_frequencyPass;

// One filter pass per keystroke, the typed text alternating between two lengths, as the window's pass runs it (the
// list's rebuild and painting are the Frequency keystroke's above).
void FilterPasses(benchmark::State& state, bool byName, PassMedians& medians)
{
    const LogList items = MakeItems(static_cast<int>(state.range(0)));
    const CChannelList channels = CChannelList::Parse(MakeChannelListText());
    std::vector<int32_t> rules;
    channels.AppendRulesOf(items, rules);
    CLogFilter filter;
    filter.SetDefault();
    filter.m_channels = &channels;
    filter.m_itemRules = &rules;
    Console console;
    LogIndexList shown;
    std::vector<double> times;
    std::vector<double> cpuTimes;
    bool longer = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        (byName ? filter.m_nameFilter : filter.m_freqFilter) = byName ? (longer ? "Disp" : "D") : (longer ? "14" : "1");
        longer = !longer;
        filter.Apply(items, shown, console);
        benchmark::DoNotOptimize(shown.data());
        cpuTimes.push_back(ThreadCpuMs() - cpuStart);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    medians.wall = Median(times);
    medians.cpu = Median(cpuTimes);
    medians.shown = static_cast<double>(shown.size());
    state.counters["shown"] = medians.shown;
    state.counters["median_ms"] = medians.wall;
    state.counters["cpu_median_ms"] = medians.cpu;
}

void BM_NameFilterPass(benchmark::State& state)
{
    FilterPasses(state, true, g_namePass);
}
BENCHMARK(BM_NameFilterPass)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FrequencyFilterPass(benchmark::State& state)
{
    FilterPasses(state, false, g_frequencyPass);
}
BENCHMARK(BM_FrequencyFilterPass)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The window's keystroke in the Name edit over 100,000 items, the list painted, with the channel list above in the
// main window's book: the pass, the list's rebuild and its Name column, as the Frequency keystroke's above.
PassMedians g_nameKeystroke;

void BM_NameKeystrokePainted(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString listPath = folder.filePath(QStringLiteral("channels.csv"));
    QFile list(listPath);
    const std::string text = MakeChannelListText();
    if (!list.open(QIODevice::WriteOnly) ||
        list.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        state.SkipWithError("cannot write the channel list");
        return;
    }
    list.close();
    CItemsWindow window(static_cast<int>(state.range(0)));
    CKolvaneDlg& dlg = window.m_dlg;
    dlg.ChannelBook().Load(listPath.toStdString(), true);
    dlg.RefreshLogList();
    QCoreApplication::processEvents();
    std::vector<double> times;
    std::vector<double> cpuTimes;
    bool longer = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        dlg.m_editName->setText(longer ? QStringLiteral("Disp") : QStringLiteral("D"));
        longer = !longer;
        dlg.m_listLog->viewport()->repaint();
        cpuTimes.push_back(ThreadCpuMs() - cpuStart);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        QCoreApplication::processEvents();
    }
    g_nameKeystroke.wall = Median(times);
    g_nameKeystroke.cpu = Median(cpuTimes);
    g_nameKeystroke.shown = dlg.m_listLog->model()->rowCount();
    state.counters["rows"] = g_nameKeystroke.shown;
    state.counters["median_ms"] = g_nameKeystroke.wall;
    state.counters["cpu_median_ms"] = g_nameKeystroke.cpu;
}
BENCHMARK(BM_NameKeystrokePainted)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A console reporter that also prints each pass's time against the target.
class CTargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The 50 ms target is that of the 10,000-item pass; the 100,000-item keystroke has its median line.
            const std::string name = run.benchmark_name();
            const bool tenThousand = name.find("/10000/") != std::string::npos ||
                                     (name.size() >= 6 && name.compare(name.size() - 6, 6, "/10000") == 0);
            if (!tenThousand)
                continue;
            const double ms = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::printf("%s: %.2f ms, %.2f of the %.0f ms target\n", run.benchmark_name().c_str(), ms, ms / kTargetMs,
                        kTargetMs);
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
    if (g_keystrokeMedianMs >= 0.0) {
        std::printf("keystroke over 100,000 items, list updated and painted: median %.2f ms wall, %.2f ms CPU "
                    "(target <= %.0f ms) %s\n",
                    g_keystrokeMedianMs, g_keystrokeCpuMedianMs, kKeystrokeTargetMs,
                    g_keystrokeCpuMedianMs <= kKeystrokeTargetMs ? "PASS" : "MISS");
    }
    if (g_nameKeystroke.wall >= 0.0) {
        std::printf("keystroke in the Name edit over 100,000 items, a channel list of 2,000 lines, list updated and "
                    "painted: median %.2f ms wall, %.2f ms CPU (target <= %.0f ms) %s\n",
                    g_nameKeystroke.wall, g_nameKeystroke.cpu, kKeystrokeTargetMs,
                    g_nameKeystroke.cpu <= kKeystrokeTargetMs ? "PASS" : "MISS");
    }
    if (g_namePass.wall >= 0.0 && g_frequencyPass.wall >= 0.0) {
        std::printf(
            "filter pass over 100,000 items with a channel list of 2,000 lines: Name filter median %.2f ms wall, "
            "%.2f ms CPU (target <= %.0f ms) %s; Frequency filter median %.2f ms wall, %.2f ms CPU\n",
            g_namePass.wall, g_namePass.cpu, kKeystrokeTargetMs, g_namePass.cpu <= kKeystrokeTargetMs ? "PASS" : "MISS",
            g_frequencyPass.wall, g_frequencyPass.cpu);
    }
    benchmark::Shutdown();
    return 0;
}
