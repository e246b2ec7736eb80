// Playing rows: the Play button, double-click, Enter with its step to the next row, the end of a clip and the
// continuous run's queued clips.
// The timer's interval for a clip's length is tested with the list player in tests/audio.

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include "GuiFixture.h"
#include "decode/ClipStart.h"
#include "app/main/LogModel.h"
#include "app/timeline/TimelineWidget.h"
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
        CDialogHarness h(Language::Japanese);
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

    // A clip alone: the button and the mark go back together on the player's word that the clip has been heard to
    // its end, not when the timer guesses so; the timer puts the button back alone only when no word will come.
    void SingleClip_ButtonAndMarkGoTogether_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("the player's end") << "finish";
        QTest::newRow("the player let the clip go") << "drop";
        QTest::newRow("the player refused the clip") << "refuse";
    }
    void SingleClip_ButtonAndMarkGoTogether()
    {
        QFETCH(QString, end);
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.m_player.m_refuse = end == "refuse";
        h.Select({4});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QVERIFY(h.m_dlg.m_playing);
        QCOMPARE(h.m_dlg.m_logModel->MarkedRow(), end == "refuse" ? -1 : 4);
        if (end == "drop")
            h.m_player.Drop();
        h.m_dlg.OnTimer(1);
        if (end == "finish") {
            // The timer has run out, but the output still sounds the clip.
            QVERIFY(h.m_dlg.m_playing);
            QCOMPARE(h.m_dlg.m_btnPlay->text(), QString("Stop"));
            QCOMPARE(h.m_dlg.m_logModel->MarkedRow(), 4);
            h.m_player.Finish();
        }
        QVERIFY(!h.m_dlg.m_playing);
        QCOMPARE(h.m_dlg.m_btnPlay->text(), QString("Play"));
        QCOMPARE(h.m_dlg.m_logModel->MarkedRow(), -1);
        QCOMPARE(h.m_dlg.m_timeline->PlayingItem(), -1);
        // The player ends the clip by itself; nothing stops it.
        QCOMPARE(h.m_player.m_stops, 0);
    }

    // A run hands the next row's clip to the player while the first plays; when the player says it has begun, the
    // mark, the selection, the button, the timer and the playhead are on its row in the same event, and the row
    // after it is queued. The whole run is one Play: no clip waits for the one before to be stopped and restarted.
    void Continuous_QueuesTheNextClip_AndMovesOnThePlayersWord()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        QTest::mouseClick(h.m_dlg.m_chkContinuous, Qt::LeftButton);
        h.Select({1});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        const std::string clip = h.PathOf("out.wav");
        QCOMPARE(h.m_player.m_played, std::vector<std::string>{clip});
        QCOMPARE(h.m_player.m_queued, clip);
        QCOMPARE(h.m_dlg.m_logModel->MarkedRow(), 1);
        // The scratch clip holds row 2's 2.5 s now: the player has read row 1's whole.
        QCOMPARE(QFileInfo(QString::fromStdString(clip)).size(), 44 + 48000 * 2);

        for (int row = 2; row < kStandardRows; ++row) {
            h.m_player.m_position = 0.75;
            QVERIFY(h.m_player.StartNext());
            QCOMPARE(h.m_dlg.m_logModel->MarkedRow(), row);
            QCOMPARE(h.SelectedRows(), std::vector<int>{row});
            QVERIFY(h.m_dlg.m_playing);
            QCOMPARE(h.m_dlg.m_btnPlay->text(), QString("Stop"));
            QCOMPARE(h.m_dlg.m_playTimer.interval(), kRowIntervals[row]);
            QVERIFY(h.m_dlg.m_playTimer.isActive());
            QCOMPARE(h.m_dlg.m_timeline->PlayingItem(), row);
            QCOMPARE(h.m_dlg.m_timeline->Playhead(), h.m_dlg.m_timeline->Items().Bar(row).m_start);
            QCOMPARE(h.m_player.m_queued, row + 1 < kStandardRows ? clip : std::string());
        }
        QCOMPARE(h.m_player.m_played.size(), std::size_t{1});
        QCOMPARE(h.m_player.m_queuedPaths.size(), std::size_t{3});
        QCOMPARE(h.m_player.m_stops, 0);

        // The last row's end: the button, the mark and the playhead go together.
        h.m_player.Finish();
        QVERIFY(!h.m_dlg.m_playing);
        QCOMPARE(h.m_dlg.m_btnPlay->text(), QString("Play"));
        QVERIFY(!h.m_dlg.m_playTimer.isActive());
        QCOMPARE(h.m_dlg.m_logModel->MarkedRow(), -1);
        QCOMPARE(h.m_dlg.m_timeline->PlayingItem(), -1);
        QCOMPARE(h.m_player.m_played.size(), std::size_t{1});
        QVERIFY(h.m_box.m_shown.empty());
    }

    // What ends a run drops the clip it queued, so that it never sounds; the clip that plays ends it. Ticked again
    // before that clip's end, Continuous queues the next row anew.
    void Continuous_RunEnds_TheQueuedClipIsDropped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("drops");
        QTest::addColumn<int>("stops");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("Stop") << "stop" << 0 << 1 << false;
        QTest::newRow("filter pass") << "filter" << 1 << 0 << false;
        QTest::newRow("Continuous unticked") << "untick" << 1 << 0 << false;
        QTest::newRow("unticked and ticked again") << "retick" << 1 << 0 << true;
        QTest::newRow("another row played") << "play" << 0 << 1 << false;
    }
    void Continuous_RunEnds_TheQueuedClipIsDropped()
    {
        QFETCH(QString, how);
        QFETCH(int, drops);
        QFETCH(int, stops);
        QFETCH(bool, goesOn);
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        QTest::mouseClick(h.m_dlg.m_chkContinuous, Qt::LeftButton);
        h.Select({0});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QVERIFY(!h.m_player.m_queued.empty());
        if (how == "stop") {
            QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        } else if (how == "filter") {
            QTest::mouseClick(h.m_dlg.GetDlgItem(IDC_BTN_UPDATE), Qt::LeftButton);
        } else if (how == "untick" || how == "retick") {
            QTest::mouseClick(h.m_dlg.m_chkContinuous, Qt::LeftButton);
            QVERIFY(h.m_player.m_queued.empty());
            if (how == "retick")
                QTest::mouseClick(h.m_dlg.m_chkContinuous, Qt::LeftButton);
        } else if (how == "play") {
            h.Select({3});
            QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton); // Stop
            QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton); // Play row 3, a run of its own
        }
        QCOMPARE(h.m_player.m_drops, drops);
        QCOMPARE(h.m_player.m_stops, stops);
        if (how == "play") {
            // Row 3's run queues row 4.
            QCOMPARE(h.m_player.m_queuedPaths.size(), std::size_t{2});
            QCOMPARE(h.m_dlg.m_logModel->MarkedRow(), 3);
            return;
        }
        QCOMPARE(h.m_player.m_queued.empty(), !goesOn);
        QCOMPARE(h.m_player.StartNext(), goesOn);
        QCOMPARE(h.m_dlg.m_logModel->MarkedRow(), goesOn ? 1 : (how == "stop" ? -1 : 0));
        if (!goesOn) {
            // However late the player's end comes, nothing further plays.
            h.m_player.Finish();
            QCOMPARE(h.m_dlg.m_btnPlay->text(), QString("Play"));
            QCOMPARE(h.m_dlg.m_logModel->MarkedRow(), -1);
        }
        QCOMPARE(h.m_player.m_played.size(), std::size_t{1});
        QVERIFY(h.m_box.m_shown.empty());
    }

    // A clip the player cannot take queued (another rate) is played when the one before has ended, as before.
    void Continuous_QueueRefused_TheEndPlaysTheNextRow()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.m_player.m_refuseQueue = true;
        QTest::mouseClick(h.m_dlg.m_chkContinuous, Qt::LeftButton);
        h.Select({2});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QVERIFY(h.m_player.m_queued.empty());
        h.m_player.Finish();
        QCOMPARE(h.m_player.m_played.size(), std::size_t{2});
        QCOMPARE(h.m_dlg.m_playTimer.interval(), kRowIntervals[3]);
        QCOMPARE(h.m_dlg.m_logModel->MarkedRow(), 3);
        QCOMPARE(h.m_dlg.m_btnPlay->text(), QString("Stop"));
    }

    void CutFailure_TellsTwiceStaysIdleAndStillStepsOn()
    {
        CDialogHarness h(Language::Japanese);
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
                                           "Playback failed: the clip could not be cut from the recording"}));
        QVERIFY(!h.m_dlg.m_playing);
    }
};

QTEST_MAIN(PlayLogTest)
#include "PlayLogTest.moc"
