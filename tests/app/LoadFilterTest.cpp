// Opening recordings through the window, and every filter control acting on the loaded list.

#include <functional>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "GuiFixture.h"
#include "app/common/QtFileChooser.h"
#include "res/DialogTemplates.h"

namespace {

// Counts the events of one type that reach a watched object.
class CEventCounter : public QObject {
public:
    // Keeps the watched object, the event type and a pointer to a counter that the caller owns;
    // that int must outlive this object, since every matching event writes through the pointer.
    CEventCounter(QObject* watched, QEvent::Type type, int* count) : m_watched(watched), m_type(type), m_count(count)
    {
        // As an event filter, this object sees each event sent to the watched object before the
        // object's own handlers do, including paints delivered while a window is being shown.
        watched->installEventFilter(this);
    }
    // Removing the filter on destruction lets a stack counter count only within its scope, as in
    // the progress-window loop; the watched object must still exist at that point.
    ~CEventCounter() override { m_watched->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only events of the chosen type on the watched object are counted, so events the filter
        // sees for other objects change nothing.
        if (watched == m_watched && event->type() == m_type)
            ++*m_count;
        // Returning false passes every event on unchanged, so counting paints never stops the
        // window from painting.
        return false;
    }

private:
    QObject* m_watched;
    QEvent::Type m_type;
    int* m_count;
};

// Clicks a check box on its box (its centre may lie beyond a short caption) or a button in its middle.
void Click(QWidget* control)
{
    // Any other widget gets QTest's default click point, the middle of its rectangle.
    if (qobject_cast<QCheckBox*>(control) != nullptr)
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
    else
        QTest::mouseClick(control, Qt::LeftButton);
}

// Gathers one column's display texts from top to bottom so a whole column can be compared with
// QCOMPARE at once; an empty list means the model has no rows.
QStringList Column(const CDialogHarness& h, int column)
{
    QStringList texts;
    for (int r = 0; r < h.Rows(); ++r)
        texts << h.Cell(r, column);
    return texts;
}

// Drags mime onto target as a file manager does; returns whether the target's window accepted the drag and the drop.
struct DragResult {
    // Both flags start false, so an event that no handler accepts reads as refused.
    bool m_enterAccepted = false;
    bool m_dropAccepted = false;
};
// Sends a drag-enter and then a drop straight to the target with no real drag session, offering
// copy, move and link; the drop is sent even when the enter was refused, so each answer can be
// checked separately.
DragResult DragAndDrop(QWidget* target, const QMimeData& mime)
{
    // The centre is taken in the target's own coordinates, which is the frame the events'
    // positions use.
    const QPoint centre = target->rect().center();
    DragResult result;
    QDragEnterEvent enter(centre, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton, {});
    // Marked ignored before sending, so isAccepted afterwards is true only when a handler accepted
    // it.
    enter.ignore();
    // sendEvent delivers the event at once, so its answer can be read as soon as the call returns.
    QApplication::sendEvent(target, &enter);
    result.m_enterAccepted = enter.isAccepted();
    // The drop carries the same centre and mime data as the enter, as it would at the end of a
    // real drag.
    QDropEvent drop(QPointF(centre), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton, {});
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    result.m_dropAccepted = drop.isAccepted();
    return result;
}

} // namespace

// Each slot builds its own CDialogHarness, so every test starts with empty settings, a fresh
// temporary folder and fresh fakes.
class LoadFilterTest : public QObject {
    Q_OBJECT
private slots:
    void Load_ListsThePrunedItemsInColumnOrder()
    {
        CDialogHarness h;
        h.m_dlg.show();
        // Rows are read right after this call, so the load finishes before the Open click returns.
        QVERIFY(h.LoadStandard());
        QVERIFY(h.m_box.m_shown.empty());
        // Six transmissions are written; the half-second one is pruned, which leaves five rows.
        QCOMPARE(h.Rows(), kStandardRows);
        QCOMPARE(static_cast<int>(h.m_dlg.m_shownLogs.size()), kStandardRows);
        // The status reads the shown count over the loaded count.
        QCOMPARE(h.Status(), QString("5/5 log(s)"));
        QCOMPARE(h.m_dlg.m_editFile->text(), QString::fromStdString(h.PathOf("standard.wav")));
        // The CSV path is the recording's path with its last three characters replaced by "csv".
        QCOMPARE(h.m_dlg.m_csvPath, h.PathOf("standard.csv"));

        // Frequencies are shown in MHz with six decimals and a leading blank, e.g. 145000000 Hz
        // gives " 145.000000"; levels are negated to three digits (56 gives "-056"); lengths are
        // samples at 19200 a second, e.g. 28800 gives "  1.500".
        QCOMPARE(Column(h, 2),
                 QStringList({" 145.000000", " 440.125000", " 145.300000", " 438.500000", " 145.312500"}));
        QCOMPARE(Column(h, 3), QStringList({"-056", "-080", "-060", "-081", "-059"}));
        QCOMPARE(Column(h, 4), QStringList({"ANALOG", "P25", "D-STAR", "DMR", "YAESU"}));
        QCOMPARE(Column(h, 6), QStringList({"  1.500", "  2.000", "  2.500", "  3.000", "  1.250"}));
        QCOMPARE(h.Cell(0, 7), QString("NFM CTCSS:88.5"));
        QCOMPARE(h.Cell(3, 7), QString("CC:01 "));
        // Audio Start is four two-digit groups joined by colons; both date columns are
        // year/month/day followed by hours, minutes and seconds.
        const QRegularExpression audioStart("^\\d\\d:\\d\\d:\\d\\d:\\d\\d$");
        const QRegularExpression dateTime("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$");
        for (int r = 0; r < h.Rows(); ++r) {
            // On failure the offending cell's text is printed.
            QVERIFY2(audioStart.match(h.Cell(r, 5)).hasMatch(), qPrintable(h.Cell(r, 5)));
            QVERIFY2(dateTime.match(h.Cell(r, 0)).hasMatch(), qPrintable(h.Cell(r, 0)));
            QVERIFY2(dateTime.match(h.Cell(r, 1)).hasMatch(), qPrintable(h.Cell(r, 1)));
        }
        // Audio Start grows down the list.
        QVERIFY(h.Cell(0, 5) < h.Cell(1, 5));

        // Controls on again, the filter edits off under their checked ALL boxes, the progress window gone.
        QVERIFY(h.m_dlg.m_btnOpen->isEnabled());
        // Play and the mode boxes are enabled again once the load ends.
        QVERIFY(h.m_dlg.m_btnPlay->isEnabled());
        QVERIFY(h.m_dlg.m_chkMode[8]->isEnabled());
        // The Frequency edit stays greyed because its ALL box is checked after a load.
        QVERIFY(!h.m_dlg.m_editFreq->isEnabled());
        QVERIFY(!h.m_dlg.m_waitDlg.isVisible());
    }

    // A load refused before it touches the lists (another recorder's file included) leaves the current recording
    // whole: rows, both lines, both paths. One that empties the lists has its lines say so.
    void Load_FailuresReportAndKeepOrClearTheList_data()
    {
        // Each row names the file to open, how to write it, the one message expected and whether
        // the earlier rows survive.
        QTest::addColumn<QString>("name");
        // A count below 64 yields only a signature with an overridden header; 64 or more yields
        // plain audio with no signature.
        QTest::addColumn<int>("samples"); // -1: no file written
        // A "%1" in the message is replaced by the path of the file that was opened.
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("kept");
        // An empty name makes the chooser answer nullopt, as when the user cancels: no message at
        // all.
        QTest::newRow("cancelled") << QString() << -1 << QString() << true;
        QTest::newRow("folder missing") << "nowhere/x.wav" << -1 << "can not open wav file" << true;
        QTest::newRow("file missing") << "missing.wav" << -1 << "%1: can not open" << true;
        // 63 samples is under the 64 threshold, so the header claims 126 bytes of data after the
        // signature.
        QTest::newRow("63 samples") << "short.wav" << 63 << "No data" << true;
        // 4000 samples of plain audio with no signature.
        QTest::newRow("no signature") << "plain.wav" << 4000 << "Not VORKEN file" << true;
    }
    void Load_FailuresReportAndKeepOrClearTheList()
    {
        QFETCH(QString, name);
        QFETCH(int, samples);
        QFETCH(QString, message);
        QFETCH(bool, kept);
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        const std::string path = h.PathOf(name.toStdString());
        if (samples >= 0) {
            CRecordingWriter writer(path);
            if (samples < 64) {
                writer.Signature();
                WavHeaderOverride header;
                // Two bytes a sample, matching the 44 + samples × 2 file size checked in the Play
                // test.
                header.dataSize = static_cast<uint32_t>(samples * 2);
                writer.OverrideHeader(header);
            } else {
                writer.Audio(samples);
            }
            QVERIFY(writer.Finish());
        }
        // Clicking the button directly, not through Open, lets the cancelled row reset the
        // chooser's path.
        if (name.isEmpty())
            h.m_chooser.m_path.reset();
        else
            h.m_chooser.m_path = path;
        QTest::mouseClick(h.m_dlg.m_btnOpen, Qt::LeftButton);

        std::vector<std::string> expected;
        if (!message.isEmpty())
            expected.push_back(message.arg(QString::fromStdString(path)).toStdString());
        QCOMPARE(h.m_box.m_shown, expected);
        // A refused load keeps the five rows; one that empties the lists would leave none.
        const int rowsAfter = kept ? kStandardRows : 0;
        QCOMPARE(h.Rows(), rowsAfter);
        QCOMPARE(static_cast<int>(h.m_dlg.m_shownLogs.size()), rowsAfter);
        const std::string standard = h.PathOf("standard.wav");
        // The path line and both paths name the standard recording when it is kept, otherwise the
        // file just tried.
        const std::string shownPath = kept ? standard : path;
        QCOMPARE(h.m_dlg.m_editFile->text(), QString::fromStdString(shownPath));
        QCOMPARE(h.Status(), kept ? QString("5/5 log(s)") : QString("0/0 log(s)"));
        QCOMPARE(h.m_dlg.m_wavPath, shownPath);
        // E.g. "<dir>/standard.wav" gives "<dir>/standard.csv".
        QCOMPARE(h.m_dlg.m_csvPath, shownPath.substr(0, shownPath.size() - 3) + "csv");
        QVERIFY(h.m_dlg.m_btnOpen->isEnabled());
        QVERIFY(!h.m_dlg.m_waitDlg.isVisible());
    }

    // Open File starts in the working folder, then in the folder of the recording on show.
    void OpenFile_StartsInTheFolderOfTheCurrentRecording()
    {
        CDialogHarness h;
        // The first click is cancelled, so it only records the folder the dialog was asked to
        // start in.
        h.m_chooser.m_path.reset();
        QTest::mouseClick(h.m_dlg.m_btnOpen, Qt::LeftButton);
        // With nothing loaded yet, the dialog starts in the process's current directory.
        QCOMPARE(h.m_chooser.m_folders, std::vector<std::string>{QDir::currentPath().toStdString()});
        // A subfolder gives the recording a folder that differs from the harness folder, so the
        // check below can tell the two apart.
        QVERIFY(QDir(h.m_dir.path()).mkdir("sub"));
        QVERIFY(WriteFixture(h.PathOf("sub/rec.wav"), StandardTransmissions()));
        h.Open(h.PathOf("sub/rec.wav"));
        h.m_chooser.m_path.reset();
        QTest::mouseClick(h.m_dlg.m_btnOpen, Qt::LeftButton);
        QCOMPARE(h.m_chooser.m_folders.back(), h.PathOf("sub"));
        // A refused open leaves the current recording, and so the folder, as it was.
        h.Open(h.PathOf("missing/x.wav"));
        h.m_chooser.m_path.reset();
        // The open of a path in a missing folder was refused, so the dialog still starts in the
        // subfolder.
        QTest::mouseClick(h.m_dlg.m_btnOpen, Qt::LeftButton);
        QCOMPARE(h.m_chooser.m_folders.back(), h.PathOf("sub"));
    }

    // The real file dialog: existing files of the recording type, starting in the folder asked for.
    void OpenFile_DialogOffersExistingFilesOnly()
    {
        QTemporaryDir dir;
        QWidget owner;
        CQtFileChooser chooser(&owner);
        // Starting from AnyFile means a reading of ExistingFile can only come from the dialog
        // itself.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QString folder;
        QStringList filters;
        bool seen = false;
        // GetOpenPath blocks in the dialog's own event loop; a zero timer fires once that loop
        // runs, when the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // If the active modal widget is not a QFileDialog, seen stays false and the check
            // below fails.
            if (dialog == nullptr)
                return;
            seen = true;
            mode = dialog->fileMode();
            folder = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            // Rejecting the dialog makes GetOpenPath return nullopt.
            dialog->reject();
        });
        QVERIFY(!chooser.GetOpenPath(dir.path().toStdString()));
        QVERIFY(seen);
        QCOMPARE(mode, QFileDialog::ExistingFile);
        // Canonical paths make the comparison hold when the temporary folder is reached through a
        // link.
        QCOMPARE(QDir(folder).canonicalPath(), QDir(dir.path()).canonicalPath());
        QCOMPARE(filters, QStringList{"VORKEN WAV FILE(*.wav *.WAV)"});
    }

    // Play reads the recording that the list shows, also after an open that failed.
    void Load_RefusedOpen_PlayStillReadsTheListedRecording_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("folder missing") << "nowhere/x.wav";
        QTest::newRow("file missing") << "missing.wav";
        // "." names the harness folder itself, which is not a file.
        QTest::newRow("a folder") << ".";
    }
    void Load_RefusedOpen_PlayStillReadsTheListedRecording()
    {
        QFETCH(QString, name);
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.Open(h.PathOf(name.toStdString()));
        // The refused open reports exactly one message, cleared so that Play is judged alone.
        QCOMPARE(h.m_box.m_shown.size(), std::size_t{1});
        h.m_box.m_shown.clear();
        h.Select({0});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QVERIFY(h.m_box.m_shown.empty());
        // The clip is written as out.wav in the folder set as the window's m_exeDir, which is the
        // harness folder.
        QCOMPARE(h.m_player.m_played, std::vector<std::string>{h.PathOf("out.wav")});
        // 1.5 s of the standard recording's first row.
        QCOMPARE(QFileInfo(QString::fromStdString(h.PathOf("out.wav"))).size(), 44 + 28800 * 2);
    }

    void DuringLoad_InputIsOffAndEnterDoesNotPlay()
    {
        CDialogHarness h;
        h.m_dlg.show();
        bool ran = false;
        bool openEnabled = true;
        bool updateEnabled = false;
        bool waitVisible = false;
        // The timer can fire only when something processes events; ran being true after
        // LoadStandard shows that the load does so, and the lambda sees the window in the middle
        // of the load.
        QTimer::singleShot(0, [&] {
            ran = true;
            openEnabled = h.m_dlg.m_btnOpen->isEnabled();
            // Update stays enabled during a load, which is what lets the Cancel test's Update
            // variant show rows mid-load.
            updateEnabled = h.m_dlg.GetDlgItem(IDC_BTN_UPDATE)->isEnabled();
            waitVisible = h.m_dlg.m_waitDlg.isVisible();
            // Return in the list during the load must not start playback.
            QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_Return);
        });
        QVERIFY(h.LoadStandard());
        QVERIFY(ran);
        QVERIFY(!openEnabled);
        QVERIFY(updateEnabled);
        QVERIFY(waitVisible);
        QVERIFY(h.m_box.m_shown.empty());
        QVERIFY(h.m_player.m_played.empty());
        // The key press did not disturb the load, which still lists all five rows.
        QCOMPARE(h.Rows(), kStandardRows);
    }

    void DuringLoad_CloseCancelsAndClosesWhenTheLoadHasStopped()
    {
        CDialogHarness h;
        h.m_dlg.show();
        // Waiting for exposure means the close below acts on a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&h.m_dlg));
        bool visibleAfterClose = false;
        QTimer::singleShot(0, [&] {
            // visibleAfterClose is read right after close() returns, while the load is still
            // running.
            h.m_dlg.close();
            visibleAfterClose = h.m_dlg.isVisible();
        });
        QVERIFY(h.LoadStandard());
        // The load ran inside a handler: the window went only once the load had stopped, without its rows.
        QVERIFY(visibleAfterClose);
        // The close cancelled the load, so nothing was kept.
        QVERIFY(h.m_dlg.m_allLogs.empty());
        QCOMPARE(h.Rows(), 0);
        QVERIFY(h.m_box.m_shown.empty());
        QVERIFY(!h.m_dlg.isVisible());
        QVERIFY(!h.m_dlg.m_waitDlg.isVisible());
        // The window ends rejected, as a closed dialog does.
        QCOMPARE(h.m_dlg.result(), int(QDialog::Rejected));
    }

    // The progress window: owned by the main window, centred over it, non-modal, with the keyboard, and painted by the
    // time the load reads its first block.
    void WaitWindow_OwnedCentredNonModalAndPaintedAtOnce()
    {
        CDialogHarness h;
        CKolvaneDlg& dlg = h.m_dlg;
        CWaitDlg& wait = dlg.m_waitDlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Two places check that the centring follows the main window.
        for (const QPoint& place : {QPoint(40, 30), QPoint(300, 200)}) {
            dlg.move(place);
            int paints = 0;
            // Created before ShowWait so that paints during the showing are counted; it is
            // destroyed at the end of each round.
            CEventCounter counter(&wait, QEvent::Paint, &paints);
            dlg.ShowWait(true);
            QVERIFY(wait.isVisible());
            // Paints already counted when ShowWait returns show that the window painted before the
            // call ended.
            QVERIFY(paints > 0);
            QVERIFY(wait.windowHandle()->isExposed());
            QCOMPARE(wait.parentWidget(), &dlg);
            QVERIFY(wait.isWindow());
            QCOMPARE(wait.windowHandle()->transientParent(), dlg.windowHandle());
            QCOMPARE(wait.windowModality(), Qt::NonModal);
            // Centred over the main window, as far as the screen allows.
            const QRect screen = dlg.screen()->availableGeometry();
            const QRect frame = wait.frameGeometry();
            // Main frame's centre minus half the progress frame, then clamped to the available
            // screen; right() + 1 is used because QRect::right() is left + width − 1, e.g. a
            // screen from 0 to 1919 with a 300-wide frame allows x up to 1620.
            QPoint expected = dlg.frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2);
            expected.setX(std::clamp(expected.x(), screen.left(), screen.right() + 1 - frame.width()));
            expected.setY(std::clamp(expected.y(), screen.top(), screen.bottom() + 1 - frame.height()));
            const QPoint offset = frame.topLeft() - expected;
            // Four pixels of Manhattan distance are allowed between the actual and expected
            // positions; the message prints the offset.
            QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
            // QTRY_COMPARE keeps retrying until the timeout, since activation may arrive later
            // than the show.
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&wait));
            // Its showing switched the input controls off at once.
            QVERIFY(!dlg.m_btnOpen->isEnabled());
            dlg.ShowWait(false);
            QVERIFY(!wait.isVisible());
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&dlg));
            // Turns the input controls back on so that the next round starts with the Open button
            // enabled again.
            dlg.EnableCtrls(true);
        }
    }

    // Cancel stops the load between blocks: the lists stay empty, the path line names the recording, the count line
    // reads 0/0.
    void Cancel_StopsTheLoadListsEmptyLinesSaySo_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Escape in the progress window") << "escape-wait";
        QTest::newRow("Escape in the list") << "escape-list";
        QTest::newRow("close box of the progress window") << "close-wait";
        QTest::newRow("after an Update pass showed rows") << "update";
    }
    void Cancel_StopsTheLoadListsEmptyLinesSaySo()
    {
        QFETCH(QString, how);
        CDialogHarness h;
        CKolvaneDlg& dlg = h.m_dlg;
        dlg.show();
        // A first load fills the lists, so the cancel has rows to replace.
        QVERIFY(h.LoadStandard());
        const std::string other = h.PathOf("other.wav");
        QVERIFY(WriteFixture(other, StandardTransmissions()));
        // Stays −1 unless the Update variant ran.
        int rowsBeforeCancel = -1;
        // Fires during the load of other.wav started below.
        QTimer::singleShot(0, [&] {
            if (how == "button") {
                QTest::mouseClick(dlg.m_waitDlg.m_btnCancel, Qt::LeftButton);
            } else if (how == "escape-wait") {
                QTest::keyClick(&dlg.m_waitDlg, Qt::Key_Escape);
            } else if (how == "escape-list") {
                QTest::keyClick(dlg.m_listLog, Qt::Key_Escape);
            } else if (how == "close-wait") {
                dlg.m_waitDlg.close();
            } else {
                // Wait for a block that decoded an item, show it with Update, then cancel.
                std::function<void()> step = [&] {
                    if (dlg.m_allLogs.empty()) {
                        QTimer::singleShot(0, step);
                        return;
                    }
                    QTest::mouseClick(dlg.GetDlgItem(IDC_BTN_UPDATE), Qt::LeftButton);
                    rowsBeforeCancel = h.Rows();
                    QTest::mouseClick(dlg.m_waitDlg.m_btnCancel, Qt::LeftButton);
                };
                step();
            }
        });
        h.Open(other);
        // The Update variant must have shown some rows before cancelling.
        if (how == "update")
            QVERIFY(rowsBeforeCancel > 0);
        QVERIFY(h.m_box.m_shown.empty());
        QVERIFY(dlg.m_allLogs.empty());
        QVERIFY(dlg.m_shownLogs.empty());
        QCOMPARE(h.Rows(), 0);
        // Though cancelled, the new recording's path replaces the old one everywhere.
        QCOMPARE(dlg.m_editFile->text(), QString::fromStdString(other));
        QCOMPARE(h.Status(), QString("0/0 log(s)"));
        QCOMPARE(dlg.m_wavPath, other);
        QCOMPARE(dlg.m_csvPath, h.PathOf("other.csv"));
        QVERIFY(!dlg.m_waitDlg.isVisible());
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.IsLoading());
        QVERIFY(dlg.m_btnOpen->isEnabled());
        QVERIFY(dlg.m_btnQuit->isEnabled());
        // The next load is not cancelled by the last one's request.
        h.Open(other);
        QCOMPARE(h.Rows(), kStandardRows);
        QCOMPARE(h.Status(), QString("5/5 log(s)"));
    }

    // Outside a load, Escape and the progress window's requests change nothing.
    void Cancel_WithoutALoad_DoesNothing()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        // Called directly and by key and signal, each with no load running.
        h.m_dlg.CancelLoad();
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_Escape);
        emit h.m_dlg.m_waitDlg.cancelRequested();
        // A full reload afterwards shows that none of these requests was left pending.
        h.Open(h.PathOf("standard.wav"));
        QCOMPARE(h.Rows(), kStandardRows);
        QVERIFY(h.m_box.m_shown.empty());
    }

    // A file dropped on the window, wherever, opens: the first of several, never created when it is gone.
    void Drop_OpensTheFirstFileWhereverItLands_data()
    {
        // 0 stands for the main window itself; any other value is a control ID.
        QTest::addColumn<int>("targetId"); // 0: the window itself
        QTest::newRow("list") << IDC_LIST_LOG;
        QTest::newRow("window background") << 0;
        QTest::newRow("Frequency edit, editable") << IDC_EDIT_FREQ;
        QTest::newRow("path line") << IDC_EDIT_FILE;
        QTest::newRow("Play button") << IDC_BTN_PLAY;
    }
    void Drop_OpensTheFirstFileWhereverItLands()
    {
        QFETCH(int, targetId);
        CDialogHarness h;
        CKolvaneDlg& dlg = h.m_dlg;
        dlg.show();
        // Unticking Frequency ALL makes the edit editable, the case where a text drop could land
        // in it.
        dlg.m_chkFreqAll->setChecked(false);
        dlg.GetFilterCtrls();
        QVERIFY(WriteFixture(h.PathOf("first.wav"), StandardTransmissions()));
        // second.wav holds a single transmission, so one row would mean the wrong file opened.
        QVERIFY(WriteFixture(h.PathOf("second.wav"), {StandardTransmissions()[0]}));
        QWidget* target = targetId == 0 ? static_cast<QWidget*>(&dlg) : dlg.GetDlgItem(targetId);
        // A list's drag events go to its viewport, not to the view widget.
        if (targetId == IDC_LIST_LOG)
            target = dlg.m_listLog->viewport();
        QMimeData mime;
        // The first URL is not a local file and is skipped; first.wav is the first local file.
        mime.setUrls({QUrl("https://example.invalid/x.wav"),
                      QUrl::fromLocalFile(QString::fromStdString(h.PathOf("first.wav"))),
                      QUrl::fromLocalFile(QString::fromStdString(h.PathOf("second.wav")))});
        // Text is also offered so that the check below can show that no edit took it.
        mime.setText("file dropped as text");
        const DragResult result = DragAndDrop(target, mime);
        QVERIFY(result.m_enterAccepted);
        QVERIFY(result.m_dropAccepted);
        // Opened once the drop has been answered.
        QTRY_COMPARE(h.Rows(), kStandardRows);
        QCOMPARE(dlg.m_wavPath, h.PathOf("first.wav"));
        QCOMPARE(dlg.m_editFile->text(), QString::fromStdString(h.PathOf("first.wav")));
        QVERIFY(h.m_box.m_shown.empty());
        // Nothing went into the edit as text.
        QCOMPARE(dlg.m_editFreq->text(), QString());
    }

    void Drop_GoneFileIsReportedAndNotCreated()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        const QString gone = QString::fromStdString(h.PathOf("gone.wav"));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(gone)});
        // The drop is accepted for a local path even though the file is gone; the failure is
        // reported after.
        QVERIFY(DragAndDrop(h.m_dlg.m_listLog->viewport(), mime).m_dropAccepted);
        QTRY_COMPARE(h.m_box.m_shown, std::vector<std::string>{"can not open wav file"});
        // Opening the missing file did not create it.
        QVERIFY(!QFile::exists(gone));
        QCOMPARE(h.Rows(), kStandardRows);
    }

    void Drop_RefusedForTextAndDuringALoad()
    {
        CDialogHarness h;
        CKolvaneDlg& dlg = h.m_dlg;
        dlg.show();
        QMimeData text;
        text.setText("145.3");
        // The only URL is non-local, so there is no file to open and the drop is refused.
        text.setUrls({QUrl("https://example.invalid/x.wav")});
        QVERIFY(!DragAndDrop(dlg.m_listLog->viewport(), text).m_dropAccepted);

        QMimeData file;
        // standard.wav does not exist yet; LoadStandard writes it before the timer fires during
        // its load.
        file.setUrls({QUrl::fromLocalFile(QString::fromStdString(h.PathOf("standard.wav")))});
        DragResult during;
        QTimer::singleShot(0, [&] { during = DragAndDrop(dlg.m_listLog->viewport(), file); });
        QVERIFY(h.LoadStandard());
        QVERIFY(!during.m_enterAccepted);
        QVERIFY(!during.m_dropAccepted);
        // Lets any open queued by the drop run, so an unwanted reload would show in the checks
        // below.
        QCoreApplication::processEvents();
        QCOMPARE(h.Rows(), kStandardRows);
        QVERIFY(h.m_box.m_shown.empty());
    }

    // Each trigger either runs a filter pass, which rebuilds the list and so drops the selection, or does nothing.
    void Filters_EachTriggerRunsAPassOrNothing_data()
    {
        QTest::addColumn<int>("prepareUncheck"); // an ALL box unchecked first (0: none)
        QTest::addColumn<int>("controlId");
        QTest::addColumn<QString>("typed"); // empty: the control is clicked
        QTest::addColumn<bool>("passRuns");
        QTest::addColumn<QString>("status");
        // Each mode box hides its rows: unticking ANALOG hides row 0, leaving 4/5.
        QTest::newRow("ANALOG") << 0 << IDC_CHK_ANALOG << "" << true << "4/5 log(s)";
        QTest::newRow("P25") << 0 << IDC_CHK_P25 << "" << true << "4/5 log(s)";
        QTest::newRow("D-STAR") << 0 << IDC_CHK_DSTAR << "" << true << "4/5 log(s)";
        QTest::newRow("DMR") << 0 << IDC_CHK_DMR << "" << true << "4/5 log(s)";
        QTest::newRow("YAESU") << 0 << IDC_CHK_YAESU << "" << true << "4/5 log(s)";
        // EJ-47 has no rows, so its pass runs but still shows 5/5.
        QTest::newRow("EJ-47") << 0 << IDC_CHK_EJ47 << "" << true << "5/5 log(s)";
        QTest::newRow("TETRA: nothing") << 0 << IDC_CHK_TETRA << "" << false << "5/5 log(s)";
        QTest::newRow("ALL OFF") << 0 << IDC_BTN_ALLOFF << "" << true << "0/5 log(s)";
        QTest::newRow("ALL ON") << 0 << IDC_BTN_ALLON << "" << true << "5/5 log(s)";
        QTest::newRow("Update") << 0 << IDC_BTN_UPDATE << "" << true << "5/5 log(s)";
        QTest::newRow("Frequency ALL") << 0 << IDC_CHK_FREQALL << "" << true << "5/5 log(s)";
        QTest::newRow("Infomation ALL") << 0 << IDC_CHK_INFOALL << "" << true << "5/5 log(s)";
        QTest::newRow("Level ALL") << 0 << IDC_CHK_LEVELALL << "" << true << "5/5 log(s)";
        // "145.3" occurs in " 145.300000" and " 145.312500", hence 2/5; "CC" occurs only in "CC:01
        // ", hence 1/5.
        QTest::newRow("typing a frequency") << IDC_CHK_FREQALL << IDC_EDIT_FREQ << "145.3" << true << "2/5 log(s)";
        QTest::newRow("typing information") << IDC_CHK_INFOALL << IDC_EDIT_INFO << "CC" << true << "1/5 log(s)";
        // Typing a level bound runs no pass; the bounds take effect only through Update or a box.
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
        // Unticking the ALL box first enables its edit so that typing reaches it.
        if (prepareUncheck != 0)
            Click(h.m_dlg.GetDlgItem(prepareUncheck));
        // A pass rebuilds the list and clears this selection, so an empty selection shows that a
        // pass ran.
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
        // Unticking Level ALL switches the level test on and enables its edits.
        Click(h.m_dlg.m_chkLevelAll);
        // The key is appended to the edit's existing text.
        QTest::keyClicks(h.m_dlg.m_editLevelL, "5"); // "-180.05"
        h.m_dlg.m_editLevelH->setText("-59x");
        Click(h.m_dlg.GetDlgItem(IDC_BTN_UPDATE));
        // The pass rewrites each bound with one decimal: −180.05 becomes "-180.1" and "-59x" is
        // read as −59.
        QCOMPARE(h.m_dlg.m_editLevelL->text(), QString("-180.1"));
        QCOMPARE(h.m_dlg.m_editLevelH->text(), QString("-59.0"));
        // Row 0's −56 is above the upper bound of −59 and is dropped.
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
        // Both bounds are inclusive: −80 and −60 remain, while −81, −59 and −56 are outside.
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
        // "5.3" occurs in D-STAR's " 145.300000" and YAESU's " 145.312500".
        QTest::newRow("frequency run anywhere")
            << IDC_CHK_FREQALL << IDC_EDIT_FREQ << "5.3" << QStringList{"D-STAR", "YAESU"};
        // " 4" matches only the frequencies that start with 4 after the blank: P25 and DMR.
        QTest::newRow("frequency with its leading blank")
            << IDC_CHK_FREQALL << IDC_EDIT_FREQ << " 4" << QStringList{"P25", "DMR"};
        QTest::newRow("empty frequency restricts nothing")
            << IDC_CHK_FREQALL << IDC_EDIT_FREQ << "" << QStringList{"ANALOG", "P25", "D-STAR", "DMR", "YAESU"};
        QTest::newRow("information upper case") << IDC_CHK_INFOALL << IDC_EDIT_INFO << "MODE" << QStringList{"YAESU"};
        // Matching is case-sensitive, so no row contains "mode".
        QTest::newRow("information lower case differs") << IDC_CHK_INFOALL << IDC_EDIT_INFO << "mode" << QStringList{};
        // The trailing blank matches P25's "NAC:0x293 ".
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
        // The first click unticks ALL and enables the edit.
        Click(h.m_dlg.GetDlgItem(allBox));
        auto* field = qobject_cast<QLineEdit*>(h.m_dlg.GetDlgItem(edit));
        // Setting the text alone runs a pass; the column is checked with no further action.
        field->setText(text);
        QCOMPARE(Column(h, 4), modes);
        // Checking ALL greys the edit but keeps its text; unchecking brings it back into effect at once.
        Click(h.m_dlg.GetDlgItem(allBox));
        QCOMPARE(h.Rows(), kStandardRows);
        QCOMPARE(field->text(), text);
        Click(h.m_dlg.GetDlgItem(allBox));
        QCOMPARE(Column(h, 4), modes);
    }

    // A Summary row's frequency becomes the Frequency filter, as if typed with ALL unticked, whatever the edit held:
    // the same text already there under a ticked ALL must still filter.
    void Summary_ChosenFrequencyFiltersTheList_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("allTicked");
        QTest::newRow("edit empty, ALL ticked") << "" << true;
        QTest::newRow("same text, ALL ticked") << "5.3" << true;
        QTest::newRow("other text, ALL unticked") << " 4" << false;
    }
    void Summary_ChosenFrequencyFiltersTheList()
    {
        QFETCH(QString, before);
        QFETCH(bool, allTicked);
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.m_dlg.m_editFreq->setText(before);
        h.m_dlg.m_chkFreqAll->setChecked(allTicked);
        // Under a ticked ALL the edit's text filters nothing, so every row shows.
        if (allTicked)
            QCOMPARE(h.Rows(), kStandardRows);
        // ShowSummary creates m_summaryDlg, whose signal is then emitted directly.
        h.m_dlg.ShowSummary();
        QVERIFY(h.m_dlg.m_summaryDlg != nullptr);
        emit h.m_dlg.m_summaryDlg->FrequencyChosen("5.3");
        QVERIFY(!h.m_dlg.m_chkFreqAll->isChecked());
        QCOMPARE(h.m_dlg.m_editFreq->text(), QString("5.3"));
        // "5.3" keeps D-STAR and YAESU, as in the typed-text test.
        QCOMPARE(Column(h, 4), (QStringList{"D-STAR", "YAESU"}));
    }

    void Filters_LowerBoundAboveUpperStopsEveryPassWhileTheLevelTestIsOn()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        Click(h.m_dlg.m_chkMode[0]); // ANALOG off: 4 rows
        Click(h.m_dlg.m_chkLevelAll);
        h.m_dlg.m_editLevelL->setText("-80");
        h.m_dlg.m_editLevelH->setText("-60");
        // The bounds −80 to −60 keep P25 and D-STAR, ANALOG being off: two rows.
        Click(h.m_dlg.GetDlgItem(IDC_BTN_UPDATE)); // P25 and D-STAR
        h.m_dlg.m_editLevelL->setText("10");
        h.m_dlg.m_editLevelH->setText("5");
        // A selection that survives the refused pass shows the list was not rebuilt.
        h.Select({1});
        Click(h.m_dlg.GetDlgItem(IDC_BTN_UPDATE));
        // The pass stops with both messages in this order.
        QCOMPARE(h.m_box.m_shown, (std::vector<std::string>{"level L > level H", "error:LevelL > LevelH"}));
        QCOMPARE(h.m_dlg.m_editLevelL->text(), QString("10.0"));
        // Rewritten with one decimal and padded to the width of "10.0".
        QCOMPARE(h.m_dlg.m_editLevelH->text(), QString(" 5.0"));
        // Nothing else changed: the rows, their selection and the status.
        QCOMPARE(h.Rows(), 2);
        QCOMPARE(h.SelectedRows(), std::vector<int>{1});
        QCOMPARE(h.Status(), QString("2/5 log(s)"));

        // Level ALL ticked again: the bounds are neither checked nor in force, and every other filter works.
        h.m_box.m_shown.clear();
        Click(h.m_dlg.m_chkLevelAll);
        // ANALOG is still off, so four rows.
        QCOMPARE(h.Rows(), 4);
        QCOMPARE(h.Status(), QString("4/5 log(s)"));
        Click(h.m_dlg.m_btnAllOn);
        QCOMPARE(h.Rows(), kStandardRows);
        Click(h.m_dlg.GetDlgItem(IDC_BTN_UPDATE));
        QCOMPARE(h.Rows(), kStandardRows);
        QVERIFY(h.m_box.m_shown.empty());
        // The bad bounds are kept in the edits while the test is off.
        QCOMPARE(h.m_dlg.m_editLevelL->text(), QString("10.0"));

        // Unticked, the bounds are in force again and stop the pass with both messages.
        Click(h.m_dlg.m_chkLevelAll);
        QCOMPARE(h.m_box.m_shown, (std::vector<std::string>{"level L > level H", "error:LevelL > LevelH"}));
        // The refused pass left all five rows in place.
        QCOMPARE(h.Rows(), kStandardRows);

        // A new load ticks Level ALL: its pass goes through.
        h.m_box.m_shown.clear();
        // Reopening ticks Level ALL, so the bad bounds are ignored again.
        h.Open(h.PathOf("standard.wav"));
        QVERIFY(h.m_box.m_shown.empty());
        QCOMPARE(h.Rows(), kStandardRows);
        QCOMPARE(h.Status(), QString("5/5 log(s)"));
    }
};

// QTEST_MAIN creates the QApplication; that runs the fixture's startup function, which points
// QSettings at the tests' private folder before any window reads a setting.
QTEST_MAIN(LoadFilterTest)
#include "LoadFilterTest.moc"
