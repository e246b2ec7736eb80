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
