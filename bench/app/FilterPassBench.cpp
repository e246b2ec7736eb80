// A filter pass with the list rebuilt, as every keystroke in the Frequency and Information edits runs one. Target: at
// most 50 ms for 10,000 items. Runs on the offscreen platform unless another one is asked for.

#include <cstdio>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTreeView>

#include "app/IFileChooser.h"
#include "app/IMessageBox.h"
#include "app/KolvaneDlg.h"
#include "audio/ISoundPlayer.h"

namespace {

constexpr double kTargetMs = 50.0;

class CSilentBox : public IMessageBox {
public:
    void ShowMessage(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
};

class CNoChooser : public IFileChooser {
public:
    std::optional<std::string> GetOpenPath(const std::string& /*folder*/) override { return std::nullopt; }
    std::optional<std::string> GetSavePath(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> GetFolderPath(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> GetArchivePath(const std::string&) override { return std::nullopt; }
};

class CNoPlayer : public ISoundPlayer {
public:
    bool Play(const std::string&) override { return true; }
    void Stop() override {}
    double Position() const override { return -1.0; }
};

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

// The main window with nothing to show messages, choose files or play, holding count items.
struct CBenchWindow {
    explicit CBenchWindow(int count) : m_dlg(m_player, &m_box, &m_chooser)
    {
        m_dlg.show();
        m_dlg.m_allLogs = MakeItems(count);
    }

    CNoPlayer m_player;
    CSilentBox m_box;
    CNoChooser m_chooser;
    CKolvaneDlg m_dlg;
};

void BM_FrequencyKeystroke(benchmark::State& state)
{
    CBenchWindow window(static_cast<int>(state.range(0)));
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

// The list rebuild alone, to tell the view's share of a keystroke from the filter's.
void BM_ShowLogList(benchmark::State& state)
{
    CBenchWindow window(static_cast<int>(state.range(0)));
    CKolvaneDlg& dlg = window.m_dlg;
    dlg.m_shownLogs = dlg.m_allLogs;
    for (auto _ : state) {
        dlg.ShowLogList();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = dlg.m_listLog->model()->rowCount();
}
BENCHMARK(BM_ShowLogList)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A console reporter that also prints each pass's time against the target.
class CTargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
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
    benchmark::Shutdown();
    return 0;
}
