// The timeline in the main window and continuous play: the strip follows the load, the filters and the selection,
// a click on it selects the row and a double-click plays it; the playing row is marked and the playhead follows the
// sound; with Continuous ticked each clip that ends by itself plays the next row.

#include <QCheckBox>
#include <QFileInfo>
#include <QImage>

#include <numeric>

#include "GuiFixture.h"
#include "app/main/LogModel.h"
#include "app/timeline/TimelineWidget.h"
#include "decode/ClipStart.h"
#include "audio/Sound.h"
#include "res/DialogTemplates.h"

namespace {

// Each row of the standard recording has its own length, so the timer's interval names the row that was cut.
constexpr int kRowIntervals[kStandardRows] = {1500, 2000, 2500, 3000, 1250};

// The standard recording loaded into a shown window, its timeline painted.
struct CShownHarness : CDialogHarness {
    bool Load()
    {
        m_dlg.show();
        return QTest::qWaitForWindowExposed(&m_dlg) && LoadStandard();
    }
    CTimelineWidget& Strip() { return *m_dlg.m_timeline; }
    // The colour the strip shows at the middle of an item's bar, a little above its foot.
    QColor BarColor(int item)
    {
        const QImage image = Strip().grab().toImage();
        return image.pixelColor(Strip().BarPoint(item) - QPoint(0, 2));
    }
    // The colour just above the top of an item's bar: where its outline runs when it is selected.
    QColor AboveBar(int item)
    {
        const QImage image = Strip().grab().toImage();
        const TimelineBar& bar = Strip().Items().Bar(static_cast<std::size_t>(item));
        const int height = CTimelineItems::BarHeight(bar.m_level, Strip().BarArea().height());
        return image.pixelColor(Strip().BarPoint(item) - QPoint(0, height));
    }
    void ClickBar(int item) { QTest::mouseClick(&Strip(), Qt::LeftButton, {}, Strip().BarPoint(item)); }
    int MarkedRow() const { return m_dlg.m_logModel->MarkedRow(); }
    // The clip that plays now, named by its timer.
    int PlayingInterval() const { return m_dlg.m_playTimer.interval(); }
};

} // namespace

class TimelineWindowTest : public QObject {
    Q_OBJECT
private slots:
    void Layout_StripBetweenListAndControls_WindowTallerByIt()
    {
        CDialogHarness h;
        CKolvaneDlg& dlg = h.m_dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QRect strip = dlg.m_timeline->geometry();
        QVERIFY(strip.height() >= 66 && strip.height() <= 78);
        QVERIFY(strip.top() > dlg.m_listLog->geometry().bottom());
        QCOMPARE(strip.left(), dlg.m_listLog->geometry().left());
        QCOMPARE(strip.width(), dlg.m_listLog->geometry().width());
        for (int id : {IDC_CHK_ANALOG, IDC_EDIT_FREQ, IDC_EDIT_LEVELL, IDC_BTN_OPEN})
            QVERIFY(dlg.GetDlgItem(id)->geometry().top() > strip.bottom());
        // Beside Play, clear of it and of the path line.
        const QRect box = dlg.m_chkContinuous->geometry();
        QCOMPARE(dlg.m_chkContinuous->text(), QString("Continuous"));
        QVERIFY(!dlg.m_chkContinuous->isChecked());
        QVERIFY(box.right() < dlg.m_btnPlay->geometry().left());
        QVERIFY(box.left() > dlg.m_editFile->geometry().right());
        QVERIFY(dlg.m_chkContinuous->focusPolicy() & Qt::TabFocus);

        // Made larger, the list takes the height and the strip the width.
        const QSize design = dlg.size();
        const int listHeight = dlg.m_listLog->height();
        dlg.resize(design + QSize(200, 150));
        QCoreApplication::processEvents();
        QCOMPARE(dlg.m_timeline->height(), strip.height());
        QCOMPARE(dlg.m_timeline->width(), strip.width() + 200);
        QCOMPARE(dlg.m_timeline->geometry().top(), strip.top() + 150);
        QCOMPARE(dlg.m_listLog->height(), listHeight + 150);
        QVERIFY(dlg.m_chkContinuous->geometry().right() < dlg.m_btnPlay->geometry().left());
    }

    void Load_EveryItemOnTheRecordingsOwnAxis()
    {
        CShownHarness h;
        QVERIFY(h.Load());
        const CTimelineWidget& strip = h.Strip();
        QCOMPARE(strip.Items().Size(), std::size_t{kStandardRows});
        // The axis runs over the whole recording: its samples at 19200 Hz.
        const double seconds = (QFileInfo(QString::fromStdString(h.PathOf("standard.wav"))).size() - 44) / 2 / 19200.0;
        QVERIFY(std::abs(strip.Scale().Total() - seconds) < 1e-9);
        QVERIFY(strip.Scale().ShowsAll());
        for (int i = 0; i < kStandardRows; ++i) {
            QCOMPARE(strip.Items().Bar(static_cast<std::size_t>(i)).m_start,
                     ClipStartSeconds(h.m_dlg.m_allLogs[static_cast<std::size_t>(i)]));
            QCOMPARE(h.BarColor(i), CTimelineWidget::ModeColor(strip.Items().Bar(static_cast<std::size_t>(i)).m_mode));
        }
        // Another recording replaces them; a file that is refused leaves them as they were.
        QVERIFY(WriteFixture(h.PathOf("two.wav"), {StandardTransmissions()[0], StandardTransmissions()[1]}));
        h.Open(h.PathOf("two.wav"));
        QCOMPARE(strip.Items().Size(), std::size_t{2});
        CSound plain;
        QVERIFY(plain.OpenWrite(h.PathOf("plain.wav"), 1, 16, 19200));
        const std::vector<int16_t> silence(1000);
        plain.WriteMono(silence.data(), static_cast<int>(silence.size()));
        plain.Close();
        h.Open(h.PathOf("plain.wav"));
        QCOMPARE(h.m_box.m_shown.back(), std::string("Not VORKEN file"));
        QCOMPARE(strip.Items().Size(), std::size_t{2});
    }

    void FilterPass_HiddenItemsGreyUntilShownAgain()
    {
        CShownHarness h;
        QVERIFY(h.Load());
        QTest::mouseClick(h.m_dlg.m_chkMode[0], Qt::LeftButton); // ANALOG off: item 0
        QCOMPARE(h.Rows(), kStandardRows - 1);
        QVERIFY(!h.Strip().Items().IsShown(0));
        QCOMPARE(h.BarColor(0), CTimelineWidget::HiddenColor());
        QCOMPARE(h.BarColor(1), CTimelineWidget::ModeColor(1));
        // A hover over it still tells what it is.
        QVERIFY(h.Strip().ToolTipText(h.Strip().BarPoint(0)).contains("ANALOG"));
        QTest::mouseClick(h.m_dlg.m_btnAllOn, Qt::LeftButton);
        QCOMPARE(h.BarColor(0), CTimelineWidget::ModeColor(0));
    }

    void Click_ShownBarSelectsItsRow_GreyBarSelectsNothing()
    {
        CShownHarness h;
        QVERIFY(h.Load());
        QTest::mouseClick(h.m_dlg.m_chkMode[0], Qt::LeftButton); // item 0 hidden: item i is row i - 1
        h.ClickBar(3);
        QCOMPARE(h.SelectedRows(), std::vector<int>{2});
        QCOMPARE(h.m_dlg.m_listLog->currentIndex().row(), 2);
        h.ClickBar(0);
        QCOMPARE(h.SelectedRows(), std::vector<int>{2});
        h.ClickBar(4);
        QCOMPARE(h.SelectedRows(), std::vector<int>{3});
        QVERIFY(h.m_player.m_played.empty());

        // A double-click plays the bar's row, as a double-click on the row does.
        QTest::mouseDClick(&h.Strip(), Qt::LeftButton, {}, h.Strip().BarPoint(1));
        QCOMPARE(h.m_player.m_played.size(), std::size_t{1});
        QCOMPARE(h.PlayingInterval(), kRowIntervals[1]);
        QCOMPARE(h.SelectedRows(), std::vector<int>{0});
        // On a grey bar it plays nothing.
        QTest::mouseDClick(&h.Strip(), Qt::LeftButton, {}, h.Strip().BarPoint(0));
        QCOMPARE(h.m_player.m_played.size(), std::size_t{1});
    }

    void ListSelection_OutlinesItsBars()
    {
        CShownHarness h;
        QVERIFY(h.Load());
        const QColor background = h.AboveBar(1);
        h.Select({1, 3});
        for (int i = 0; i < kStandardRows; ++i)
            QCOMPARE(h.Strip().Items().IsSelected(static_cast<std::size_t>(i)), i == 1 || i == 3);
        QVERIFY(h.AboveBar(1) != background);
        QCOMPARE(h.AboveBar(2), background);
        // A filter pass rebuilds the rows without a selection; so are the outlines gone.
        QTest::mouseClick(h.m_dlg.m_chkMode[0], Qt::LeftButton);
        QVERIFY(!h.Strip().Items().IsSelected(1));
        QCOMPARE(h.AboveBar(1), background);
    }

    // Every row of many narrow bars selected: each bar keeps its colour, and the outline still runs above each.
    void ListSelection_ManyNarrowBarsKeepTheirColours()
    {
        CShownHarness h;
        std::vector<FixtureTransmission> many;
        for (int i = 0; i < 20; ++i)
            many.push_back({kModeDmr, 438500000, static_cast<uint8_t>(i % 2 == 0 ? 40 : 110), DmrInfo(1), 24000});
        QVERIFY(WriteFixture(h.PathOf("many.wav"), many));
        h.m_dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.m_dlg));
        h.Open(h.PathOf("many.wav"));
        const int rows = h.Rows();
        QVERIFY(rows >= 10);
        // Two or three pixels a bar.
        h.Strip().resize(50, h.Strip().height());
        std::vector<int> all(static_cast<std::size_t>(rows));
        std::iota(all.begin(), all.end(), 0);
        h.Select(all);
        const QColor outline = h.Strip().palette().color(QPalette::Text);
        for (int i = 0; i < rows; ++i) {
            const TimelineBar& bar = h.Strip().Items().Bar(static_cast<std::size_t>(i));
            QCOMPARE(h.BarColor(i), CTimelineWidget::ModeColor(bar.m_mode));
            QCOMPARE(h.AboveBar(i), outline);
        }
    }

    void Playing_RowMarkedAndPlayheadMovesUntilTheClipEnds()
    {
        CShownHarness h;
        QVERIFY(h.Load());
        h.Select({2});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QCOMPARE(h.MarkedRow(), 2);
        const QModelIndex first = h.m_dlg.m_logModel->index(2, 0);
        QVERIFY(!first.data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(h.m_dlg.m_logModel->index(1, 0).data(Qt::DecorationRole).isNull());
        // The mark sits beside the whole Start text, which it does not cut short.
        QTreeView* list = h.m_dlg.m_listLog;
        QVERIFY2(list->columnWidth(0) >= list->sizeHintForIndex(first).width(),
                 qPrintable(QString("%1 < %2").arg(list->columnWidth(0)).arg(list->sizeHintForIndex(first).width())));
        QCOMPARE(h.Strip().PlayingItem(), 2);
        const double start = h.Strip().Items().Bar(2).m_start;
        h.m_player.m_position = 1.25;
        QTRY_COMPARE(h.Strip().Playhead(), start + 1.25);

        // The clip ends by itself: no mark, no playhead, and the button goes back with them.
        h.m_player.Finish();
        QCOMPARE(h.MarkedRow(), -1);
        QCOMPARE(h.Strip().PlayingItem(), -1);
        QVERIFY(h.Strip().Playhead() < 0.0);
        QVERIFY(!h.m_dlg.m_playing);
        QCOMPARE(h.m_player.m_played.size(), std::size_t{1});

        // Stopped with the button: the mark goes at once.
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton); // Play row 2 again
        QCOMPARE(h.MarkedRow(), 2);
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QCOMPARE(h.MarkedRow(), -1);
        QCOMPARE(h.Strip().PlayingItem(), -1);
    }

    void Playing_FilterPassKeepsTheMarkOnTheRowThatPlays()
    {
        CShownHarness h;
        QVERIFY(h.Load());
        h.Select({3});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QTest::mouseClick(h.m_dlg.m_chkMode[0], Qt::LeftButton); // ANALOG off: item 3 is row 2 now
        QCOMPARE(h.MarkedRow(), 2);
        QTest::mouseClick(h.m_dlg.m_btnAllOff, Qt::LeftButton);
        QCOMPARE(h.MarkedRow(), -1);
        QCOMPARE(h.Strip().PlayingItem(), 3);
        QTest::mouseClick(h.m_dlg.m_btnAllOn, Qt::LeftButton);
        QCOMPARE(h.MarkedRow(), 3);
    }

    void Continuous_EachEndPlaysTheNextRowUntilTheLast_data()
    {
        QTest::addColumn<bool>("enter");
        QTest::newRow("started with Play") << false;
        QTest::newRow("started with Enter") << true;
    }
    void Continuous_EachEndPlaysTheNextRowUntilTheLast()
    {
        QFETCH(bool, enter);
        CShownHarness h;
        QVERIFY(h.Load());
        QTest::mouseClick(h.m_dlg.m_chkContinuous, Qt::LeftButton);
        QVERIFY(h.m_dlg.m_chkContinuous->isChecked());
        h.Select({2});
        if (enter)
            QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_Return);
        else
            QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QCOMPARE(h.PlayingInterval(), kRowIntervals[2]);
        // The button's timer only puts the button back; it never moves the run on.
        h.m_dlg.OnTimer(1);
        QCOMPARE(h.m_player.m_played.size(), std::size_t{1});
        for (int row = 3; row < kStandardRows; ++row) {
            h.m_player.Finish();
            QCOMPARE(h.m_player.m_played.size(), std::size_t(row - 1));
            QCOMPARE(h.PlayingInterval(), kRowIntervals[row]);
            QCOMPARE(h.SelectedRows(), std::vector<int>{row});
            QCOMPARE(h.m_dlg.m_listLog->currentIndex().row(), row);
            QCOMPARE(h.MarkedRow(), row);
            QVERIFY(h.m_dlg.m_playing);
            QCOMPARE(h.m_dlg.m_btnPlay->text(), QString("Stop"));
        }
        // The last row has played: the run is over.
        h.m_player.Finish();
        QCOMPARE(h.m_player.m_played.size(), std::size_t{3});
        QCOMPARE(h.MarkedRow(), -1);
        QVERIFY(h.m_box.m_shown.empty());
    }

    void Continuous_RunEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Stop") << "stop";
        QTest::newRow("filter pass") << "filter";
        QTest::newRow("Continuous unticked") << "untick";
        QTest::newRow("never ticked") << "off";
    }
    void Continuous_RunEnds()
    {
        QFETCH(QString, how);
        CShownHarness h;
        QVERIFY(h.Load());
        if (how != "off")
            QTest::mouseClick(h.m_dlg.m_chkContinuous, Qt::LeftButton);
        h.Select({0});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        if (how == "stop") {
            QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
            QCOMPARE(h.m_player.m_stops, 1);
        } else if (how == "filter") {
            QTest::mouseClick(h.m_dlg.GetDlgItem(IDC_BTN_UPDATE), Qt::LeftButton);
            // The clip that plays goes on, still marked.
            QCOMPARE(h.MarkedRow(), 0);
            QCOMPARE(h.m_player.m_stops, 0);
        } else if (how == "untick") {
            QTest::mouseClick(h.m_dlg.m_chkContinuous, Qt::LeftButton);
        }
        // However late the player's end comes, nothing further plays.
        h.m_player.Finish();
        QCOMPARE(h.m_player.m_played.size(), std::size_t{1});
        QCOMPARE(h.MarkedRow(), -1);
        QCOMPARE(h.SelectedRows(), how == "filter" ? std::vector<int>{} : std::vector<int>{0});
    }
};

QTEST_MAIN(TimelineWindowTest)
#include "TimelineWindowTest.moc"
