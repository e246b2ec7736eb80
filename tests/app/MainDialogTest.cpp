// The main window's start-up state, key routing, closing, system menu, progress strip and control switching.

#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include "GuiFixture.h"
#include "app/main/LogModel.h"
#include "app/common/DialogBuilder.h"
#include "decode/Console.h"
#include "res/DialogTemplates.h"

namespace {

// Closes the next modal window that opens and reports its caption.
void CloseNextModal(QString* caption)
{
    // The timer fires only once an event loop runs again, which is the loop of the modal window
    // the caller's next step opens, so this must be called just before that step, and the step
    // returns once the window is closed.
    QTimer::singleShot(0, [caption] {
        QWidget* modal = QApplication::activeModalWidget();
        // When no modal window opened, the caption is left untouched; the system-menu test relies
        // on this, reading an empty caption as "nothing opened".
        if (modal == nullptr)
            return;
        *caption = modal->windowTitle();
        // Closing the window ends its modal loop, so the call that opened it returns and the test
        // goes on.
        modal->close();
    });
}

// Gathers the controls EnableCtrls is expected to switch: twelve named ones plus the nine mode
// boxes.
std::vector<QWidget*> SwitchedControls(CKolvaneDlg& dlg)
{
    std::vector<QWidget*> controls = {dlg.m_btnOpen,    dlg.m_btnPlay,     dlg.m_btnQuit,    dlg.m_editLevelL,
                                      dlg.m_editLevelH, dlg.m_editFreq,    dlg.m_chkFreqAll, dlg.m_btnAllOn,
                                      dlg.m_btnAllOff,  dlg.m_chkLevelAll, dlg.m_editInfo,   dlg.m_chkInfoAll};
    // Only mode boxes 0 to 8 exist; slots 9 and up are null, as the start-up test checks, so the
    // loop stops at nine.
    for (int k = 0; k < 9; ++k)
        controls.push_back(dlg.m_chkMode[k]);
    return controls;
}

} // namespace

// Each test builds its own dialog with fake player, message box and file chooser, so no window
// state carries over; the console switch and current directory are process-wide and are put back
// by the test that changes them.
class MainDialogTest : public QObject {
    Q_OBJECT
private slots:
    void StartUp_ShowsEmptyListWithEverythingLetThrough()
    {
        CDialogHarness h;
        CKolvaneDlg& dlg = h.m_dlg;
        QCOMPARE(dlg.windowTitle(), QString("Kolvane VORKEN Ver.0.1"));
        // Resizable and maximisable, from the design's size up.
        QWidget sameFont;
        // CDialogBuilder turns the template's units into pixels from the given widget's font; a
        // fresh widget carries the same default font as the dialog, so the pixel sizes compare
        // exactly.
        const CDialogBuilder units(kMainDialogTemplate, &sameFont);
        QCOMPARE(dlg.size(), units.ClientSize());
        QCOMPARE(dlg.minimumSize(), units.ClientSize());
        // QWIDGETSIZE_MAX in both directions means no upper bound, which maximising needs.
        QCOMPARE(dlg.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(dlg.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!dlg.windowIcon().isNull());
        QCOMPARE(dlg.m_editLevelL->text(), QString("-180.0"));
        QCOMPARE(dlg.m_editLevelH->text(), QString(" 0.0"));
        // The status reads shown rows over loaded rows; with nothing loaded both are zero.
        QCOMPARE(h.Status(), QString("0/0 log(s)"));
        QCOMPARE(h.Rows(), 0);
        // All nine mode boxes start checked, so every mode passes the filter at start.
        for (int k = 0; k < 9; ++k)
            QVERIFY(dlg.m_chkMode[k]->isChecked());
        for (int k = 9; k < 20; ++k)
            QVERIFY(dlg.m_chkMode[k] == nullptr);
        for (QCheckBox* all : {dlg.m_chkFreqAll, dlg.m_chkInfoAll, dlg.m_chkLevelAll})
            QVERIFY(all->isChecked());
        // These edits start disabled because their ALL boxes are checked and the filter lets
        // everything through.
        for (QLineEdit* edit : {dlg.m_editFreq, dlg.m_editInfo, dlg.m_editLevelL, dlg.m_editLevelH})
            QVERIFY(!edit->isEnabled());
        QCOMPARE(dlg.m_btnPlay->text(), QString("Play"));
        QVERIFY(!dlg.m_playing);
        // The strip is the bottom five pixel rows, full width.
        QCOMPARE(dlg.m_progressRect, QRect(0, dlg.height() - 5, dlg.width(), 5));
        // The start-up pass over no items left the strip at position 0 of 0.
        QCOMPARE(dlg.m_progressPos, 0);
        // Position and maximum are both zero, so no percentage can be taken from them.
        QCOMPARE(dlg.m_progressMax, 0);
    }

    void StartUp_ProgramDirectoryEndsWithSeparator()
    {
        CFakeSoundPlayer player;
        CFakeMessageBox box;
        CFakeFileChooser chooser;
        CKolvaneDlg dlg(player, &box, &chooser);
        // m_exeDir must end in "/" so file names can be appended to it directly.
        QCOMPARE(QString::fromStdString(dlg.m_exeDir), QCoreApplication::applicationDirPath() + "/");
    }

    void Columns_TitlesAndWidthsFitTheirTexts()
    {
        CDialogHarness h;
        QTreeView* list = h.m_dlg.m_listLog;
        // The designed eight, then the channel's Name.
        const QStringList titles = {"Start",       "End",          "Frequency(MHz)", "Level", "Mode",
                                    "Audio Start", "Audio Length", "Infomation",     "Name"};
        QWidget sameFont;
        const CDialogBuilder units(kMainDialogTemplate, &sameFont);
        const int designWidths[] = {120, 120, 80, 65, 70, 100, 80, 250, 150};
        // Nine columns: the eight from the design plus the channel's Name.
        QCOMPARE(list->model()->columnCount(), 9);
        for (int c = 0; c < 9; ++c) {
            QCOMPARE(list->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            // Never narrower than the design's width grown with the font's average character (6 pixels at design).
            QVERIFY2(list->columnWidth(c) * 6 >= designWidths[c] * units.BaseUnitX() - 3,
                     qPrintable(QString::number(c)));
        }
        // Whole texts and titles fit their columns, margins included.
        const QStringList widest = {
            "2024/05/01 12:34:56", "2024/05/01 12:34:56", " 3000.000000", "-255", "T98/NXDN", "23:59:59:99", "999.999"};
        // Only seven sample texts exist, so columns 7 and 8 are checked against their titles
        // alone; the +8 is the cell margin.
        for (int c = 0; c < 9; ++c) {
            const QString& text = c < widest.size() ? widest[c] : titles[c];
            const int textWidth =
                std::max(list->fontMetrics().horizontalAdvance(text), list->fontMetrics().horizontalAdvance(titles[c]));
            QVERIFY2(list->columnWidth(c) >= textWidth + 8,
                     qPrintable(QString("column %1: %2 < %3").arg(c).arg(list->columnWidth(c)).arg(textWidth + 8)));
        }
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        // Titles cannot be clicked, so the header never sorts or selects on a click.
        QVERIFY(!list->header()->sectionsClickable());
        // The selection looks the same with and without the focus.
        QCOMPARE(list->palette().color(QPalette::Inactive, QPalette::Highlight),
                 list->palette().color(QPalette::Active, QPalette::Highlight));
    }

    // Made larger, the list takes the extra width and height, the lines above it the extra width; the control groups
    // keep their distance to the bottom edge, the buttons theirs to the right edge; the Information column reaches
    // the list's right edge. Smaller than the design it does not get.
    void Resize_ListTakesTheRoomGroupsKeepToTheBottomButtonsToTheRight()
    {
        CDialogHarness h;
        CKolvaneDlg& dlg = h.m_dlg;
        QVERIFY(h.LoadStandard());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QWidget sameFont;
        const CDialogBuilder units(kMainDialogTemplate, &sameFont);
        // Maps a control id to its designed pixel rectangle; an id missing from the template gives
        // an empty QRect, which fails any comparison.
        const auto design = [&](int id) {
            for (const DialogControl& c : kMainDialogTemplate.m_controls) {
                if (c.m_id == id)
                    return units.MapDialogRect(c.m_x, c.m_y, c.m_w, c.m_h);
            }
            return QRect();
        };
        // Group boxes are found by title; the lambda gives null when no box has that title.
        const auto group = [&](const QString& title) -> QGroupBox* {
            for (QGroupBox* box : dlg.findChildren<QGroupBox*>()) {
                if (box->title() == title)
                    return box;
            }
            return nullptr;
        };
        // Both group rectangles are taken at the design size as the baseline for the moved
        // positions.
        const QRect modeGroup = group("Mode")->geometry();
        const QRect levelGroup = group("Level")->geometry();

        const int dx = 300;
        const int dy = 200;
        // Grows the window by 300 by 200; each control is then checked against its design
        // rectangle moved or stretched by exactly these amounts.
        dlg.resize(units.ClientSize() + QSize(dx, dy));
        // Lets the resize and its layout run before any geometry is read.
        QCoreApplication::processEvents();
        QCOMPARE(dlg.size(), units.ClientSize() + QSize(dx, dy));
        // adjusted keeps the top-left corner and moves the bottom-right, so a list designed W by H
        // becomes W+300 by H+200.
        QCOMPARE(dlg.m_listLog->geometry(), design(IDC_LIST_LOG).adjusted(0, 0, dx, dy));
        QCOMPARE(dlg.m_editFile->geometry(), design(IDC_EDIT_FILE).adjusted(0, 0, dx, 0));
        QCOMPARE(dlg.m_editCount->geometry(), design(IDC_EDIT_COUNT).adjusted(0, 0, dx, 0));
        QCOMPARE(dlg.m_btnPlay->geometry(), design(IDC_BTN_PLAY).translated(dx, 0));
        for (int id : {IDC_BTN_OPEN, IDC_BTN_WRITECSV, IDOK})
            QCOMPARE(dlg.GetDlgItem(id)->geometry(), design(id).translated(dx, dy));
        // A sample of controls from both groups and the bottom row; each only moves down by 200.
        for (int id : {IDC_CHK_ANALOG, IDC_CHK_DMR, IDC_BTN_ALLOFF, IDC_EDIT_FREQ, IDC_CHK_INFOALL, IDC_EDIT_LEVELH,
                       IDC_BTN_UPDATE, IDC_EDIT_NAME, IDC_COMBO_GROUP, IDC_BTN_CHANNELS})
            QCOMPARE(dlg.GetDlgItem(id)->geometry(), design(id).translated(0, dy));
        QCOMPARE(group("Mode")->geometry(), modeGroup.translated(0, dy));
        QCOMPARE(group("Level")->geometry(), levelGroup.translated(0, dy));
        QCOMPARE(dlg.m_progressRect, QRect(0, dlg.height() - 5, dlg.width(), 5));
        // The last column, the Name, ends at the list's right edge, the others keep their widths.
        QHeaderView* header = dlg.m_listLog->header();
        // Column 7's width is kept to show it is unchanged after the window shrinks back.
        const int information = header->sectionSize(7);
        // Name ends where the viewport ends, so this last column takes all the width left over.
        QCOMPARE(header->sectionPosition(kNameColumn) + header->sectionSize(kNameColumn),
                 dlg.m_listLog->viewport()->width());
        // The columns exactly fill the view, so nothing scrolls sideways.
        QVERIFY(dlg.m_listLog->horizontalScrollBar()->maximum() == 0);
        // Rows still play and step as before.
        h.Select({0});
        QTest::keyClick(dlg.m_listLog, Qt::Key_Return);
        QCOMPARE(h.m_player.m_played.size(), std::size_t{1});

        // Back to the design's size, and no smaller: the column is its own width again.
        dlg.resize(100, 100);
        QCoreApplication::processEvents();
        // 100 by 100 is below the minimum size, so the window stops at the design size.
        QCOMPARE(dlg.size(), units.ClientSize());
        QCOMPARE(dlg.m_listLog->geometry(), design(IDC_LIST_LOG));
        QCOMPARE(dlg.GetDlgItem(IDOK)->geometry(), design(IDOK));
        // Name is back to at least 150 design pixels scaled by the font; with BaseUnitX 6 that is
        // 150, and the -1 absorbs integer rounding.
        QVERIFY(header->sectionSize(kNameColumn) >= 150 * units.BaseUnitX() / 6 - 1);
        QCOMPARE(header->sectionSize(7), information);
    }

    void RefreshProgress_RepaintsOnlyAfterMoreThanOnePoint_data()
    {
        QTest::addColumn<int>("startAt");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("total");
        QTest::addColumn<double>("storedPct");
        // 79 of 200 is 39.5%, 81 of 200 is 40.5%: a change of exactly 1.0 is not more than one
        // point, so 39.5 stays stored.
        QTest::newRow("exactly one point: no repaint") << 79 << 81 << 200 << 39.5;
        // 82 of 200 is 41.0%, a change of 1.5, so the new percentage is stored.
        QTest::newRow("one and a half points: repaint") << 79 << 82 << 200 << 41.0;
        // Dropping to 0 of 200 changes by 39.5 points, so 0.0 is stored.
        QTest::newRow("falling back to the start") << 79 << 0 << 200 << 0.0;
        // With a total of 0 no percentage is worked out and the old 39.5 stays.
        QTest::newRow("no total: nothing") << 79 << 0 << 0 << 39.5;
    }
    void RefreshProgress_RepaintsOnlyAfterMoreThanOnePoint()
    {
        QFETCH(int, startAt);
        QFETCH(int, position);
        QFETCH(int, total);
        QFETCH(double, storedPct);
        CDialogHarness h;
        h.m_dlg.SetProgress(startAt, 200);
        // Confirms the first call stored 79*100/200 = 39.5 as the baseline.
        QCOMPARE(h.m_dlg.m_progressPct, 39.5);
        h.m_dlg.SetProgress(position, total);
        QCOMPARE(h.m_dlg.m_progressPct, storedPct);
        // Position and maximum are stored on every call, including those that keep the old
        // percentage.
        QCOMPARE(h.m_dlg.m_progressPos, position);
        QCOMPARE(h.m_dlg.m_progressMax, total);
    }

    void Enter_PlaysWhicheverControlHasTheKey_data()
    {
        QTest::addColumn<int>("controlId");
        QTest::newRow("Frequency edit") << IDC_EDIT_FREQ;
        QTest::newRow("list") << IDC_LIST_LOG;
        QTest::newRow("Open File button") << IDC_BTN_OPEN;
        QTest::newRow("ANALOG box") << IDC_CHK_ANALOG;
        QTest::newRow("status line") << IDC_EDIT_COUNT;
    }
    void Enter_PlaysWhicheverControlHasTheKey()
    {
        QFETCH(int, controlId);
        // Japanese is chosen so the shown message can be compared with its Japanese text.
        CDialogHarness h(Language::Japanese);
        // Frees the Frequency edit from its ALL box; a disabled widget would not take the key, and
        // the edit starts disabled.
        h.m_dlg.m_chkFreqAll->setChecked(false);
        h.m_dlg.GetFilterCtrls();
        QWidget* control = h.m_dlg.GetDlgItem(controlId);
        QVERIFY(control != nullptr);
        // Counts returnPressed on the Frequency edit to show the dialog takes Return before any
        // control handles it.
        QSignalSpy returnPressed(h.m_dlg.m_editFreq, &QLineEdit::returnPressed);
        QTest::keyClick(control, Qt::Key_Return);
        // Nothing is selected, so the play attempt says so; the control itself never sees the key.
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{"選択されていません"});
        QCOMPARE(returnPressed.count(), 0);
        // Keypad Enter goes the same way and gives a second message.
        QTest::keyClick(control, Qt::Key_Enter);
        QCOMPARE(h.m_box.m_shown.size(), std::size_t{2});
    }

    // Enter in a level edit applies the bounds as Update does, and plays nothing.
    void Enter_InALevelEditRunsUpdate_data()
    {
        QTest::addColumn<int>("controlId");
        QTest::addColumn<int>("key");
        QTest::newRow("Level L, Return") << IDC_EDIT_LEVELL << int(Qt::Key_Return);
        QTest::newRow("Level H, keypad Enter") << IDC_EDIT_LEVELH << int(Qt::Key_Enter);
    }
    void Enter_InALevelEditRunsUpdate()
    {
        QFETCH(int, controlId);
        QFETCH(int, key);
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        // The click at x 6, half the box's height down, toggles Level ALL off, which enables both
        // level edits.
        QTest::mouseClick(h.m_dlg.m_chkLevelAll, Qt::LeftButton, {}, QPoint(6, h.m_dlg.m_chkLevelAll->height() / 2));
        QVERIFY(h.m_dlg.m_editLevelL->isEnabled());
        // With bounds -80 to -60, two of the five standard rows pass, as the status checks.
        h.m_dlg.m_editLevelL->setText("-80");
        h.m_dlg.m_editLevelH->setText("-60");
        h.Select({0});
        QTest::keyClick(h.m_dlg.GetDlgItem(controlId), Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(h.m_box.m_shown.empty());
        QVERIFY(h.m_player.m_played.empty());
        QCOMPARE(h.Status(), QString("2/5 log(s)"));
        // Update rewrites the bound with one decimal, "-80" becoming "-80.0".
        QCOMPARE(h.m_dlg.m_editLevelL->text(), QString("-80.0"));
        // Elsewhere Enter still steps through the list.
        h.Select({0});
        // In the list, Return plays the selected row and moves the selection to the next one.
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_Return);
        QCOMPARE(h.m_player.m_played.size(), std::size_t{1});
        QCOMPARE(h.SelectedRows(), std::vector<int>{1});
    }

    void Keys_F1AboutCtrlOOpenFileCtrlQQuit()
    {
        CDialogHarness h(Language::Japanese);
        CKolvaneDlg& dlg = h.m_dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QString caption;
        // Armed before the key, because the About box is modal and keyClick returns only once it
        // is closed.
        CloseNextModal(&caption);
        QTest::keyClick(dlg.m_listLog, Qt::Key_F1);
        QCOMPARE(caption, QString("Kolvane について"));

        // Leaves the chooser no path to return, so Ctrl+O shows it without starting a load.
        h.m_chooser.m_path.reset();
        QTest::keyClick(dlg.m_listLog, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(h.m_chooser.m_calls, 1);
        // Ctrl+O works with the focus on another control too.
        QTest::keyClick(dlg.m_btnPlay, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(h.m_chooser.m_calls, 2);
        // A plain O is no shortcut.
        QTest::keyClick(dlg.m_listLog, Qt::Key_O);
        QCOMPARE(h.m_chooser.m_calls, 2);

        // Ctrl+Q ends the dialog as Accepted, the same result as the QUIT button.
        QTest::keyClick(dlg.m_listLog, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(h.m_box.m_shown.empty());
    }

    // During a load Open File and QUIT are off, and so are their keys; F1 still shows the About box, as the system
    // menu does.
    void Keys_DuringALoad_OpenAndQuitAreOff()
    {
        CDialogHarness h(Language::Japanese);
        CKolvaneDlg& dlg = h.m_dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QString caption;
        bool visible = false;
        // The callback runs from the event handling during LoadStandard, so these keys arrive
        // while the load is in progress.
        QTimer::singleShot(0, [&] {
            QTest::keyClick(dlg.m_listLog, Qt::Key_O, Qt::ControlModifier);
            QTest::keyClick(dlg.m_listLog, Qt::Key_Q, Qt::ControlModifier);
            // Visibility is taken right after Ctrl+Q, still inside the load, to show the key was
            // ignored then.
            visible = dlg.isVisible();
            CloseNextModal(&caption);
            QTest::keyClick(dlg.m_listLog, Qt::Key_F1);
        });
        QVERIFY(h.LoadStandard());
        QCOMPARE(h.m_chooser.m_calls, 1); // the Open File click that started the load
        QVERIFY(visible);
        QVERIFY(dlg.isVisible());
        QCOMPARE(caption, QString("Kolvane について"));
        QCOMPARE(h.Rows(), kStandardRows);
    }

    void Escape_NeverClosesButTheCloseBoxAndQuitDo()
    {
        CDialogHarness h;
        h.m_dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.m_dlg));
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_Escape);
        // Escape is sent to the list and to the dialog itself; neither closes the window or shows
        // a message.
        QTest::keyClick(&h.m_dlg, Qt::Key_Escape);
        QVERIFY(h.m_dlg.isVisible());
        QVERIFY(h.m_box.m_shown.empty());

        h.m_dlg.close();
        QVERIFY(!h.m_dlg.isVisible());
        // The close box gives Rejected and QUIT gives Accepted, so callers can tell the two apart.
        QCOMPARE(h.m_dlg.result(), int(QDialog::Rejected));

        h.m_dlg.show();
        QTest::mouseClick(h.m_dlg.m_btnQuit, Qt::LeftButton);
        QVERIFY(!h.m_dlg.isVisible());
        QCOMPARE(h.m_dlg.result(), int(QDialog::Accepted));
    }

    void SystemMenu_OpensFromBackgroundAndAltSpace_AboutShowsTheBox()
    {
        CDialogHarness h(Language::Japanese);
        CKolvaneDlg& dlg = h.m_dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QStringList items;
        // Separators are skipped, so the list holds only real menu items.
        for (QAction* action : dlg.m_sysMenu->actions()) {
            if (!action->isSeparator())
                items << action->text();
        }
        QCOMPARE(items, QStringList{"Kolvaneについて(&A)..."});

        // A right click on the window's background (between the list and the group boxes).
        const QPoint background(dlg.width() / 2, dlg.m_listLog->geometry().bottom() + 3);
        // No child at that point means the click lands on bare background, not on a control.
        QVERIFY(dlg.childAt(background) == nullptr);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, background, dlg.mapToGlobal(background));
        // The menu is checked right after this synchronous send, so it has to open without
        // blocking.
        QApplication::sendEvent(&dlg, &rightClick);
        QVERIFY(dlg.m_sysMenu->isVisible());
        dlg.m_sysMenu->close();

        // Not on a control: the list keeps its own clicks.
        const QPoint onList = dlg.m_listLog->geometry().center();
        QContextMenuEvent onControl(QContextMenuEvent::Mouse, onList, dlg.mapToGlobal(onList));
        QApplication::sendEvent(&dlg, &onControl);
        QVERIFY(!dlg.m_sysMenu->isVisible());

        // Alt+Space opens the same menu while the list has the focus.
        QTest::keyClick(dlg.m_listLog, Qt::Key_Space, Qt::AltModifier);
        QVERIFY(dlg.m_sysMenu->isVisible());
        dlg.m_sysMenu->close();

        QString caption;
        CloseNextModal(&caption);
        dlg.OnSysCommand(IDM_ABOUTBOX, 0);
        QCOMPARE(caption, QString("Kolvane について"));
        // Other commands are not the About box's.
        caption.clear();
        CloseNextModal(&caption);
        // Any command other than IDM_ABOUTBOX opens no modal; processEvents runs the pending
        // timer, which finds none and leaves the caption empty.
        dlg.OnSysCommand(0xF020, 0);
        QCoreApplication::processEvents();
        QVERIFY(caption.isEmpty());
    }

    void EnableCtrls_SwitchesTheInputControlsOnly()
    {
        CDialogHarness h;
        CKolvaneDlg& dlg = h.m_dlg;
        // With Information ALL unchecked, its edit should come back when the controls are switched
        // on.
        dlg.m_chkInfoAll->setChecked(false);
        dlg.EnableCtrls(false);
        for (QWidget* control : SwitchedControls(dlg))
            QVERIFY2(!control->isEnabled(), qPrintable(control->metaObject()->className()));
        // The list, Update, Write CSV and the file and status lines are not part of the switch and
        // stay enabled.
        for (int id : {IDC_LIST_LOG, IDC_BTN_UPDATE, IDC_BTN_WRITECSV, IDC_EDIT_FILE, IDC_EDIT_COUNT})
            QVERIFY2(dlg.GetDlgItem(id)->isEnabled(), qPrintable(QString::number(id)));

        dlg.EnableCtrls(true);
        // On again, except the edits whose ALL box is checked; the unchecked Information box frees its edit.
        for (QWidget* control : SwitchedControls(dlg)) {
            // Frequency and both level edits stay off because their ALL boxes are still checked.
            const bool stillOff =
                control == dlg.m_editFreq || control == dlg.m_editLevelL || control == dlg.m_editLevelH;
            QCOMPARE(control->isEnabled(), !stillOff);
        }
    }

    void ConsoleSwitch_DecidedByConsoleTxtAtStart()
    {
        // The console switch is process-wide, so the test starts it from off.
        Console::Process().SetOff();
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // console.txt is looked for in the current directory, so a fresh temporary directory
        // decides whether it exists.
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            CDialogHarness h;
            QVERIFY(!Console::Process().IsOn());
            // Made after the start: no effect on this window.
            QFile marker(dir.filePath("console.txt"));
            QVERIFY(marker.open(QIODevice::WriteOnly));
            marker.close();
            // A refresh does not look at the switch again; only building a window does.
            h.m_dlg.RefreshLogList();
            QVERIFY(!Console::Process().IsOn());
        }
        {
            // A new window finds console.txt at start and turns the console on.
            CDialogHarness h;
            QVERIFY(Console::Process().IsOn());
            // Flushed at every line, whatever standard output is (a file or a pipe under the test runner).
            QVERIFY(__flbf(stdout) != 0);
        }
        Console::Process().SetOff();
        // Restores the directory so other tests are unaffected.
        QVERIFY(QDir::setCurrent(previous));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is defined in this file.
QTEST_MAIN(MainDialogTest)
#include "MainDialogTest.moc"
