// The archive window's list over results far larger than what it holds: the whole result under its own scroll bar,
// rows read by position a page at a time, moves of the keys, the bar and the wheel, and the selection kept by
// position across them.

#include "ArchiveWindowFixture.h"

class ArchiveListTest : public QObject {
    Q_OBJECT
private slots:
    // The list spans the whole result once it is counted (at once without a level filter, between events with
    // one; rows come in order as the list scrolls until then); Ctrl+End and Page Up there show the right rows, rows
    // visited anywhere keep no more than the model's bound of pages, and the view no more than the window's rows.
    void LargeResult_SpansTheWholeResultWithBoundedPages()
    {
        QTemporaryDir dir;
        const std::string db = dir.path().toStdString() + "/big.db";
        const int items = static_cast<int>(CArchiveModel::kPage * (CArchiveModel::kMaxPages + 5)) + 50;
        {
            std::string error;
            std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
            QVERIFY2(archive, error.c_str());
            LogList list(static_cast<std::size_t>(items));
            char text[32];
            for (int i = 0; i < items; ++i) {
                LogItem& item = list[static_cast<std::size_t>(i)];
                // Over several days, a minute apart.
                std::snprintf(text, sizeof text, "2024/06/%02d %02d:%02d:00", 1 + i / 1440, i / 60 % 24, i % 60);
                item[LogStart] = item[LogEnd] = text;
                item[LogFrequency] = " 145.000000";
                item[LogLevel] = "-060";
                item[LogMode] = "ANALOG";
                item[LogAudioStart] = "00:00:01:00";
                item[LogAudioLength] = "  1.000";
            }
            CArchive::Recording recording;
            recording.m_path = "/nowhere/big.wav";
            QVERIFY2(archive->Store(recording, list, error), error.c_str());
        }
        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, db);
        QCOMPARE(dlg->m_model->Total(), int64_t{items});
        QTRY_COMPARE(dlg->m_count, int64_t{items});
        QCOMPARE(dlg->m_editCount->text().toStdString(),
                 CLogFilter::CountText(static_cast<std::size_t>(items), static_cast<std::size_t>(items)));
        dlg->m_listView->setFocus();
        SelectRow(*dlg, 0);
        QTest::keyClick(dlg->m_listView, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(dlg->CurrentRow(), int64_t{items - 1});
        QCOMPARE(dlg->m_model->Row(items - 1).m_row, int64_t{items});
        QTest::keyClick(dlg->m_listView, Qt::Key_PageUp);
        const int up = static_cast<int>(dlg->CurrentRow());
        QVERIFY(up < items - 1);
        const int inWindow = up - static_cast<int>(dlg->m_model->Offset());
        QCOMPARE(dlg->m_model->index(inWindow, 1).data().toString().toStdString(),
                 dlg->m_model->Row(up).m_item[LogStart]);
        QCOMPARE(dlg->m_model->Row(up).m_row, int64_t{up + 1});
        // Every page visited, from the end to the start, then every other one again.
        for (int r = items - 1; r >= 0; r -= static_cast<int>(CArchiveModel::kPage)) {
            QCOMPARE(dlg->m_model->Row(r).m_row, int64_t{r + 1});
            QVERIFY(dlg->m_model->PagesKept() <= CArchiveModel::kMaxPages);
        }
        QVERIFY(dlg->m_model->PagesKept() <= CArchiveModel::kMaxPages);

        // A level filter: a page first, rows in order as the view asks, then every row once counted.
        dlg->m_chkLevelAll->setChecked(false);
        dlg->m_editLevelL->setText(QStringLiteral("-70"));
        dlg->m_editLevelH->setText(QStringLiteral("-50"));
        dlg->RefreshSearch();
        QCOMPARE(dlg->m_model->Total(), int64_t{CArchiveModel::kPage});
        QVERIFY(!dlg->m_model->AtEnd());
        QTRY_COMPARE(dlg->m_model->Total(), int64_t{items});
        QVERIFY(dlg->m_model->AtEnd());
        QTRY_COMPARE(dlg->m_count, int64_t{items});
        QCOMPARE(dlg->m_model->Row(items / 2).m_row, int64_t{items / 2 + 1});
        QVERIFY(dlg->m_model->rowCount() <= dlg->m_model->WindowRows());
    }

    // A result far larger than the list's window: the keys, the scroll bar and the wheel move through all of it, and
    // what the view shows at each place is the search's rows at that place; the view never has more rows than the
    // window, and the current and selected row follow the moves.
    void WindowedList_MovesShowTheRowsAtThatPlace()
    {
        QTemporaryDir dir;
        const std::string db = dir.path().toStdString() + "/turns.kolvane";
        const int items = 600;
        QVERIFY(StoreTurns(db, items));
        const std::vector<std::string> all = QueryStarts(db);
        QCOMPARE(all.size(), std::size_t{items});
        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, db);
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        dlg->m_model->SetWindowRows(40);
        dlg->RefreshSearch();
        QCOMPARE(dlg->m_model->Total(), int64_t{items});
        const int visible = dlg->VisibleRows();
        QVERIFY2(visible > 3 && visible < 40, std::to_string(visible).c_str());
        const int64_t last = items - visible;
        const int page = visible - 1;
        const auto key = [dlg](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
            return [dlg, k, modifiers] { QTest::keyClick(dlg->m_listView, k, modifiers); };
        };
        const auto bar = [dlg](int value) { return [dlg, value] { dlg->m_listScroll->setValue(value); }; };
        const auto wheel = [dlg](int delta) {
            return [dlg, delta] {
                const QPoint at = dlg->m_listView->viewport()->rect().center();
                QWheelEvent event(at, dlg->m_listView->viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(dlg->m_listView->viewport(), &event);
            };
        };
        struct Case {
            const char* name;
            std::vector<std::function<void()>> steps;
            int64_t top;
            int64_t current; // -1: as before the steps (the first row)
        };
        const int64_t middle = items / 2;
        const std::vector<Case> cases = {
            {"Ctrl+End", {key(Qt::Key_End, Qt::ControlModifier)}, last, items - 1},
            {"End", {key(Qt::Key_End)}, last, items - 1},
            {"Ctrl+End, Ctrl+Home",
             {key(Qt::Key_End, Qt::ControlModifier), key(Qt::Key_Home, Qt::ControlModifier)},
             0,
             0},
            {"scroll bar to the end", {bar(static_cast<int>(last))}, last, -1},
            {"scroll bar to the middle", {bar(static_cast<int>(middle))}, middle, -1},
            {"scroll bar to the end and back to the start", {bar(static_cast<int>(last)), bar(0)}, 0, -1},
            {"Page Down past the window", std::vector<std::function<void()>>(8, key(Qt::Key_PageDown)),
             8 * page - visible + 1, 8 * page},
            {"Ctrl+End, Page Up",
             {key(Qt::Key_End, Qt::ControlModifier), key(Qt::Key_PageUp)},
             items - 1 - page,
             items - 1 - page},
            {"Ctrl+End, Up", {key(Qt::Key_End, Qt::ControlModifier), key(Qt::Key_Up)}, last, items - 2},
            {"Down past the window", std::vector<std::function<void()>>(45, key(Qt::Key_Down)), 45 - visible + 1, 45},
            {"wheel down from the middle",
             {bar(static_cast<int>(middle)), wheel(-120)},
             middle + QApplication::wheelScrollLines(),
             -1},
            {"wheel up at the start", {wheel(120)}, 0, -1},
        };
        for (const Case& c : cases) {
            dlg->GoToRow(0, CArchiveDlg::Pick::Only);
            dlg->ScrollToRow(0);
            dlg->m_listView->setFocus();
            for (const std::function<void()>& step : c.steps) {
                step();
                QVERIFY2(dlg->m_model->rowCount() <= dlg->m_model->WindowRows(), c.name);
            }
            QVERIFY2(dlg->TopRow() == c.top, (std::string(c.name) + ": top " + std::to_string(dlg->TopRow())).c_str());
            QVERIFY2(SeenStarts(*dlg) == Slice(all, c.top, visible), c.name);
            QCOMPARE(dlg->m_listScroll->value(), static_cast<int>(c.top));
            QCOMPARE(dlg->m_listScroll->maximum(), static_cast<int>(last));
            const int64_t current = c.current < 0 ? 0 : c.current;
            QVERIFY2(dlg->CurrentRow() == current, c.name);
            QVERIFY2(Ranges(*dlg) == (std::vector<std::pair<int64_t, int64_t>>{{current, current + 1}}), c.name);
            // The view marks the current row when it is in the window, and nothing else.
            const int64_t inWindow = current - dlg->m_model->Offset();
            if (inWindow >= 0 && inWindow < dlg->m_model->rowCount()) {
                QVERIFY2(dlg->m_listView->currentIndex().row() == inWindow, c.name);
                QVERIFY2(dlg->m_listView->selectionModel()->isRowSelected(static_cast<int>(inWindow), QModelIndex()),
                         c.name);
            }
            QVERIFY2(dlg->m_listView->selectionModel()->selectedRows().size() <= 1, c.name);
        }
    }

    // Selections made across the window's moves are kept by position: Shift+Page Down and Shift+click beyond the
    // window, Ctrl+click after the scroll bar moved, Ctrl+A; Copy rows copies them, Enter plays and steps across a
    // move of the window, and F5 keeps them on their rows when rows arrive before them.
    void WindowedList_SelectionAcrossMovesOfTheWindow()
    {
        QTemporaryDir dir;
        const std::string db = dir.path().toStdString() + "/turns.kolvane";
        const int items = 600;
        QVERIFY(StoreTurns(db, items));
        const std::vector<std::string> all = QueryStarts(db);
        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, db);
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        dlg->m_model->SetWindowRows(40);
        dlg->RefreshSearch();
        const int visible = dlg->VisibleRows();
        const int page = visible - 1;

        // A click, then Shift+Page Down until the window has moved on.
        ClickRow(*dlg, 2);
        QCOMPARE(dlg->CurrentRow(), int64_t{2});
        for (int k = 0; k < 6; ++k)
            QTest::keyClick(dlg->m_listView, Qt::Key_PageDown, Qt::ShiftModifier);
        const int64_t end = 2 + 6 * page;
        QVERIFY(end > 40);
        QVERIFY(dlg->m_model->Offset() > 0);
        QCOMPARE(Ranges(*dlg), (std::vector<std::pair<int64_t, int64_t>>{{2, end + 1}}));
        QCOMPARE(dlg->SelectedRows().size(), static_cast<std::size_t>(end - 1));
        QTest::keyClick(dlg->m_listView, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), static_cast<int>(end - 1) + 1);
        for (int64_t row = 2; row <= end; ++row)
            QCOMPARE(lines[static_cast<int>(row - 1)].split('\t').value(1).toStdString(), all[row]);

        // Back at the start by the scroll bar, the selection there shows; a Shift+click far away after the scroll
        // bar moved extends from the same anchor.
        dlg->m_listScroll->setValue(0);
        QVERIFY(dlg->m_listView->selectionModel()->isRowSelected(static_cast<int>(2 - dlg->m_model->Offset()),
                                                                 QModelIndex()));
        QVERIFY(!dlg->m_listView->selectionModel()->isRowSelected(static_cast<int>(1 - dlg->m_model->Offset()),
                                                                  QModelIndex()));
        dlg->m_listScroll->setValue(400);
        ClickRow(*dlg, 405, Qt::ShiftModifier);
        QCOMPARE(Ranges(*dlg), (std::vector<std::pair<int64_t, int64_t>>{{2, 406}}));
        // A drag from a row down past the list's bottom edge selects on, the list scrolling with it.
        {
            const QModelIndex first = dlg->m_model->index(static_cast<int>(dlg->TopRow() - dlg->m_model->Offset()), 1);
            const QPoint from = dlg->m_listView->visualRect(first).center();
            QTest::mousePress(dlg->m_listView->viewport(), Qt::LeftButton, {}, from);
            const QPoint below(from.x(), dlg->m_listView->viewport()->height() + 5);
            for (int k = 0; k < 3; ++k) {
                QMouseEvent move(QEvent::MouseMove, below, dlg->m_listView->viewport()->mapToGlobal(below),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(dlg->m_listView->viewport(), &move);
            }
            QTest::mouseRelease(dlg->m_listView->viewport(), Qt::LeftButton, {}, below);
            QCOMPARE(Ranges(*dlg), (std::vector<std::pair<int64_t, int64_t>>{{400, 400 + visible + 3}}));
            QCOMPARE(dlg->TopRow(), int64_t{403});
            // Typed letters never search the window's rows alone.
            QTest::keyClicks(dlg->m_listView, QStringLiteral("/no"));
            QCOMPARE(Ranges(*dlg), (std::vector<std::pair<int64_t, int64_t>>{{400, 400 + visible + 3}}));
        }
        dlg->m_listScroll->setValue(0);
        ClickRow(*dlg, 2);
        dlg->m_listScroll->setValue(400);
        ClickRow(*dlg, 405, Qt::ShiftModifier);
        QCOMPARE(Ranges(*dlg), (std::vector<std::pair<int64_t, int64_t>>{{2, 406}}));
        // Ctrl+click takes a row out and adds one far from the rest.
        ClickRow(*dlg, 403, Qt::ControlModifier);
        dlg->m_listScroll->setValue(500);
        ClickRow(*dlg, 501, Qt::ControlModifier);
        QCOMPARE(Ranges(*dlg), (std::vector<std::pair<int64_t, int64_t>>{{2, 403}, {404, 406}, {501, 502}}));

        // F5 after rows arrived before all of these: the same rows stay selected and in view.
        QVERIFY(StoreTurns(db, 10, "05", "earlier"));
        const int64_t top = dlg->TopRow();
        QTest::keyClick(dlg->m_listView, Qt::Key_F5);
        QCOMPARE(dlg->m_model->Total(), int64_t{items + 10});
        QCOMPARE(Ranges(*dlg), (std::vector<std::pair<int64_t, int64_t>>{{12, 413}, {414, 416}, {511, 512}}));
        QCOMPARE(dlg->CurrentRow(), int64_t{511});
        QCOMPARE(dlg->TopRow(), top);
        QCOMPARE(dlg->m_model->Row(511).m_item[LogStart], all[501]);

        // Enter on the last row of the window plays it and steps to the next, beyond the window.
        const int64_t edge = dlg->m_model->Offset() + dlg->m_model->rowCount() - 1;
        dlg->GoToRow(edge, CArchiveDlg::Pick::Only);
        QCOMPARE(dlg->m_model->Offset() + dlg->m_model->rowCount() - 1, edge);
        const std::size_t messages = h.m_box.m_shown.size();
        QTest::keyClick(dlg->m_listView, Qt::Key_Return);
        // The row's recording is nowhere: said, and the list steps on all the same.
        QVERIFY(h.m_box.m_shown.size() > messages);
        QCOMPARE(Ranges(*dlg), (std::vector<std::pair<int64_t, int64_t>>{{edge + 1, edge + 2}}));
        QCOMPARE(dlg->CurrentRow(), edge + 1);
        QVERIFY(dlg->TopRow() <= edge + 1 && edge + 1 < dlg->TopRow() + visible);
        QVERIFY(dlg->m_listView->selectionModel()->isRowSelected(static_cast<int>(edge + 1 - dlg->m_model->Offset()),
                                                                 QModelIndex()));

        // Ctrl+A: every row of the result, whatever the window holds.
        QTest::keyClick(dlg->m_listView, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Ranges(*dlg), (std::vector<std::pair<int64_t, int64_t>>{{0, items + 10}}));
        QVERIFY(dlg->m_model->rowCount() <= dlg->m_model->WindowRows());
        // Copy rows of more rows than it copies is refused with a message, the clipboard left as it was.
        dlg->m_maxCopyRows = items;
        QApplication::clipboard()->setText(QStringLiteral("before"));
        h.m_box.m_shown.clear();
        QTest::keyClick(dlg->m_listView, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(h.m_box.m_shown.size(), std::size_t{1});
        QVERIFY2(h.m_box.m_shown[0].find(std::to_string(items + 10) + " rows are selected") == 0,
                 h.m_box.m_shown[0].c_str());
    }
};

QTEST_MAIN(ArchiveListTest)
#include "ArchiveListTest.moc"
