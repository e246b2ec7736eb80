// The Summary window on its own: what it shows, how it sorts, what Copy and Save as CSV... give, and the frequency a
// double-click asks for.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QClipboard>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

#include "GuiFixture.h"
#include "app/common/ChannelBook.h"
#include "app/summary/SummaryDlg.h"
#include "fileio/MemoryFileSystem.h"
#include "tests/loglist/LogItems.h"

namespace {

// Ten DMR items on one channel and nine P25 items on another: counts whose texts sort the other way round ("10"
// before "9"), so a sort by text instead of number shows, and the most frequent channel sorting neither first nor
// last by any text column, so a sort nobody asked for shows too.
std::vector<CActivitySummary::Row> TenAndNine()
{
    CActivitySummary summary;
    summary.Add(LogList(10, MakeItem("DMR", "-056", " 145.000000", "CC:01", "  1.000")));
    summary.Add(LogList(9, MakeItem("P25", "-070", " 439.000000", "NAC:0x293", "  2.000")));
    return summary.Rows();
}

struct SummaryWindow {
    SummaryWindow() : dlg(&box, &chooser, files) { dlg.SetRows(TenAndNine(), "/work"); }
    QString Cell(int row, int column) const { return dlg.m_model->item(row, column)->text(); }

    CFakeMessageBox box;
    CFakeFileChooser chooser;
    MemoryFileSystem files;
    CSummaryDlg dlg;
};

// Four channels: two of the group Fire, one named but of no group, one not named at all.
const char kChannels[] = "Frequency,Mode,Match,Name,Group\n"
                         "154.1,,,Dispatch north,Fire\n"
                         "154.2,,,Dispatch south,Fire\n"
                         "157.0,,,Port ops,\n";

std::vector<CActivitySummary::Row> FourChannels()
{
    CActivitySummary summary;
    summary.Add(LogList(3, MakeItem("ANALOG", "-040", " 154.100000", "NFM", "  1.000")));
    summary.Add(LogList(2, MakeItem("ANALOG", "-090", " 154.200000", "NFM", "  2.000")));
    summary.Add(LogList(4, MakeItem("ANALOG", "-056", " 157.000000", "NFM", "  0.500")));
    summary.Add(LogList(1, MakeItem("DMR", "-060", " 439.000000", "CC:01", "  3.000")));
    return summary.Rows();
}

// The Summary window over FourChannels with a book of kChannels at "channels.csv".
struct NamedWindow {
    NamedWindow() : book(files), dlg(&box, &chooser, files)
    {
        files.AddFile("channels.csv", kChannels);
        book.Load("channels.csv", true);
        dlg.SetChannelBook(&book);
        dlg.SetRows(FourChannels(), "/work");
    }
    // What the table shows after its header line.
    std::string Rows() const
    {
        const std::string text = dlg.TableText();
        return text.substr(text.find('\n') + 1);
    }
    std::string Header() const
    {
        const std::string text = dlg.TableText();
        return text.substr(0, text.find('\n'));
    }

    CFakeMessageBox box;
    CFakeFileChooser chooser;
    MemoryFileSystem files;
    CChannelBook book;
    CSummaryDlg dlg;
};

const char kNamedRows[] =
    "157.000000\tANALOG\tNFM\tPort ops\t\t4\t2.000\t2024/05/01 12:34:56\t2024/05/01 12:35:01\t-56\t-56\n"
    "154.100000\tANALOG\tNFM\tDispatch north\tFire\t3\t3.000\t2024/05/01 12:34:56\t2024/05/01 12:35:01\t-40\t-40\n"
    "154.200000\tANALOG\tNFM\tDispatch south\tFire\t2\t4.000\t2024/05/01 12:34:56\t2024/05/01 12:35:01\t-90\t-90\n"
    "439.000000\tDMR\tCC:01\t\t\t1\t3.000\t2024/05/01 12:34:56\t2024/05/01 12:35:01\t-60\t-60\n";

} // namespace

class SummaryDlgTest : public QObject {
    Q_OBJECT
private slots:
    void Rows_InSummaryOrder_SortByNumbersAsNumbers()
    {
        SummaryWindow w;
        QCOMPARE(w.dlg.m_model->rowCount(), 2);
        QCOMPARE(w.Cell(0, 1), QString("DMR"));
        QCOMPARE(w.Cell(0, 3), QString("10"));
        QCOMPARE(w.Cell(0, 4), QString("10.000"));
        QCOMPARE(w.Cell(1, 4), QString("18.000"));
        w.dlg.m_view->sortByColumn(3, Qt::AscendingOrder);
        QCOMPARE(w.Cell(0, 3), QString("9"));
        w.dlg.m_view->sortByColumn(4, Qt::DescendingOrder);
        QCOMPARE(w.Cell(0, 1), QString("P25"));
        // New rows keep the sort the user chose.
        w.dlg.SetRows(TenAndNine(), "/work");
        QCOMPARE(w.Cell(0, 1), QString("P25"));
    }

    // The buttons keep their own width at the window's bottom right, with or without a status line beside them.
    void Buttons_KeepTheirWidthAtTheRight_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::newRow("rows shown") << false;
        QTest::newRow("summarizing") << true;
    }
    void Buttons_KeepTheirWidthAtTheRight()
    {
        QFETCH(bool, busy);
        SummaryWindow w;
        if (busy)
            w.dlg.SetBusy(true);
        w.dlg.SetKeptSize(QSize(1000, 400));
        w.dlg.resize(1000, 400);
        w.dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
        for (QPushButton* button : {w.dlg.m_btnCopy, w.dlg.m_btnSave})
            QCOMPARE(button->width(), button->sizeHint().width());
        QVERIFY(w.dlg.m_btnCopy->geometry().left() > w.dlg.width() / 2);
    }

    // Frequencies sort as numbers, First and Last as times: the C library writes a year before 1000 or after 9999
    // with fewer or more digits, where the texts' order is not the times'.
    void Sort_FrequencyAsNumberStartAndEndAsTimes_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("Frequency") << 0;
        QTest::newRow("First") << 5;
        QTest::newRow("Last") << 6;
    }
    void Sort_FrequencyAsNumberStartAndEndAsTimes()
    {
        QFETCH(int, column);
        SummaryWindow w;
        CActivitySummary::Row early;
        early.m_frequency = "27.045000";
        early.m_first = "999/01/01 00:00:00";
        early.m_last = "2024/05/01 12:35:01";
        CActivitySummary::Row late = early;
        late.m_frequency = "161.700000";
        late.m_first = "2024/05/01 12:34:56";
        late.m_last = "10000/01/01 00:00:00";
        // The later row first in the summary's order, and first in every text order.
        w.dlg.SetRows(column == 0 ? std::vector{late, early} : std::vector{early, late}, "/work");
        w.dlg.m_view->sortByColumn(column, Qt::AscendingOrder);
        const QString low = column == 0 ? "27.045000" : column == 5 ? "999/01/01 00:00:00" : "2024/05/01 12:35:01";
        QCOMPARE(w.Cell(0, column), low);
        w.dlg.m_view->sortByColumn(column, Qt::DescendingOrder);
        QCOMPARE(w.Cell(1, column), low);
    }

    // The window widens to show every column, the last ones too, without a scroll bar, up to its screen's width;
    // a size kept from an earlier run stays as it was. (The test platform's screen is 800 pixels wide, less than the
    // window's first size: the window starts narrower here.)
    void Size_FitsItsColumnsUnlessKept()
    {
        SummaryWindow w;
        w.dlg.SetRows({}, "/work");
        w.dlg.resize(300, 300);
        w.dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
        w.dlg.SetRows({}, "/work");
        QTRY_COMPARE(w.dlg.m_view->horizontalScrollBar()->maximum(), 0);
        QVERIFY(w.dlg.width() > 300);
        // Wider than the screen: as wide as the screen.
        CActivitySummary summary;
        summary.Add(LogList{MakeItem("DMR", "-103", " 1295.123456", "NFM CTCSS:250.3", "123.456")});
        w.dlg.SetRows(summary.Rows(), "/work");
        QCOMPARE(w.dlg.width(), w.dlg.screen()->availableGeometry().width());

        SummaryWindow kept;
        kept.dlg.SetKeptSize(QSize(300, 240));
        kept.dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&kept.dlg));
        kept.dlg.SetRows(summary.Rows(), "/work");
        QCOMPARE(kept.dlg.size(), QSize(300, 240));
    }

    // A negative airtime (a damaged recording's Audio Length) shows as the CSV writes it, sign in front, and
    // sorts as a number.
    void NegativeAirtime_ShownAsTheCsvWritesIt()
    {
        SummaryWindow w;
        CActivitySummary summary;
        summary.Add(LogList{MakeItem("DMR", "-056", " 145.000000", "CC:01", " -1.500")});
        summary.Add(LogList{MakeItem("P25", "-070", " 439.000000", "NAC:0x293", " -0.500")});
        w.dlg.SetRows(summary.Rows(), "/work");
        QCOMPARE(w.Cell(0, 4), QString("-0.500"));
        QCOMPARE(w.Cell(1, 4), QString("-1.500"));
        w.dlg.m_view->sortByColumn(4, Qt::AscendingOrder);
        QCOMPARE(w.Cell(0, 4), QString("-1.500"));
        QCOMPARE(w.dlg.TableText().substr(w.dlg.TableText().find('\n') + 1),
                 "145.000000\tDMR\tCC:01\t1\t-1.500\t2024/05/01 12:34:56\t2024/05/01 12:35:01\t-56\t-56\n"
                 "439.000000\tP25\tNAC:0x293\t1\t-0.500\t2024/05/01 12:34:56\t2024/05/01 12:35:01\t-70\t-70\n");
    }

    void Copy_TabSeparatedWithHeader_InTheOrderShown()
    {
        SummaryWindow w;
        w.dlg.m_view->sortByColumn(3, Qt::AscendingOrder);
        const std::string expected = "Frequency(MHz)\tMode\tInformation\tCount\tAirtime(s)\tFirst\tLast\tLevel min\t"
                                     "Level max\n"
                                     "439.000000\tP25\tNAC:0x293\t9\t18.000\t2024/05/01 12:34:56\t2024/05/01 12:35:01\t"
                                     "-70\t-70\n"
                                     "145.000000\tDMR\tCC:01\t10\t10.000\t2024/05/01 12:34:56\t2024/05/01 12:35:01\t"
                                     "-56\t-56\n";
        QCOMPARE(w.dlg.TableText(), expected);
        w.dlg.CopyTable();
        QCOMPARE(QApplication::clipboard()->text().toStdString(), expected);
    }

    void SaveAsCsv_SummaryOrderWhateverTheSort_AsksBeforeReplacing()
    {
        SummaryWindow w;
        w.dlg.m_view->sortByColumn(3, Qt::AscendingOrder);
        w.chooser.m_savePath = "out/summary.csv";
        w.files.AddDir("out");
        w.dlg.SaveAsCsv();
        QCOMPARE(w.chooser.m_saveAsked, std::vector<std::string>{"/work|summary.csv|CSV file(*.csv)"});
        QCOMPARE(w.files.Contents("out/summary.csv"), CActivitySummary::CsvText(TenAndNine()));
        QVERIFY(w.box.m_asked.empty());

        w.files.AddFile("out/summary.csv", "KEEP");
        w.box.m_answerYes = false;
        w.dlg.SaveAsCsv();
        QCOMPARE(w.box.m_asked, std::vector<std::string>{"out/summary.csv:Do you want to overwrite the file?"});
        QCOMPARE(w.files.Contents("out/summary.csv"), std::string("KEEP"));

        w.chooser.m_savePath = "missing-folder/summary.csv";
        w.dlg.SaveAsCsv();
        QCOMPARE(w.box.m_shown, std::vector<std::string>{"missing-folder/summary.csv:can not open"});
    }

    void DoubleClick_AsksForThatRowsFrequency()
    {
        SummaryWindow w;
        w.dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
        QSignalSpy chosen(&w.dlg, &CSummaryDlg::FrequencyChosen);
        const QRect cell = w.dlg.m_view->visualRect(w.dlg.m_model->index(1, 2));
        // A view takes a double-click only after the press that starts it, as a real mouse gives.
        QTest::mouseClick(w.dlg.m_view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.dlg.m_view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QString("439.000000"));
    }

    // Names show after the Information while the book's list has rules, and follow it as it changes; without one
    // the window is as it was before names: nine columns, nothing to add up by group.
    void Names_AfterInformation_FollowTheBook()
    {
        NamedWindow w;
        QCOMPARE(w.Header(), std::string("Frequency(MHz)\tMode\tInformation\tName\tGroup\tCount\tAirtime(s)\tFirst\t"
                                         "Last\tLevel min\tLevel max"));
        QCOMPARE(w.Rows(), std::string(kNamedRows));
        QVERIFY(w.dlg.m_chkByGroup->isEnabled());

        // The list changes on the disk and is read again: the rows are named anew, in place.
        w.files.AddFile("channels.csv", "Frequency,Name,Group\n439.0,Club repeater,Ham\n");
        w.book.Reload();
        QCOMPARE(w.dlg.m_model->item(3, 0)->text(), QString("439.000000"));
        QCOMPARE(w.dlg.m_model->item(3, 9)->text(), QString("Club repeater"));
        QCOMPARE(w.dlg.m_model->item(3, 10)->text(), QString("Ham"));
        QCOMPARE(w.dlg.m_model->item(0, 9)->text(), QString());

        // A list with no rules: no names in use.
        w.dlg.m_chkByGroup->setChecked(true);
        w.files.AddFile("channels.csv", "Frequency,Name,Group\n");
        w.book.Reload();
        QVERIFY(!w.dlg.NamesInUse());
        QVERIFY(!w.dlg.m_chkByGroup->isEnabled());
        QVERIFY(!w.dlg.ByGroupShown());
        QVERIFY(w.dlg.m_view->isColumnHidden(9));
        QVERIFY(w.dlg.m_view->isColumnHidden(10));
        QCOMPARE(w.Header(), std::string("Frequency(MHz)\tMode\tInformation\tCount\tAirtime(s)\tFirst\tLast\t"
                                         "Level min\tLevel max"));

        // No book at all, as the window was before names.
        w.dlg.SetChannelBook(nullptr);
        QVERIFY(!w.dlg.NamesInUse());
        QCOMPARE(w.dlg.m_model->item(0, 3)->text(), QString("4"));
    }

    // Names that come after the rows (the book given, or its list read, later) show whole in their columns.
    void Names_ComingAfterTheRows_ColumnsFitTheirTexts()
    {
        NamedWindow w;
        const QString longName = QStringLiteral("Harbour pilots and tugs of the north basin");
        w.files.AddFile("channels.csv", "Frequency,Name,Group\n154.1," + longName.toStdString() + ",Harbour\n");
        w.dlg.SetChannelBook(nullptr);
        w.book.Reload();
        w.dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
        w.dlg.SetChannelBook(&w.book);
        QVERIFY(w.dlg.m_view->columnWidth(9) > w.dlg.m_view->fontMetrics().horizontalAdvance(longName));
    }

    // By group: one row per group, the rows of no group (named or not) as one row called so, sorting as the other
    // table does; a change of the list adds up anew.
    void ByGroup_GroupsAddedUp_FollowTheBook()
    {
        NamedWindow w;
        w.dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
        QTest::mouseClick(w.dlg.m_chkByGroup, Qt::LeftButton);
        QVERIFY(w.dlg.ByGroupShown());
        QVERIFY(w.dlg.m_groupView->isVisible());
        QVERIFY(!w.dlg.m_view->isVisible());
        QCOMPARE(w.Header(), std::string("Group\tChannels\tCount\tAirtime(s)\tFirst\tLast\tLevel min\tLevel max"));
        QCOMPARE(w.Rows(),
                 std::string("Fire\t2\t5\t7.000\t2024/05/01 12:34:56\t2024/05/01 12:35:01\t-90\t-40\n"
                             "(no group)\t2\t5\t5.000\t2024/05/01 12:34:56\t2024/05/01 12:35:01\t-60\t-56\n"));
        w.dlg.m_groupView->sortByColumn(3, Qt::AscendingOrder);
        QCOMPARE(w.dlg.m_groupModel->item(0, 0)->text(), QString("(no group)"));
        w.dlg.m_groupView->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(w.dlg.m_groupModel->item(0, 0)->text(), QString("Fire"));

        w.files.AddFile("channels.csv", std::string(kChannels) + "439.0,DMR,CC:01,Club repeater,Ham\n");
        w.book.Reload();
        QCOMPARE(w.dlg.m_groupModel->rowCount(), 3);
        QCOMPARE(w.dlg.m_groupModel->item(0, 0)->text(), QString("Ham"));
        QCOMPARE(w.dlg.m_groupModel->item(0, 1)->text(), QString("1"));

        QTest::mouseClick(w.dlg.m_chkByGroup, Qt::LeftButton);
        QVERIFY(!w.dlg.ByGroupShown());
        QVERIFY(w.dlg.m_view->isVisible());
        QVERIFY(!w.dlg.m_groupView->isVisible());
    }

    // Save as CSV... writes what is shown: the summary's own bytes without names, with Name and Group last with
    // them, the groups' CSV by group (the rows of no group with an empty Group).
    void SaveAsCsv_WritesWhatIsShown_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("byGroup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("csv");
        QTest::newRow("no list") << false << false << "summary.csv"
                                 << QByteArray::fromStdString(CActivitySummary::CsvText(FourChannels()));
        QTest::newRow("names") << true << false << "summary.csv"
                               << QByteArray("Frequency(MHz),Mode,Information,Count,Airtime(s),First,Last,Level min,"
                                             "Level max,Name,Group\r\n"
                                             "157.000000,ANALOG,NFM,4,2.000,2024/05/01 12:34:56,2024/05/01 12:35:01,"
                                             "-56,-56,Port ops,\r\n"
                                             "154.100000,ANALOG,NFM,3,3.000,2024/05/01 12:34:56,2024/05/01 12:35:01,"
                                             "-40,-40,Dispatch north,Fire\r\n"
                                             "154.200000,ANALOG,NFM,2,4.000,2024/05/01 12:34:56,2024/05/01 12:35:01,"
                                             "-90,-90,Dispatch south,Fire\r\n"
                                             "439.000000,DMR,CC:01,1,3.000,2024/05/01 12:34:56,2024/05/01 12:35:01,"
                                             "-60,-60,,\r\n");
        QTest::newRow("by group") << true << true << "summary-by-group.csv"
                                  << QByteArray("Group,Channels,Count,Airtime(s),First,Last,Level min,Level max\r\n"
                                                "Fire,2,5,7.000,2024/05/01 12:34:56,2024/05/01 12:35:01,-90,-40\r\n"
                                                ",2,5,5.000,2024/05/01 12:34:56,2024/05/01 12:35:01,-60,-56\r\n");
    }
    void SaveAsCsv_WritesWhatIsShown()
    {
        QFETCH(bool, named);
        QFETCH(bool, byGroup);
        QFETCH(QString, name);
        QFETCH(QByteArray, csv);
        NamedWindow w;
        if (!named)
            w.dlg.SetChannelBook(nullptr);
        w.dlg.m_chkByGroup->setChecked(byGroup);
        // A sort of the view changes nothing of the file.
        w.dlg.m_view->sortByColumn(0, Qt::AscendingOrder);
        w.dlg.m_groupView->sortByColumn(0, Qt::AscendingOrder);
        w.chooser.m_savePath = "out/" + name.toStdString();
        w.files.AddDir("out");
        w.dlg.SaveAsCsv();
        QCOMPARE(w.chooser.m_saveAsked, std::vector<std::string>{"/work|" + name.toStdString() + "|CSV file(*.csv)"});
        QCOMPARE(w.files.Contents(*w.chooser.m_savePath), csv.toStdString());
    }

    void MainWindow_CtrlI_SummaryOfTheShownRowsFollowsEveryPass()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.m_dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.m_dlg));
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(h.m_dlg.m_summaryDlg != nullptr);
        QVERIFY(h.m_dlg.m_summaryDlg->isVisible());
        const auto counted = [&h]() {
            long total = 0;
            for (int r = 0; r < h.m_dlg.m_summaryDlg->m_model->rowCount(); ++r)
                total += h.m_dlg.m_summaryDlg->m_model->item(r, 3)->text().toLong();
            return total;
        };
        QCOMPARE(counted(), static_cast<long>(h.m_dlg.m_shownLogs.size()));
        QTest::mouseClick(h.m_dlg.m_chkMode[7], Qt::LeftButton); // DMR off
        QVERIFY(h.m_dlg.m_shownLogs.size() < h.m_dlg.m_allLogs.size());
        QCOMPARE(counted(), static_cast<long>(h.m_dlg.m_shownLogs.size()));

        // A summary row's frequency becomes the list's filter.
        const QString frequency = h.m_dlg.m_summaryDlg->m_model->item(0, 0)->text();
        emit h.m_dlg.m_summaryDlg->FrequencyChosen(frequency);
        QVERIFY(!h.m_dlg.m_chkFreqAll->isChecked());
        QCOMPARE(h.m_dlg.m_editFreq->text(), frequency);
        QVERIFY(!h.m_dlg.m_shownLogs.empty());
        for (const LogItem& item : h.m_dlg.Shown())
            QVERIFY(item[LogFrequency].find(frequency.toStdString()) != std::string::npos);
        QCOMPARE(h.m_dlg.m_summaryDlg->m_model->rowCount(), 1);
    }

    // The main window's Summary names its rows from the main window's book, and follows a channel named anew.
    void MainWindow_Summary_NamedFromTheMainWindowsBook()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        QVERIFY(!h.m_dlg.m_shownLogs.empty());
        const QString frequency = QString::fromStdString(h.m_dlg.Shown()[0][LogFrequency]).trimmed();
        int64_t hz = 0;
        QVERIFY(CChannelList::ReadMegahertz(frequency.toStdString(), hz));
        QVERIFY(WriteFile(h.PathOf("channels.csv"),
                          QByteArray("Frequency,Name,Group\n") + frequency.toUtf8() + ",Harbour pilots,Harbour\n"));
        h.m_dlg.ChannelBook().Load(h.PathOf("channels.csv"), true);
        h.m_dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.m_dlg));
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_I, Qt::ControlModifier);
        CSummaryDlg* summary = h.m_dlg.m_summaryDlg;
        QVERIFY(summary != nullptr && summary->NamesInUse());
        const auto nameOf = [summary, &frequency]() {
            for (int r = 0; r < summary->m_model->rowCount(); ++r) {
                if (summary->m_model->item(r, 0)->text() == frequency)
                    return summary->m_model->item(r, 9)->text();
            }
            return QStringLiteral("(missing)");
        };
        QCOMPARE(nameOf(), QString("Harbour pilots"));

        ChannelRule renamed;
        renamed.m_key.m_hz = hz;
        renamed.m_name = "Pilots";
        renamed.m_group = "Harbour";
        QString message;
        QVERIFY2(h.m_dlg.ChannelBook().Edit(&renamed.m_key, &renamed, message), qPrintable(message));
        QCOMPARE(nameOf(), QString("Pilots"));
    }

    void MainWindow_CtrlCInTheList_CopiesSelectedRowsWithTitles_CtrlCInAnEditDoesNot()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.m_dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.m_dlg));
        h.Select({2, 0});
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_C, Qt::ControlModifier);
        std::string expected = "Start\tEnd\tFrequency(MHz)\tLevel\tMode\tAudio Start\tAudio Length\tInfomation\n";
        for (const int row : {0, 2}) {
            const LogItem& item = h.m_dlg.Shown()[static_cast<std::size_t>(row)];
            for (int c = 0; c < kLogFieldCount; ++c)
                expected += std::string(c > 0 ? "\t" : "") + item[static_cast<std::size_t>(kColumnOrder[c])];
            expected += "\n";
        }
        QCOMPARE(QApplication::clipboard()->text().toStdString(), expected);

        h.m_dlg.m_chkFreqAll->setChecked(false);
        h.m_dlg.m_editFreq->setText(QStringLiteral("43"));
        h.m_dlg.m_editFreq->selectAll();
        h.m_dlg.m_editFreq->setFocus();
        QTest::keyClick(h.m_dlg.m_editFreq, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("43"));
    }
};

QTEST_MAIN(SummaryDlgTest)
#include "SummaryDlgTest.moc"
