// Opens a large recording in the main window, from the open to the list shown and painted, against reading the same
// file with plain read() calls in 64 KiB blocks in the same run, and the window's peak memory with the recording
// loaded above that of the empty window. Targets: a wall-clock time of at most 1.3 times the plain read's (the load
// reads ahead on a second thread while it decodes, so on two cores the open goes at about the disk's pace); at most
// 48 MiB above the empty window. The processor time of both threads is printed beside it. Usage: kolvane-bench-open
// RECORDING [RUNS]   (default 5; the best run of each counts). Runs on the offscreen platform unless another one is
// asked for.
// Then the same open in a window whose channel book holds a list of 2,000 lines made from the recording's channels,
// against the window without one (target: at most 1.05 times the processor time): the load and whatever the window
// does with the names after it.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>

#include "app/common/ChannelBook.h"
#include "app/main/KolvaneDlg.h"
#include "bench/BenchChannels.h"
#include "bench/BenchMeasure.h"
#include "bench/app/BenchWindow.h"
#include "decode/RecordDecoder.h"

namespace {

constexpr double kMaxWallRatio = 1.3;
constexpr double kMaxAboveEmptyMiB = 48.0;
constexpr double kMaxNamedRatio = 1.05;
constexpr int kListLines = 2000;

// One open, to the list shown: the load, its filter pass and the view painted. Returns the rows shown.
int OpenOnce(CKolvaneDlg& dlg, const std::string& path)
{
    dlg.LoadLogFile(path, CLogLoader::Probe::MustExist);
    dlg.m_listLog->viewport()->repaint();
    QCoreApplication::processEvents();
    return dlg.m_listLog->model()->rowCount();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kolvane-bench-open RECORDING [RUNS]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PinLocalTimeZone();
    QApplication app(argc, argv);
    CBenchWindow window;
    CKolvaneDlg& dlg = window.m_dlg;
    QCoreApplication::processEvents();
    dlg.m_listLog->viewport()->repaint();
    QCoreApplication::processEvents();

    unsigned long sink = ReadOnce(path); // the file in the page cache, as for every run below

    // Memory first, on a fresh heap: the peak resident size with the recording open above the empty window's.
    const long empty = StatusKiB("VmRSS");
    const bool reset = ResetPeak();
    const int rows = OpenOnce(dlg, path);
    const long peak = StatusKiB("VmHWM");
    const long held = StatusKiB("VmRSS");
    if (rows <= 0) {
        std::fprintf(stderr, "%s: nothing shown\n", path.c_str());
        return 1;
    }

    BestTimes read;
    BestTimes open;
    TimeInTurns(
        runs, CLOCK_PROCESS_CPUTIME_ID, [&]() { sink += ReadOnce(path); }, read, [&]() { OpenOnce(dlg, path); }, open);

    const double ratio = open.wall / read.wall;
    std::printf("rows shown: %d\n", rows);
    std::printf("plain read, 64 KiB blocks: %.3f s CPU, %.3f s wall (best of %d)\n", read.cpu, read.wall, runs);
    std::printf("open in the window:        %.3f s CPU, %.3f s wall (best of %d)\n", open.cpu, open.wall, runs);
    std::printf("ratio open/read, CPU (both threads): %.2f\n", open.cpu / read.cpu);
    std::printf("ratio open/read, wall: %.2f (target <= %.1f) %s\n", ratio, kMaxWallRatio,
                ratio <= kMaxWallRatio ? "PASS" : "MISS");
    if (reset && empty >= 0 && peak >= 0) {
        const double mib = static_cast<double>(peak - empty) / 1024.0;
        std::printf("window's peak memory above the empty window: %.1f MiB, %.1f MiB held after the open "
                    "(target <= %.0f MiB) %s\n",
                    mib, static_cast<double>(held - empty) / 1024.0, kMaxAboveEmptyMiB,
                    mib <= kMaxAboveEmptyMiB ? "PASS" : "MISS");
    } else {
        std::printf("peak memory: cannot be measured here (no /proc/self/clear_refs)\n");
    }

    // The same open with a channel list, in a window of its own (the list is read once, as at the program's start).
    QTemporaryDir folder;
    const std::string listPath = folder.filePath(QStringLiteral("channels.csv")).toStdString();
    {
        std::FILE* list = std::fopen(listPath.c_str(), "wb");
        const std::string text = ChannelListFor(dlg.m_allLogs, kListLines);
        if (list == nullptr || std::fwrite(text.data(), 1, text.size(), list) != text.size() ||
            std::fclose(list) != 0) {
            std::fprintf(stderr, "cannot write %s\n", listPath.c_str());
            return 1;
        }
    }
    CBenchWindow namedWindow;
    CKolvaneDlg& named = namedWindow.m_dlg;
    named.ChannelBook().Load(listPath, true);
    QCoreApplication::processEvents();
    BestTimes plain;
    BestTimes withNames;
    TimeInTurns(
        runs, CLOCK_PROCESS_CPUTIME_ID, [&]() { OpenOnce(dlg, path); }, plain, [&]() { OpenOnce(named, path); },
        withNames);
    // The names add processor time on the window's thread; the wall clock goes at the read-ahead's pace and, on a
    // shared machine, at the other programs'.
    const double namedRatio = withNames.cpu / plain.cpu;
    std::printf("open with a channel list of %zu rules: %.3f s CPU, %.3f s wall; without: %.3f s CPU, %.3f s wall "
                "(best of %d)\n",
                named.ChannelBook().List().Rules().size(), withNames.cpu, withNames.wall, plain.cpu, plain.wall, runs);
    std::printf("ratio with/without the list, wall: %.3f\n", withNames.wall / plain.wall);
    std::printf("ratio with/without the list, CPU (both threads): %.3f (target <= %.2f) %s\n", namedRatio,
                kMaxNamedRatio, namedRatio <= kMaxNamedRatio ? "PASS" : "MISS");
    return sink == 42 ? 2 : 0;
}
