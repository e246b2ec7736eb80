// Opening recordings through the window, and every filter control acting on the loaded list.

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "GuiFixture.h"
#include "res/DialogTemplates.h"

namespace {

// Clicks a check box on its box (its centre may lie beyond a short caption) or a button in its middle.
void Click(QWidget* control)
{
    if (qobject_cast<QCheckBox*>(control) != nullptr)
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
    else
        QTest::mouseClick(control, Qt::LeftButton);
}

QStringList Column(const CDialogHarness& h, int column)
{
    QStringList texts;
    for (int r = 0; r < h.Rows(); ++r)
        texts << h.Cell(r, column);
    return texts;
}

} // namespace

class LoadFilterTest : public QObject {
    Q_OBJECT
private slots:
    void Load_ListsThePrunedItemsInColumnOrder()
    {
        CDialogHarness h;
        h.m_dlg.show();
        QVERIFY(h.LoadStandard());
        QVERIFY(h.m_box.m_shown.empty());
        QCOMPARE(h.Rows(), kStandardRows);
        QCOMPARE(static_cast<int>(h.m_dlg.m_shownLogs.size()), kStandardRows);
        QCOMPARE(h.Status(), QString("5/5 log(s)"));
        QCOMPARE(h.m_dlg.m_editFile->text(), QString::fromStdString(h.PathOf("standard.wav")));
        QCOMPARE(h.m_dlg.m_csvPath, h.PathOf("standard.csv"));

        QCOMPARE(Column(h, 2),
                 QStringList({" 145.000000", " 440.125000", " 145.300000", " 438.500000", " 145.312500"}));
        QCOMPARE(Column(h, 3), QStringList({"-056", "-080", "-060", "-081", "-059"}));
        QCOMPARE(Column(h, 4), QStringList({"ANALOG", "P25", "D-STAR", "DMR", "YAESU"}));
        QCOMPARE(Column(h, 6), QStringList({"  1.500", "  2.000", "  2.500", "  3.000", "  1.250"}));
        QCOMPARE(h.Cell(0, 7), QString("NFM CTCSS:88.5"));
        QCOMPARE(h.Cell(3, 7), QString("CC:01 "));
        const QRegularExpression audioStart("^\\d\\d:\\d\\d:\\d\\d:\\d\\d$");
        const QRegularExpression dateTime("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$");
        for (int r = 0; r < h.Rows(); ++r) {
            QVERIFY2(audioStart.match(h.Cell(r, 5)).hasMatch(), qPrintable(h.Cell(r, 5)));
            QVERIFY2(dateTime.match(h.Cell(r, 0)).hasMatch(), qPrintable(h.Cell(r, 0)));
            QVERIFY2(dateTime.match(h.Cell(r, 1)).hasMatch(), qPrintable(h.Cell(r, 1)));
        }
        // Audio Start grows down the list.
        QVERIFY(h.Cell(0, 5) < h.Cell(1, 5));

        // Controls on again, the filter edits off under their checked ALL boxes, the progress window gone.
        QVERIFY(h.m_dlg.m_btnOpen->isEnabled());
        QVERIFY(h.m_dlg.m_btnPlay->isEnabled());
        QVERIFY(h.m_dlg.m_chkMode[8]->isEnabled());
        QVERIFY(!h.m_dlg.m_editFreq->isEnabled());
        QVERIFY(!h.m_dlg.m_waitDlg.isVisible());
    }

    void Load_FailuresReportAndKeepOrClearTheList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("samples"); // -1: no file written
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("cancelled") << QString() << -1 << QString() << kStandardRows;
        QTest::newRow("folder missing") << "nowhere/x.wav" << -1 << "can not open wav file" << kStandardRows;
        QTest::newRow("file missing") << "missing.wav" << -1 << "%1: can not open" << kStandardRows;
        QTest::newRow("63 samples") << "short.wav" << 63 << "No data" << kStandardRows;
        QTest::newRow("no signature") << "plain.wav" << 4000 << "Not VORKEN file" << 0;
    }
    void Load_FailuresReportAndKeepOrClearTheList()
    {
        QFETCH(QString, name);
        QFETCH(int, samples);
        QFETCH(QString, message);
        QFETCH(int, rowsAfter);
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        const std::string path = h.PathOf(name.toStdString());
        if (samples >= 0) {
            CRecordingWriter writer(path);
            if (samples < 64) {
                writer.Signature();
                WavHeaderOverride header;
                header.dataSize = static_cast<uint32_t>(samples * 2);
                writer.OverrideHeader(header);
            } else {
                writer.Audio(samples);
            }
            QVERIFY(writer.Finish());
        }
        if (name.isEmpty())
            h.m_chooser.m_path.reset();
        else
            h.m_chooser.m_path = path;
        QTest::mouseClick(h.m_dlg.m_btnOpen, Qt::LeftButton);

        std::vector<std::string> expected;
        if (!message.isEmpty())
            expected.push_back(message.arg(QString::fromStdString(path)).toStdString());
        QCOMPARE(h.m_box.m_shown, expected);
        QCOMPARE(h.Rows(), rowsAfter);
        QCOMPARE(static_cast<int>(h.m_dlg.m_shownLogs.size()), rowsAfter);
        QVERIFY(h.m_dlg.m_btnOpen->isEnabled());
        QVERIFY(!h.m_dlg.m_waitDlg.isVisible());
    }

    void DuringLoad_InputIsOffAndEnterDoesNotPlay()
    {
        CDialogHarness h;
        h.m_dlg.show();
        bool ran = false;
        bool openEnabled = true;
        bool updateEnabled = false;
        bool waitVisible = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            openEnabled = h.m_dlg.m_btnOpen->isEnabled();
            updateEnabled = h.m_dlg.GetDlgItem(IDC_BTN_UPDATE)->isEnabled();
            waitVisible = h.m_dlg.m_waitDlg.isVisible();
            QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_Return);
        });
        QVERIFY(h.LoadStandard());
        QVERIFY(ran);
        QVERIFY(!openEnabled);
        QVERIFY(updateEnabled);
        QVERIFY(waitVisible);
        QVERIFY(h.m_box.m_shown.empty());
        QVERIFY(h.m_player.m_played.empty());
        QCOMPARE(h.Rows(), kStandardRows);
    }

    void DuringLoad_CloseTakesEffectAfterTheLoad()
    {
        CDialogHarness h;
        h.m_dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.m_dlg));
        bool visibleAfterClose = false;
        QTimer::singleShot(0, [&] {
            h.m_dlg.close();
            visibleAfterClose = h.m_dlg.isVisible();
        });
        QVERIFY(h.LoadStandard());
        QVERIFY(visibleAfterClose);
        QCOMPARE(static_cast<int>(h.m_dlg.m_allLogs.size()), kStandardRows);
        QVERIFY(!h.m_dlg.isVisible());
        QCOMPARE(h.m_dlg.result(), int(QDialog::Rejected));
    }

    // Each trigger either runs a filter pass, which rebuilds the list and so drops the selection, or does nothing.
    void Filters_EachTriggerRunsAPassOrNothing_data()
    {
        QTest::addColumn<int>("prepareUncheck"); // an ALL box unchecked first (0: none)
        QTest::addColumn<int>("controlId");
        QTest::addColumn<QString>("typed"); // empty: the control is clicked
        QTest::addColumn<bool>("passRuns");
        QTest::addColumn<QString>("status");
        QTest::newRow("ANALOG") << 0 << IDC_CHK_ANALOG << "" << true << "4/5 log(s)";
        QTest::newRow("P25") << 0 << IDC_CHK_P25 << "" << true << "4/5 log(s)";
        QTest::newRow("D-STAR") << 0 << IDC_CHK_DSTAR << "" << true << "4/5 log(s)";
        QTest::newRow("DMR") << 0 << IDC_CHK_DMR << "" << true << "4/5 log(s)";
        QTest::newRow("YAESU") << 0 << IDC_CHK_YAESU << "" << true << "4/5 log(s)";
        QTest::newRow("EJ-47") << 0 << IDC_CHK_EJ47 << "" << true << "5/5 log(s)";
        QTest::newRow("TETRA: nothing") << 0 << IDC_CHK_TETRA << "" << false << "5/5 log(s)";
        QTest::newRow("ALL OFF") << 0 << IDC_BTN_ALLOFF << "" << true << "0/5 log(s)";
        QTest::newRow("ALL ON") << 0 << IDC_BTN_ALLON << "" << true << "5/5 log(s)";
        QTest::newRow("Update") << 0 << IDC_BTN_UPDATE << "" << true << "5/5 log(s)";
        QTest::newRow("Frequency ALL") << 0 << IDC_CHK_FREQALL << "" << true << "5/5 log(s)";
        QTest::newRow("Infomation ALL") << 0 << IDC_CHK_INFOALL << "" << true << "5/5 log(s)";
        QTest::newRow("Level ALL") << 0 << IDC_CHK_LEVELALL << "" << true << "5/5 log(s)";
        QTest::newRow("typing a frequency") << IDC_CHK_FREQALL << IDC_EDIT_FREQ << "145.3" << true << "2/5 log(s)";
        QTest::newRow("typing information") << IDC_CHK_INFOALL << IDC_EDIT_INFO << "CC" << true << "1/5 log(s)";
        QTest::newRow("typing Level L: nothing")
            << IDC_CHK_LEVELALL << IDC_EDIT_LEVELL << "-70" << false << "5/5 log(s)";
        QTest::newRow("typing Level H: nothing")
            << IDC_CHK_LEVELALL << IDC_EDIT_LEVELH << "-70" << false << "5/5 log(s)";
    }
    void Filters_EachTriggerRunsAPassOrNothing()
    {
        QFETCH(int, prepareUncheck);
        QFETCH(int, controlId);
        QFETCH(QString, typed);
        QFETCH(bool, passRuns);
        QFETCH(QString, status);
        CDialogHarness h;
        h.m_dlg.show();
        QVERIFY(h.LoadStandard());
        if (prepareUncheck != 0)
            Click(h.m_dlg.GetDlgItem(prepareUncheck));
        h.Select({4});
        QWidget* control = h.m_dlg.GetDlgItem(controlId);
        QVERIFY(control->isEnabled());
        if (typed.isEmpty())
            Click(control);
        else
            QTest::keyClicks(control, typed);
        QCOMPARE(h.SelectedRows().empty(), passRuns);
        QCOMPARE(h.Status(), status);
        QVERIFY(h.m_box.m_shown.empty());
    }

    void Filters_LevelEditsAreReadAndRewrittenByThePass()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        Click(h.m_dlg.m_chkLevelAll);
        QTest::keyClicks(h.m_dlg.m_editLevelL, "5"); // "-180.05"
        h.m_dlg.m_editLevelH->setText("-59x");
        Click(h.m_dlg.GetDlgItem(IDC_BTN_UPDATE));
        QCOMPARE(h.m_dlg.m_editLevelL->text(), QString("-180.1"));
        QCOMPARE(h.m_dlg.m_editLevelH->text(), QString("-59.0"));
        QCOMPARE(Column(h, 3), QStringList({"-080", "-060", "-081", "-059"}));
    }

    void Filters_LevelBoundsAreInclusive()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        Click(h.m_dlg.m_chkLevelAll);
        h.m_dlg.m_editLevelL->setText("-80");
        h.m_dlg.m_editLevelH->setText("-60");
        Click(h.m_dlg.GetDlgItem(IDC_BTN_UPDATE));
        QCOMPARE(Column(h, 3), QStringList({"-080", "-060"}));
        QCOMPARE(h.m_dlg.m_editLevelL->text(), QString("-80.0"));
        QCOMPARE(h.m_dlg.m_editLevelH->text(), QString("-60.0"));
        // Checked again, the level test is off and the edits are greyed.
        Click(h.m_dlg.m_chkLevelAll);
        QCOMPARE(h.Rows(), kStandardRows);
        QVERIFY(!h.m_dlg.m_editLevelL->isEnabled());
    }

    void Filters_TextsMatchAsTyped_data()
    {
        QTest::addColumn<int>("allBox");
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("modes");
        QTest::newRow("frequency run anywhere")
            << IDC_CHK_FREQALL << IDC_EDIT_FREQ << "5.3" << QStringList{"D-STAR", "YAESU"};
        QTest::newRow("frequency with its leading blank")
            << IDC_CHK_FREQALL << IDC_EDIT_FREQ << " 4" << QStringList{"P25", "DMR"};
        QTest::newRow("empty frequency restricts nothing")
            << IDC_CHK_FREQALL << IDC_EDIT_FREQ << "" << QStringList{"ANALOG", "P25", "D-STAR", "DMR", "YAESU"};
        QTest::newRow("information upper case") << IDC_CHK_INFOALL << IDC_EDIT_INFO << "MODE" << QStringList{"YAESU"};
        QTest::newRow("information lower case differs") << IDC_CHK_INFOALL << IDC_EDIT_INFO << "mode" << QStringList{};
        QTest::newRow("information with its trailing blank")
            << IDC_CHK_INFOALL << IDC_EDIT_INFO << "0x293 " << QStringList{"P25"};
    }
    void Filters_TextsMatchAsTyped()
    {
        QFETCH(int, allBox);
        QFETCH(int, edit);
        QFETCH(QString, text);
        QFETCH(QStringList, modes);
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        Click(h.m_dlg.GetDlgItem(allBox));
        auto* field = qobject_cast<QLineEdit*>(h.m_dlg.GetDlgItem(edit));
        field->setText(text);
        QCOMPARE(Column(h, 4), modes);
        // Checking ALL greys the edit but keeps its text; unchecking brings it back into effect at once.
        Click(h.m_dlg.GetDlgItem(allBox));
        QCOMPARE(h.Rows(), kStandardRows);
        QCOMPARE(field->text(), text);
        Click(h.m_dlg.GetDlgItem(allBox));
        QCOMPARE(Column(h, 4), modes);
    }

    void Filters_LowerBoundAboveUpperStopsEveryPass()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        Click(h.m_dlg.m_chkMode[0]); // ANALOG off: 4 rows
        Click(h.m_dlg.m_chkLevelAll);
        h.m_dlg.m_editLevelL->setText("10");
        h.m_dlg.m_editLevelH->setText("5");
        h.Select({1});
        Click(h.m_dlg.GetDlgItem(IDC_BTN_UPDATE));
        QCOMPARE(h.m_box.m_shown, (std::vector<std::string>{"level L > level H", "error:LevelL > LevelH"}));
        QCOMPARE(h.m_dlg.m_editLevelL->text(), QString("10.0"));
        QCOMPARE(h.m_dlg.m_editLevelH->text(), QString(" 5.0"));
        // Nothing else changed: the rows, their selection and the status.
        QCOMPARE(h.Rows(), 4);
        QCOMPARE(h.SelectedRows(), std::vector<int>{1});
        QCOMPARE(h.Status(), QString("4/5 log(s)"));

        // The stored bounds still stop the pass with the level test switched off.
        h.m_box.m_shown.clear();
        Click(h.m_dlg.m_chkLevelAll);
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{"error:LevelL > LevelH"});
        QCOMPARE(h.Rows(), 4);

        // A new load empties the lists; its pass stops too, and the list must not keep the old rows.
        h.m_box.m_shown.clear();
        h.Open(h.PathOf("standard.wav"));
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{"error:LevelL > LevelH"});
        QCOMPARE(h.Rows(), 0);
        QVERIFY(h.m_dlg.m_shownLogs.empty());
    }
};

QTEST_MAIN(LoadFilterTest)
#include "LoadFilterTest.moc"
