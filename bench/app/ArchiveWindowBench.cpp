// The archive window over 1,000,000 items put into an archive through its own insert code, or over the year's
// archive of 30,000,000 items (bench/archive/YearItems.h) when its file is given: how long a search takes from the
// filter's change to its first rows drawn in the list, for several kinds of search (target: <= 100 ms each). The
// count that follows on its own thread is timed too, beside no target. Over the year, scrolling is timed as well: the
// rows shown with the list's scroll bar dragged to the start, the middle and the end of 30,000,000 rows, and a Page
// Down at each (target: as at the start, and <= 100 ms), and the window's memory after visiting the end (the list
// holds a window of rows, whatever the result's size). Runs on the offscreen platform unless another one is asked
// for.
// Usage: kolvane-bench-archive-window [RUNS [YEAR-ARCHIVE]]   (default 5 runs; the best run of each counts)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QKeyEvent>
#include <QTreeView>

#include "app/archive/ArchiveDlg.h"
#include "app/archive/ArchiveModel.h"
#include "app/common/ChannelBook.h"
#include "app/common/IFileChooser.h"
#include "app/common/IMessageBox.h"
#include "audio/PlayerChannel.h"
#include "archive/Archive.h"
#include "audio/ISoundPlayer.h"
#include "bench/app/BenchWindow.h"
#include "bench/archive/MillionItems.h"
#include "bench/archive/YearItems.h"

namespace {

constexpr double kTargetMs = 100.0;

using Clock = std::chrono::steady_clock;

// Messages go to standard error, so a benchmark that fails says why.
class CPrintingBox : public IMessageBox {
public:
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    bool AskYesNo(const std::string&) override { return false; }
};

// One kind of search: what the user does to the controls, from the window's state after a search of everything.
struct Search {
    const char* m_name;
    void (*m_set)(CArchiveDlg&);
};

void ClearAll(CArchiveDlg& dlg)
{
    for (QCheckBox* box : {dlg.m_chkFreqAll, dlg.m_chkInfoAll, dlg.m_chkLevelAll})
        box->setChecked(true);
    for (QCheckBox* box : dlg.m_chkMode)
        box->setChecked(true);
    dlg.m_chkNameAll->setChecked(true);
    dlg.m_comboGroup->setCurrentIndex(0);
    for (QLineEdit* edit : {dlg.m_editFreq, dlg.m_editInfo, dlg.m_editName, dlg.m_editFrom, dlg.m_editTo}) {
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
}

const Search kSearches[] = {
    {"everything", [](CArchiveDlg&) {}},
    {"frequency 438.25 in June 2024",
     [](CArchiveDlg& dlg) {
         dlg.m_chkFreqAll->setChecked(false);
         const QSignalBlocker a(dlg.m_editFreq), b(dlg.m_editFrom), c(dlg.m_editTo);
         dlg.m_editFreq->setText(QStringLiteral("438.25"));
         dlg.m_editFrom->setText(QStringLiteral("2024/06"));
         dlg.m_editTo->setText(QStringLiteral("2024/06"));
     }},
    {"P25 only, level -60 to -40",
     [](CArchiveDlg& dlg) {
         for (std::size_t k = 0; k < dlg.m_chkMode.size(); ++k)
             dlg.m_chkMode[k]->setChecked(k == 1);
         dlg.m_chkLevelAll->setChecked(false);
         dlg.m_editLevelL->setText(QStringLiteral("-60"));
         dlg.m_editLevelH->setText(QStringLiteral("-40"));
     }},
    {"information NAC:0x29 from 2025/03",
     [](CArchiveDlg& dlg) {
         dlg.m_chkInfoAll->setChecked(false);
         const QSignalBlocker a(dlg.m_editInfo), b(dlg.m_editFrom);
         dlg.m_editInfo->setText(QStringLiteral("NAC:0x29"));
         dlg.m_editFrom->setText(QStringLiteral("2025/03"));
     }},
};

const Search kYearSearches[] = {
    {"everything", [](CArchiveDlg&) {}},
    {"frequency 27.185 over the year",
     [](CArchiveDlg& dlg) {
         dlg.m_chkFreqAll->setChecked(false);
         const QSignalBlocker a(dlg.m_editFreq);
         dlg.m_editFreq->setText(QString::fromLatin1(kYearRareFrequency));
     }},
    // The same rows by their name, from the year's list of 2,000 channels.
    {"name CB channel 19 over the year",
     [](CArchiveDlg& dlg) {
         dlg.m_chkNameAll->setChecked(false);
         const QSignalBlocker a(dlg.m_editName);
         dlg.m_editName->setText(QStringLiteral("CB channel 19"));
     }},
    {"information NAC:0x2 over the year",
     [](CArchiveDlg& dlg) {
         dlg.m_chkInfoAll->setChecked(false);
         const QSignalBlocker a(dlg.m_editInfo);
         dlg.m_editInfo->setText(QString::fromLatin1(kYearInformation));
     }},
    {"P25, level -60 to -40, June",
     [](CArchiveDlg& dlg) {
         for (std::size_t k = 0; k < dlg.m_chkMode.size(); ++k)
             dlg.m_chkMode[k]->setChecked(k == 1);
         dlg.m_chkLevelAll->setChecked(false);
         const QSignalBlocker a(dlg.m_editFrom), b(dlg.m_editTo);
         dlg.m_editLevelL->setText(QStringLiteral("-60"));
         dlg.m_editLevelH->setText(QStringLiteral("-40"));
         dlg.m_editFrom->setText(QStringLiteral("2025/06"));
         dlg.m_editTo->setText(QStringLiteral("2025/06"));
     }},
    {"one day, 2025/06/15",
     [](CArchiveDlg& dlg) {
         const QSignalBlocker a(dlg.m_editFrom), b(dlg.m_editTo);
         dlg.m_editFrom->setText(QStringLiteral("2025/06/15"));
         dlg.m_editTo->setText(QStringLiteral("2025/06/15"));
     }},
};

// The time to show the rows at scroll bar position value (the bar dragged there) and paint them.
double ShowAtMs(CArchiveDlg& dlg, int value)
{
    QElapsedTimer timer;
    timer.start();
    dlg.m_listScroll->setValue(value);
    dlg.m_listView->viewport()->repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The time of a Page Down from the rows shown now, painted.
double PageDownMs(CArchiveDlg& dlg)
{
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.m_listView, &press);
    dlg.m_listView->viewport()->repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The resident memory of this process, in MiB.
double ResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string folder = (std::filesystem::temp_directory_path() / "kolvane-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const bool year = argc > 2;
    const std::string db = year ? std::string(argv[2]) : folder + "/million.db";
    const auto filled = Clock::now();
    if (year ? !MakeYearArchive(db) : !FillMillion(db))
        return 1;
    if (!year)
        std::printf("1,000,000 items stored through the archive in %.1f s\n",
                    std::chrono::duration<double>(Clock::now() - filled).count());

    CNoPlayer player;
    CPlayerChannel channel(player);
    CPrintingBox box;
    CNoChooser chooser;
    {
        // Over the year, the user's list names its 2,000 channels, as the main window's book would.
        CChannelBook book(IFileSystem::Native());
        if (year) {
            const std::string list = folder + "/channels.csv";
            std::ofstream(list, std::ios::binary) << YearChannelListText();
            book.Load(list, true);
        }
        CArchiveDlg dlg(channel.Sibling(), &box, &chooser, IFileSystem::Native(), {});
        dlg.SetChannelBook(&book);
        dlg.show();
        QCoreApplication::processEvents();
        // Qt keeps what a list of many rows took once: the window's memory before its first search is the base.
        const double windowAlone = ResidentMiB();
        if (!dlg.SetArchive(db))
            return 1;
        QCoreApplication::processEvents();
        const auto& searches = year ? std::vector<Search>(std::begin(kYearSearches), std::end(kYearSearches))
                                    : std::vector<Search>(std::begin(kSearches), std::end(kSearches));
        for (const Search& search : searches) {
            double best = 1e9;
            double bestCount = 1e9;
            int rows = 0;
            int64_t count = 0;
            for (int r = 0; r < runs; ++r) {
                ClearAll(dlg);
                search.m_set(dlg);
                QElapsedTimer timer;
                timer.start();
                // The search as Update runs it; the rows are on screen once the list has painted them.
                dlg.RefreshSearch();
                dlg.m_listView->viewport()->repaint();
                best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
                rows = dlg.m_model->rowCount();
                while (dlg.m_count < 0)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                bestCount = std::min(bestCount, static_cast<double>(timer.nsecsElapsed()) / 1e6);
                count = dlg.m_count;
            }
            const bool met = best <= kTargetMs;
            std::printf("%-36s first %4d rows shown: %6.1f ms (target <= %.0f ms) %s; count %lld after %.1f ms\n",
                        search.m_name, rows, best, kTargetMs, met ? "PASS" : "MISS", static_cast<long long>(count),
                        bestCount);
        }
        if (year) {
            // Scrolling: the rows shown with the scroll bar dragged to a place (each visit reads the place's rows
            // afresh), and a Page Down there, at the start, the middle and the end; for a search of everything, and
            // for one with a level filter once it is counted.
            for (const Search* search : {&kYearSearches[0], &kYearSearches[4]}) {
                ClearAll(dlg);
                search->m_set(dlg);
                QElapsedTimer timer;
                timer.start();
                dlg.RefreshSearch();
                dlg.m_listView->viewport()->repaint();
                std::printf("%s: first rows shown in %.1f ms (target <= %.0f ms)\n", search->m_name,
                            static_cast<double>(timer.nsecsElapsed()) / 1e6, kTargetMs);
                while (!dlg.m_model->Counted())
                    QCoreApplication::processEvents();
                const double shown = ResidentMiB();
                QScrollBar* bar = dlg.m_listScroll;
                int widest = dlg.m_model->rowCount();
                struct Place {
                    const char* m_name;
                    double m_at;
                };
                const Place places[] = {{"start", 0.0}, {"middle", 0.5}, {"end", 1.0}};
                double startShow = 0;
                double startDown = 0;
                std::mt19937 random(7);
                for (const Place& place : places) {
                    double show = 1e9;
                    double down = 1e9;
                    for (int r = 0; r < runs; ++r) {
                        // Another place first, so that each run reads the place's rows afresh.
                        ShowAtMs(dlg, static_cast<int>(random() % static_cast<unsigned>(bar->maximum() + 1)));
                        const int value = static_cast<int>(place.m_at * bar->maximum()) - (r % 2) * 1000;
                        show = std::min(show, ShowAtMs(dlg, std::clamp(value, 0, bar->maximum())));
                        dlg.GoToRow(dlg.TopRow(), CArchiveDlg::Pick::Only);
                        down = std::min(down, PageDownMs(dlg));
                        widest = std::max(widest, dlg.m_model->rowCount());
                    }
                    if (place.m_at == 0.0) {
                        startShow = show;
                        startDown = down;
                    }
                    std::printf("%s, %lld rows: rows at the %-6s shown in %6.1f ms (%.1f x the start), Page Down "
                                "%5.1f ms (%.1f x) %s\n",
                                search->m_name, static_cast<long long>(dlg.m_model->Total()), place.m_name, show,
                                show / std::max(startShow, 0.1), down, down / std::max(startDown, 0.1),
                                show <= kTargetMs && down <= kTargetMs ? "PASS" : "MISS");
                }
                std::printf(
                    "memory of the window: %.1f MiB before any search, %.1f MiB with these rows shown, %.1f MiB after "
                    "visiting the end (%zu pages of %zu rows kept, at most %zu; the view had at most %d rows, its "
                    "window %d)\n",
                    windowAlone, shown, ResidentMiB(), dlg.m_model->PagesKept(), CArchiveModel::kPage,
                    CArchiveModel::kMaxPages, widest, dlg.m_model->WindowRows());
            }
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
