// Playing rows: the Play button, double-click, Enter with its step to the next row, and the timer that ends a clip.
// The timer's interval for a clip's length is tested with the list player in tests/audio.

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include "GuiFixture.h"
#include "decode/ClipStart.h"
#include "res/DialogTemplates.h"

namespace {

// Each row of the standard recording has its own length, so the timer's interval names the row that was cut.
constexpr int kRowIntervals[kStandardRows] = {1500, 2000, 2500, 3000, 1250};

void DoubleClickRow(CDialogHarness& h, int row)
{
    QTreeView* list = h.m_dlg.m_listLog;
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    // As a mouse sends it: a click, then the second press as a double-click, then its release.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class PlayLogTest : public QObject {
    Q_OBJECT
private slots:
    void PlayLog_NothingSelected_SaysSoEachTime_data()
    {
        QTest::addColumn<bool>("load");
        QTest::newRow("empty list") << false;
        QTest::newRow("rows but no selection") << true;
    }
    void PlayLog_NothingSelected_SaysSoEachTime()
    {
        QFETCH(bool, load);
        CDialogHarness h;
        if (load)
            QVERIFY(h.LoadStandard());
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_Return);
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_Return);
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>(3, "選択されていません"));
        QVERIFY(h.m_player.m_played.empty());
        QVERIFY(!h.m_dlg.m_playing);
        QVERIFY(h.SelectedRows().empty());
    }

    void PlayButton_CutsTheSelectedRowAndPlaysIt_ThenStops()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.Select({0});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        const std::string clip = h.PathOf("out.wav");
        QCOMPARE(h.m_player.m_played, std::vector<std::string>{clip});
        QVERIFY(h.m_box.m_shown.empty());
        QVERIFY(h.m_dlg.m_playing);
        QCOMPARE(h.m_dlg.m_btnPlay->text(), QString("Stop"));
        QVERIFY(h.m_dlg.m_playTimer.isActive());
        QCOMPARE(h.m_dlg.m_playTimer.interval(), kRowIntervals[0]);
        // 1.5 s at 19200 Hz behind a 44-byte header.
        QCOMPARE(QFileInfo(QString::fromStdString(clip)).size(), 44 + 28800 * 2);
        // The button does not move the selection.
        QCOMPARE(h.SelectedRows(), std::vector<int>{0});
        QCOMPARE(h.m_dlg.focusWidget(), h.m_dlg.m_listLog);

        // Pressed while the clip plays, it only stops it.
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QCOMPARE(h.m_player.m_stops, 1);
        QCOMPARE(h.m_player.m_played.size(), std::size_t{1});
        QVERIFY(!h.m_dlg.m_playing);
        QCOMPARE(h.m_dlg.m_btnPlay->text(), QString("Play"));
        QVERIFY(!h.m_dlg.m_playTimer.isActive());
    }

    void Enter_PlaysTheLowestSelectedRowAndStepsOn_data()
    {
        QTest::addColumn<std::vector<int>>("selected");
        QTest::addColumn<int>("played");
        QTest::addColumn<std::vector<int>>("selectedAfter");
        QTest::addColumn<int>("currentAfter");
        QTest::newRow("first row") << std::vector<int>{0} << 0 << std::vector<int>{1} << 1;
        QTest::newRow("middle row") << std::vector<int>{2} << 2 << std::vector<int>{3} << 3;
        QTest::newRow("last row stays") << std::vector<int>{4} << 4 << std::vector<int>{4} << 4;
        QTest::newRow("several: only the lowest moves") << std::vector<int>{3, 1} << 1 << std::vector<int>{2, 3} << 2;
        QTest::newRow("current elsewhere") << std::vector<int>{3, 0} << 0 << std::vector<int>{1, 3} << 1;
    }
    void Enter_PlaysTheLowestSelectedRowAndStepsOn()
    {
        QFETCH(std::vector<int>, selected);
        QFETCH(int, played);
        QFETCH(std::vector<int>, selectedAfter);
        QFETCH(int, currentAfter);
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.Select(selected);
        QTest::keyClick(h.m_dlg.m_editFile, Qt::Key_Return);
        QCOMPARE(h.m_player.m_played.size(), std::size_t{1});
        QCOMPARE(h.m_dlg.m_playTimer.interval(), kRowIntervals[played]);
        QCOMPARE(h.SelectedRows(), selectedAfter);
        QCOMPARE(h.m_dlg.m_listLog->currentIndex().row(), currentAfter);
        QCOMPARE(h.m_dlg.focusWidget(), h.m_dlg.m_listLog);
    }

    void Enter_StepsThroughTheList_StoppingEachClipBeforeTheNext()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.Select({0});
        for (int row = 0; row < kStandardRows; ++row) {
            QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_Return);
            QCOMPARE(h.m_dlg.m_playTimer.interval(), kRowIntervals[row]);
        }
        QCOMPARE(h.m_player.m_played.size(), std::size_t{kStandardRows});
        QCOMPARE(h.m_player.m_stops, kStandardRows - 1);
        QCOMPARE(h.SelectedRows(), std::vector<int>{kStandardRows - 1});
    }

    void DoubleClick_WhilePlaying_StopsAndPlaysTheClickedRow()
    {
        CDialogHarness h;
        h.m_dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.m_dlg));
        QVERIFY(h.LoadStandard());
        h.Select({0});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        DoubleClickRow(h, 3);
        QCOMPARE(h.m_player.m_stops, 1);
        QCOMPARE(h.m_player.m_played.size(), std::size_t{2});
        QCOMPARE(h.m_dlg.m_playTimer.interval(), kRowIntervals[3]);
        QCOMPARE(h.m_dlg.m_btnPlay->text(), QString("Stop"));
        QCOMPARE(h.SelectedRows(), std::vector<int>{3});
    }

    // Past 24 hours the Audio Start text reads a day early (01:00:00:05 at 25 hours); the clip still comes from the
    // transmission's own day, not from the silence a day before it.
    void Play_PastOneDay_CutsFromTheTransmissionsOwnDay()
    {
        CDialogHarness h;
        const int64_t at = int64_t{19200} * (86400 + 3600) + 960;
        QVERIFY(WriteSparseDayRecording(h.PathOf("day.wav"), at));
        h.Open(h.PathOf("day.wav"));
        QCOMPARE(h.Rows(), 1);
        QCOMPARE(h.Cell(0, 5), QString("01:00:00:05"));
        h.Select({0});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QVERIFY(h.m_box.m_shown.empty());
        QCOMPARE(h.m_player.m_played, std::vector<std::string>{h.PathOf("out.wav")});
        const auto first = static_cast<int64_t>(19200.0 * ClipStartSeconds(h.m_dlg.Shown()[0]));
        QVERIFY(std::abs(first - at) <= 1);
        QVERIFY(ClipIsRecordingFrom(h.PathOf("out.wav"), h.PathOf("day.wav"), first));
    }

    // A filter pass gives the list the rows of the pass: the selection is dropped, Enter plays and steps through the
    // rows now shown, and the export writes exactly them, in their order.
    void FilterPass_SelectionEnterAndExportFollowTheShownRows()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.Select({3});
        h.m_dlg.m_chkFreqAll->click();
        h.m_dlg.m_editFreq->setText(QStringLiteral("145."));
        QVERIFY(h.SelectedRows().empty());
        // The rows 0, 2 and 4 of the whole list.
        QCOMPARE(h.Rows(), 3);
        const QStringList frequencies = {" 145.000000", " 145.300000", " 145.312500"};
        for (int row = 0; row < 3; ++row)
            QCOMPARE(h.Cell(row, 2), frequencies[row]);

        h.Select({0});
        const int intervals[] = {kRowIntervals[0], kRowIntervals[2], kRowIntervals[4]};
        for (int row = 0; row < 3; ++row) {
            QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_Return);
            QCOMPARE(h.m_dlg.m_playTimer.interval(), intervals[row]);
            QCOMPARE(h.SelectedRows(), std::vector<int>{std::min(row + 1, 2)});
        }

        QTest::mouseClick(h.m_dlg.GetDlgItem(IDC_BTN_WRITECSV), Qt::LeftButton);
        QFile csv(QString::fromStdString(h.PathOf("standard.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4); // the header line, then the shown rows
        for (int row = 0; row < 3; ++row)
            QVERIFY2(lines[row + 1].contains(frequencies[row].trimmed()), qPrintable(lines[row + 1]));
    }

    void Timer_PutsThePlayButtonBack()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.Select({4});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QVERIFY(h.m_dlg.m_playing);
        QTRY_VERIFY_WITH_TIMEOUT(!h.m_dlg.m_playing, 10000);
        QCOMPARE(h.m_dlg.m_btnPlay->text(), QString("Play"));
        // The timer only restores the button; the player ends the clip by itself.
        QCOMPARE(h.m_player.m_stops, 0);
    }

    void CutFailure_TellsTwiceStaysIdleAndStillStepsOn()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.m_dlg.m_wavPath = h.PathOf("gone.wav");
        h.Select({1});
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_Return);
        QCOMPARE(h.m_box.m_shown,
                 (std::vector<std::string>{h.PathOf("gone.wav") + ":ファイルが開けません", "再生に失敗しました。"}));
        QVERIFY(h.m_player.m_played.empty());
        QVERIFY(!h.m_dlg.m_playing);
        QCOMPARE(h.m_dlg.m_btnPlay->text(), QString("Play"));
        QCOMPARE(h.SelectedRows(), std::vector<int>{2});
    }

    void CutFailure_ClipThatCannotBeCreated_IsNamed()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.m_dlg.m_exeDir = h.PathOf("gone") + "/";
        h.Select({0});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QCOMPARE(h.m_box.m_shown,
                 (std::vector<std::string>{h.PathOf("gone/out.wav") + ": can not write: No such file or directory",
                                           "再生に失敗しました。"}));
        QVERIFY(!h.m_dlg.m_playing);
    }
};

QTEST_MAIN(PlayLogTest)
#include "PlayLogTest.moc"
