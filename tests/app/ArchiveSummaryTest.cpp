// The archive window's Summary: the summary of every row of the search, the same bytes as kolvane-cli --summary over
// the same search; it follows new searches and the refresh after another program's index run, never shows a summary
// of a search that is no longer shown, says why one could not be made, and a double-click on a row searches for its
// frequency.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

#include "GuiFixture.h"
#include "app/archive/ArchiveDlg.h"
#include "app/archive/ArchiveModel.h"
#include "app/archive/ArchiveSummarizer.h"
#include "app/common/Settings.h"
#include "app/summary/SummaryDlg.h"
#include "archive/Archive.h"
#include "archive/ArchiveQuery.h"
#include "tests/support/Gate.h"

namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Stores count items of one recording at path into the archive at db: three days of June 2024, three channels with
// their modes and information texts, levels and lengths that differ, so that each filter of the table below keeps
// some items of several channels and leaves others.
bool Store(const std::string& db, const std::string& path, int count, int firstDay)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
    if (!archive)
        return false;
    static const char* const kFrequencies[] = {" 145.000000", " 433.500000", " 145.500000"};
    static const char* const kModes[] = {"ANALOG", "DMR", "P25"};
    static const char* const kInformation[] = {"", "CC:01 TG:91", "NAC:0x293"};
    LogList list(static_cast<std::size_t>(count));
    char text[32];
    for (int i = 0; i < count; ++i) {
        LogItem& item = list[static_cast<std::size_t>(i)];
        const int channel = i % 3;
        std::snprintf(text, sizeof text, "2024/06/%02d %02d:%02d:00", firstDay + i % 3, 8 + i / 7, i % 60);
        item[LogStart] = text;
        std::snprintf(text, sizeof text, "2024/06/%02d %02d:%02d:03", firstDay + i % 3, 8 + i / 7, i % 60);
        item[LogEnd] = text;
        item[LogFrequency] = kFrequencies[channel];
        item[LogMode] = kModes[channel];
        item[LogInformation] = kInformation[channel];
        std::snprintf(text, sizeof text, "-%03d", 40 + (i * 7) % 70);
        item[LogLevel] = text;
        item[LogAudioStart] = "00:00:01:00";
        std::snprintf(text, sizeof text, "%3d.%03d", 1 + i % 4, (i * 125) % 1000);
        item[LogAudioLength] = text;
    }
    CArchive::Recording recording;
    recording.m_path = path;
    return archive->Store(recording, list, error);
}

// The summary CSV the archive's own query gives for filter.
std::string CoreSummary(const std::string& db, const CArchiveFilter& filter)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Search, error);
    CActivitySummary summary;
    if (!archive || !CArchiveQuery::Summary(*archive, filter, summary, error))
        return "failed: " + error;
    return CActivitySummary::CsvText(summary.Rows());
}

// The rows the Summary window shows, in the summary's order, as its CSV.
std::string ShownSummary(const CSummaryDlg& dlg)
{
    std::vector<CActivitySummary::Row> rows;
    for (int r = 0; r < dlg.m_model->rowCount(); ++r) {
        CActivitySummary::Row row;
        row.m_frequency = dlg.m_model->item(r, 0)->text().toStdString();
        row.m_mode = dlg.m_model->item(r, 1)->text().toStdString();
        row.m_information = dlg.m_model->item(r, 2)->text().toStdString();
        row.m_count = dlg.m_model->item(r, 3)->text().toLong();
        const QString airtime = dlg.m_model->item(r, 4)->text();
        row.m_airtimeMs = airtime.section('.', 0, 0).toLongLong() * 1000 + airtime.section('.', 1).toLongLong();
        row.m_first = dlg.m_model->item(r, 5)->text().toStdString();
        row.m_last = dlg.m_model->item(r, 6)->text().toStdString();
        row.m_levelMin = dlg.m_model->item(r, 7)->text().toLong();
        row.m_levelMax = dlg.m_model->item(r, 8)->text().toLong();
        rows.push_back(row);
    }
    return CActivitySummary::CsvText(rows);
}

void ClickBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

// Types a Frequency text into the archive window with its ALL box unticked, as a user does.
void TypeFrequency(CArchiveDlg& dlg, const QString& text)
{
    if (dlg.m_chkFreqAll->isChecked())
        ClickBox(dlg.m_chkFreqAll);
    dlg.m_editFreq->clear();
    QTest::keyClicks(dlg.m_editFreq, text);
}

// The main window with its seams replaced, its archive window opened on archive (Ctrl+Shift+O), and that window's
// Summary opened with Ctrl+I in its list.
CArchiveDlg* OpenArchiveSummary(CDialogHarness& h, const std::string& archive)
{
    h.m_chooser.m_archivePath = archive;
    QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    CArchiveDlg* dlg = h.m_dlg.m_archiveDlg;
    if (dlg != nullptr)
        QTest::keyClick(dlg->m_listView, Qt::Key_I, Qt::ControlModifier);
    return dlg;
}

} // namespace

class ArchiveSummaryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(Store(Db(), "/nowhere/a.wav", 60, 1));
        QVERIFY(Store(Db(), "/nowhere/b.wav", 45, 2));
    }

    // Over each search the window shows the archive's own summary, and Save as CSV... writes exactly what
    // kolvane-cli --archive ... --summary writes over the same search. Without a level filter the summary comes from
    // the archive's sums, with one from the items: both ways are here.
    void Summary_IsTheCommandLinesOverTheSameSearch_data()
    {
        QTest::addColumn<QString>("freq");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("day");
        QTest::newRow("no filter") << ""
                                   << ""
                                   << "";
        QTest::newRow("frequency text") << "145."
                                        << ""
                                        << "";
        QTest::newRow("level range") << ""
                                     << "-90:-50"
                                     << "";
        QTest::newRow("one day") << ""
                                 << ""
                                 << "2024/06/03";
    }
    void Summary_IsTheCommandLinesOverTheSameSearch()
    {
        QFETCH(QString, freq);
        QFETCH(QString, level);
        QFETCH(QString, day);
        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveSummary(h, Db());
        QVERIFY(dlg != nullptr && dlg->m_summaryDlg != nullptr);
        QVERIFY(dlg->m_summaryDlg->isVisible());
        QCOMPARE(dlg->m_summaryDlg->windowTitle(), QStringLiteral("Summary - archive"));
        QTRY_VERIFY(!dlg->m_summaryDlg->Busy());
        const std::string all = ShownSummary(*dlg->m_summaryDlg);

        CArchiveFilter filter;
        QStringList arguments{QStringLiteral("--archive"), QString::fromStdString(Db()), QStringLiteral("--summary")};
        if (!freq.isEmpty()) {
            TypeFrequency(*dlg, freq);
            filter.m_filter.m_freqFilter = freq.toStdString();
            arguments << QStringLiteral("--freq") << freq;
        }
        if (!level.isEmpty()) {
            ClickBox(dlg->m_chkLevelAll);
            dlg->m_editLevelL->setText(level.section(':', 0, 0));
            dlg->m_editLevelH->setText(level.section(':', 1, 1));
            QTest::keyClick(dlg->m_editLevelH, Qt::Key_Return);
            filter.m_filter.m_levelAll = false;
            filter.m_filter.m_levelL = level.section(':', 0, 0).toDouble();
            filter.m_filter.m_levelH = level.section(':', 1, 1).toDouble();
            arguments << QStringLiteral("--level") << level;
        }
        if (!day.isEmpty()) {
            QTest::keyClicks(dlg->m_editFrom, day);
            QTest::keyClicks(dlg->m_editTo, day);
            filter.m_from = filter.m_to = day.toStdString();
            arguments << QStringLiteral("--from") << day << QStringLiteral("--to") << day;
        }
        // While it is worked out the window says so, and nothing in it can be copied or saved.
        if (!freq.isEmpty() || !level.isEmpty() || !day.isEmpty()) {
            QVERIFY(dlg->m_summaryDlg->Busy());
            QVERIFY(!dlg->m_summaryDlg->m_btnSave->isEnabled());
        }
        QTRY_VERIFY(!dlg->m_summaryDlg->Busy());
        QVERIFY(dlg->m_summaryDlg->m_btnSave->isEnabled());
        QVERIFY(dlg->m_summaryDlg->m_status->isHidden());

        const std::string expected = CoreSummary(Db(), filter);
        QVERIFY(expected.find("\r\n") + 2 < expected.size()); // a header and rows
        QCOMPARE(ShownSummary(*dlg->m_summaryDlg), expected);
        if (arguments.size() > 3)
            QVERIFY(expected != all);

        QProcess cli;
        cli.start(QStringLiteral(KOLVANE_CLI_PROGRAM), arguments);
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        const QByteArray printed = cli.readAllStandardOutput();
        h.m_chooser.m_savePath = h.PathOf("summary.csv");
        QTest::mouseClick(dlg->m_summaryDlg->m_btnSave, Qt::LeftButton);
        QCOMPARE(FileBytes(h.PathOf("summary.csv")), printed.toStdString());
        QCOMPARE(printed.toStdString(), expected);
        QVERIFY(h.m_box.m_shown.empty());

        // Closed with the archive window, its size and Save folder are kept where the main window's Summary finds
        // them.
        const QSize size(701, 333);
        dlg->m_summaryDlg->resize(size);
        dlg->close();
        QVERIFY(!dlg->m_summaryDlg->isVisible());
        QCOMPARE(CSettings().LastFolder(CSettings::Folder::SummaryCsv), h.Dir());
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(h.m_dlg.m_summaryDlg != nullptr);
        QVERIFY(h.m_dlg.m_summaryDlg != dlg->m_summaryDlg);
        QCOMPARE(h.m_dlg.m_summaryDlg->size(), size);
        QCOMPARE(h.m_dlg.m_summaryDlg->SaveFolder(), h.Dir());
    }

    // The summary follows a new search, the refresh after another program's index run (the window's own poll finds
    // it), and a double-click on one of its rows, which searches for that row's frequency.
    void Summary_FollowsSearchesIndexRunsAndDoubleClicks()
    {
        QTemporaryDir dir;
        const std::string db = dir.path().toStdString() + "/follow.kolvane";
        QVERIFY(Store(db, "/nowhere/a.wav", 30, 1));
        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveSummary(h, db);
        QVERIFY(dlg != nullptr && dlg->m_summaryDlg != nullptr);
        QTRY_VERIFY(!dlg->m_summaryDlg->Busy());
        QCOMPARE(ShownSummary(*dlg->m_summaryDlg), CoreSummary(db, CArchiveFilter()));

        CArchiveFilter filter;
        filter.m_filter.m_freqFilter = "433";
        TypeFrequency(*dlg, QStringLiteral("433"));
        QTRY_VERIFY(!dlg->m_summaryDlg->Busy());
        QCOMPARE(ShownSummary(*dlg->m_summaryDlg), CoreSummary(db, filter));
        QCOMPARE(dlg->m_summaryDlg->m_model->rowCount(), 1);
        const QString countBefore = dlg->m_summaryDlg->m_model->item(0, 3)->text();

        // Another program indexes more: the poll reads the search again, and the summary with it.
        QVERIFY(Store(db, "/nowhere/b.wav", 30, 4));
        QTRY_COMPARE(ShownSummary(*dlg->m_summaryDlg), CoreSummary(db, filter));
        QVERIFY(dlg->m_summaryDlg->m_model->item(0, 3)->text() != countBefore);

        // Back to every channel; a double-click on the third row's Information searches for its frequency alone.
        ClickBox(dlg->m_chkFreqAll);
        QTRY_COMPARE(dlg->m_summaryDlg->m_model->rowCount(), 3);
        QTRY_VERIFY(!dlg->m_summaryDlg->Busy());
        QVERIFY(QTest::qWaitForWindowExposed(dlg->m_summaryDlg));
        QTableView* view = dlg->m_summaryDlg->m_view;
        const QString frequency = dlg->m_summaryDlg->m_model->item(2, 0)->text();
        const QRect cell = view->visualRect(dlg->m_summaryDlg->m_model->index(2, 2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!dlg->m_chkFreqAll->isChecked());
        QCOMPARE(dlg->m_editFreq->text(), frequency);
        filter.m_filter.m_freqFilter = frequency.toStdString();
        QVERIFY(dlg->m_model->CountAll());
        QVERIFY(dlg->m_model->Total() > 0);
        for (int64_t r = 0; r < dlg->m_model->Total(); ++r)
            QVERIFY(dlg->m_model->Row(r).m_item[LogFrequency].find(frequency.toStdString()) != std::string::npos);
        QTRY_VERIFY(!dlg->m_summaryDlg->Busy());
        QCOMPARE(ShownSummary(*dlg->m_summaryDlg), CoreSummary(db, filter));
        QCOMPARE(dlg->m_summaryDlg->m_model->rowCount(), 1);

        // The same text under a ticked ALL: the double-click still searches with it.
        ClickBox(dlg->m_chkFreqAll);
        QTRY_COMPARE(dlg->m_summaryDlg->m_model->rowCount(), 3);
        emit dlg->m_summaryDlg->FrequencyChosen(frequency);
        QVERIFY(!dlg->m_chkFreqAll->isChecked());
        QTRY_COMPARE(dlg->m_summaryDlg->m_model->rowCount(), 1);
    }

    // A summary that a newer search makes stale is never shown, even when it was worked out before the new search
    // came; the window meanwhile says it is summarising and goes on searching and counting. Closed with the archive
    // window while one is being worked out, the Summary window shows nothing of it when opened again.
    void StaleSummary_IsNeverShown()
    {
        CDialogHarness h;
        h.m_chooser.m_archivePath = Db();
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        CArchiveDlg* dlg = h.m_dlg.m_archiveDlg;
        QVERIFY(dlg != nullptr);
        // The first summary to be worked out waits, its rows made, until the test lets it go on.
        Gate reached;
        Gate goOn;
        std::atomic<int> held{-1};
        const auto holdFirst = [&](int generation) {
            int none = -1;
            if (!held.compare_exchange_strong(none, generation))
                return;
            reached.Open();
            goOn.Wait();
        };
        QTest::keyClick(dlg->m_listView, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(dlg->m_summaryDlg != nullptr && dlg->m_summarizer != nullptr);
        QTRY_VERIFY(!dlg->m_summaryDlg->Busy());
        const std::string everything = ShownSummary(*dlg->m_summaryDlg);
        QCOMPARE(everything, CoreSummary(Db(), CArchiveFilter()));

        std::vector<std::string> shown;
        connect(dlg, &CArchiveDlg::SummaryShown, this,
                [&shown, dlg] { shown.push_back(ShownSummary(*dlg->m_summaryDlg)); });
        dlg->m_summarizer->m_onWorkedOut = holdFirst;
        // F5: the same search read again; its summary is held once worked out.
        QTest::keyClick(dlg->m_listView, Qt::Key_F5);
        QVERIFY(reached.Wait());
        // The rows of before stay in view, greyed, while the same search is read again.
        QVERIFY(dlg->m_summaryDlg->Busy());
        QCOMPARE(ShownSummary(*dlg->m_summaryDlg), everything);
        QVERIFY(!dlg->m_summaryDlg->m_view->isEnabled());
        // A new search while it is held: the rows of the old one go.
        CArchiveFilter filter;
        filter.m_filter.m_freqFilter = "433";
        TypeFrequency(*dlg, QStringLiteral("433"));
        QVERIFY(dlg->m_summaryDlg->Busy());
        QCOMPARE(dlg->m_summaryDlg->m_model->rowCount(), 0);
        QVERIFY(!dlg->m_summaryDlg->m_status->isHidden());
        QCOMPARE(dlg->m_summaryDlg->m_status->text(), QStringLiteral("Summarizing..."));
        // The window goes on: the new search's count arrives while the summary is held.
        int64_t count = -1;
        {
            std::string error;
            std::unique_ptr<CArchive> archive = CArchive::Open(Db(), CArchive::Access::Search, error);
            QVERIFY(archive && CArchiveQuery::Count(*archive, filter, count, error));
        }
        QTRY_COMPARE(dlg->m_count, count);
        goOn.Open();
        QTRY_VERIFY(!dlg->m_summaryDlg->Busy());
        const std::string narrowed = CoreSummary(Db(), filter);
        QVERIFY(narrowed != everything);
        QCOMPARE(ShownSummary(*dlg->m_summaryDlg), narrowed);
        QCOMPARE(shown, std::vector<std::string>{narrowed});

        // Held again, then the archive window closes: its Summary window goes with it.
        Gate reachedAgain;
        Gate goOnAgain;
        std::atomic<bool> heldAgain{false};
        dlg->m_summarizer->m_onWorkedOut = [&](int) {
            if (heldAgain.exchange(true))
                return;
            reachedAgain.Open();
            goOnAgain.Wait();
        };
        ClickBox(dlg->m_chkFreqAll);
        QVERIFY(reachedAgain.Wait());
        dlg->close();
        QVERIFY(!dlg->m_summaryDlg->isVisible());
        goOnAgain.Open();
        // Opened again, the window and its Summary show the search as it is, and nothing of the one closed on.
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        TypeFrequency(*dlg, QStringLiteral("145.5"));
        QTest::keyClick(dlg->m_listView, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(dlg->m_summaryDlg->isVisible());
        QTRY_VERIFY(!dlg->m_summaryDlg->Busy());
        filter.m_filter.m_freqFilter = "145.5";
        QCOMPARE(ShownSummary(*dlg->m_summaryDlg), CoreSummary(Db(), filter));
        QCOMPARE(shown, (std::vector<std::string>{narrowed, CoreSummary(Db(), filter)}));
        dlg->m_summarizer->m_onWorkedOut = {};
    }

    // A summary that cannot be made says why, in the window's language; nothing can be copied or saved then.
    void Failure_IsSaidInTheWindowsLanguage_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("said");
        QTest::newRow("English") << Language::English << QStringLiteral("The summary could not be made: ");
        QTest::newRow("Japanese") << Language::Japanese << QStringLiteral("集計を作れませんでした: ");
    }
    void Failure_IsSaidInTheWindowsLanguage()
    {
        QFETCH(Language, language);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const std::string db = dir.path().toStdString() + "/gone.kolvane";
        QVERIFY(Store(db, "/nowhere/a.wav", 12, 1));
        CDialogHarness h(language);
        h.m_chooser.m_archivePath = db;
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        CArchiveDlg* dlg = h.m_dlg.m_archiveDlg;
        QVERIFY(dlg != nullptr);
        QCOMPARE(dlg->m_model->rowCount(), 12);
        // The file is no archive any more; the window's own connections still read the one they opened.
        const std::string other = dir.path().toStdString() + "/other";
        QVERIFY(WriteFile(other, QByteArray(4096, 'x')));
        std::filesystem::rename(other, db);
        QSignalSpy summaryShown(dlg, &CArchiveDlg::SummaryShown);
        QTest::keyClick(dlg->m_listView, Qt::Key_I, Qt::ControlModifier);
        QTRY_COMPARE(summaryShown.count(), 1);
        const QString status = dlg->m_summaryDlg->m_status->text();
        QVERIFY2(status.startsWith(said), qPrintable(status));
        QVERIFY2(status.contains(QString::fromStdString(db)), qPrintable(status));
        QVERIFY(!dlg->m_summaryDlg->m_status->isHidden());
        QCOMPARE(dlg->m_summaryDlg->m_model->rowCount(), 0);
        QVERIFY(!dlg->m_summaryDlg->m_btnSave->isEnabled());
        QVERIFY(!dlg->m_summaryDlg->m_btnCopy->isEnabled());
        QVERIFY(h.m_box.m_shown.empty());
    }

private:
    std::string Db() const { return m_dir.path().toStdString() + "/shared.kolvane"; }
    QTemporaryDir m_dir;
};

QTEST_MAIN(ArchiveSummaryTest)
#include "ArchiveSummaryTest.moc"
