// Export clips of selected rows... from the window: which rows, where the files go, the one question before replacing,
// Cancel, and what the user is told at the end.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>

#include "GuiFixture.h"
#include "audio/ClipExporter.h"
#include "loglist/ClipList.h"

namespace {

// The names in folder, sorted.
QStringList Names(const std::string& folder)
{
    return QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// The window with the standard recording open and an empty folder "clips" beside it that the folder dialog chooses.
struct ExportHarness : CDialogHarness {
    ExportHarness()
    {
        m_loaded = LoadStandard();
        m_folder = PathOf("clips");
        QDir().mkpath(QString::fromStdString(m_folder));
        m_chooser.m_folderPath = m_folder;
    }

    // The clip file name of shown row (0-based) as the export names it.
    std::string ClipName(int row) const
    {
        return ClipFileName(m_dlg.m_wavPath, static_cast<std::size_t>(row) + 1,
                            m_dlg.Shown()[static_cast<std::size_t>(row)]);
    }
    std::string ClipPath(int row) const { return m_folder + "/" + ClipName(row); }

    // What the export of shown rows must write: each clip as the program cuts any clip of its row, and the list.
    void ExpectExported(const std::vector<int>& rows) const
    {
        QStringList names{"clips.csv"};
        std::string list = ClipListHeader();
        for (const int row : rows) {
            const LogItem& item = m_dlg.Shown()[static_cast<std::size_t>(row)];
            names << QString::fromStdString(ClipName(row));
            list += ClipListLine(ClipName(row), item);
            const std::string reference = PathOf("reference.wav");
            QVERIFY(CClipExporter::CutItem(m_dlg.m_wavPath, item, reference, [](const std::string&) {}));
            QCOMPARE(ReadFile(ClipPath(row)), ReadFile(reference));
            QVERIFY(QFile::remove(QString::fromStdString(reference)));
        }
        names.sort();
        QCOMPARE(Names(m_folder), names);
        QCOMPARE(ReadFile(m_folder + "/clips.csv").toStdString(), list);
    }

    std::string Written(int count) const { return std::to_string(count) + " clip(s) written to " + m_folder; }

    bool m_loaded = false;
    std::string m_folder;
};

// Opens the list's menu and clicks its item text. Returns whether the item was there and enabled.
bool ChooseFromListMenu(CKolvaneDlg& dlg, const QString& text)
{
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        for (QAction* action : menu->actions()) {
            if (action->text() == text && action->isEnabled()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                chosen = true;
                return;
            }
        }
        menu->close();
    });
    dlg.ShowListMenu(dlg.m_listLog->viewport()->mapToGlobal(QPoint(10, 10)));
    return chosen;
}

const QString kMenuText = QStringLiteral("Export clips of selected rows...");

} // namespace

class ClipExportTest : public QObject {
    Q_OBJECT
private slots:
    // The menu item and Ctrl+E, with rows selected or none: the selected rows, or every shown row, named by their
    // numbers in the list as shown.
    void Export_SelectedRowsOrAllShown_data()
    {
        QTest::addColumn<bool>("menu");
        QTest::addColumn<std::vector<int>>("selected");
        QTest::addColumn<std::vector<int>>("exported");
        // DMR is switched off: the list shows rows 0, 1, 2 and 4 of the recording as rows 0 to 3.
        QTest::newRow("menu, two selected") << true << std::vector<int>{3, 1} << std::vector<int>{1, 3};
        QTest::newRow("Ctrl+E, two selected") << false << std::vector<int>{3, 1} << std::vector<int>{1, 3};
        QTest::newRow("menu, none selected") << true << std::vector<int>{} << std::vector<int>{0, 1, 2, 3};
        QTest::newRow("Ctrl+E, none selected") << false << std::vector<int>{} << std::vector<int>{0, 1, 2, 3};
    }
    void Export_SelectedRowsOrAllShown()
    {
        QFETCH(bool, menu);
        QFETCH(std::vector<int>, selected);
        QFETCH(std::vector<int>, exported);
        ExportHarness h;
        QVERIFY(h.m_loaded);
        h.m_dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.m_dlg));
        QTest::mouseClick(h.m_dlg.m_chkMode[7], Qt::LeftButton); // DMR off
        QCOMPARE(h.Rows(), 4);
        h.Select(selected);
        if (menu) {
            QVERIFY(ChooseFromListMenu(h.m_dlg, kMenuText));
        } else {
            h.m_dlg.m_listLog->setFocus();
            QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_E, Qt::ControlModifier);
        }
        // The folder dialog starts beside the recording, never beside the program.
        QCOMPARE(h.m_chooser.m_folderAsked, std::vector<std::string>{h.Dir() + "|Export clips to"});
        h.ExpectExported(exported);
        QVERIFY(h.m_box.m_asked.empty());
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{h.Written(static_cast<int>(exported.size()))});
        QVERIFY(!h.m_dlg.m_waitDlg.isVisible());
        QVERIFY(!h.m_dlg.IsLoading());
        QVERIFY(h.m_dlg.m_btnOpen->isEnabled());
        QVERIFY(h.m_dlg.m_chkMode[0]->isEnabled());
        QCOMPARE(h.SelectedRows(), selected.empty() ? std::vector<int>{} : exported);

        // The next export starts where this one went.
        h.m_chooser.m_folderPath = std::nullopt;
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(h.m_chooser.m_folderAsked.back(), h.m_folder + "|Export clips to");
    }

    void ChooserCancelled_WritesNothingSaysNothing()
    {
        ExportHarness h;
        QVERIFY(h.m_loaded);
        h.m_chooser.m_folderPath = std::nullopt;
        const QStringList before = Names(h.Dir());
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(h.m_chooser.m_folderAsked.size(), std::size_t{1});
        QCOMPARE(Names(h.Dir()), before);
        QVERIFY(Names(h.m_folder).isEmpty());
        QVERIFY(h.m_box.m_shown.empty());
        QVERIFY(h.m_box.m_asked.empty());
        QVERIFY(!h.m_dlg.IsLoading());
    }

    void NothingShown_SaysNoData_NoFolderAsked_MenuItemOff()
    {
        ExportHarness h;
        QVERIFY(h.m_loaded);
        QTest::mouseClick(h.m_dlg.m_btnAllOff, Qt::LeftButton);
        QCOMPARE(h.Rows(), 0);
        QVERIFY(!ChooseFromListMenu(h.m_dlg, kMenuText));
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{"no data"});
        QVERIFY(h.m_chooser.m_folderAsked.empty());
        QVERIFY(Names(h.m_folder).isEmpty());
    }

    // Files already in the folder: one question naming them; No leaves them alone and names them at the end, Yes
    // replaces them.
    void ExistingFiles_AskedOnce_NoLeavesThemYesReplaces_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void ExistingFiles_AskedOnce_NoLeavesThemYesReplaces()
    {
        QFETCH(bool, yes);
        ExportHarness h;
        QVERIFY(h.m_loaded);
        QVERIFY(WriteFile(h.ClipPath(1), "MINE 1"));
        QVERIFY(WriteFile(h.ClipPath(3), "MINE 3"));
        QVERIFY(WriteFile(h.m_folder + "/clips.csv", "MY LIST"));
        h.m_box.m_answerYes = yes;
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_E, Qt::ControlModifier);

        QCOMPARE(h.m_box.m_asked,
                 std::vector<std::string>{h.m_folder + ": 3 file(s) exist already:\n  " + h.ClipName(1) + "\n  " +
                                          h.ClipName(3) + "\n  clips.csv\nDo you want to overwrite them?"});
        if (yes) {
            h.ExpectExported({0, 1, 2, 3, 4});
            QCOMPARE(h.m_box.m_shown, std::vector<std::string>{h.Written(kStandardRows)});
            return;
        }
        QCOMPARE(ReadFile(h.ClipPath(1)), QByteArray("MINE 1"));
        QCOMPARE(ReadFile(h.ClipPath(3)), QByteArray("MINE 3"));
        QCOMPARE(ReadFile(h.m_folder + "/clips.csv"), QByteArray("MY LIST"));
        for (const int row : {0, 2, 4})
            QVERIFY(ReadFile(h.ClipPath(row)).startsWith("RIFF"));
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{h.Written(3) + "\nLeft alone, as they exist already:\n  " +
                                                           h.ClipName(1) + "\n  " + h.ClipName(3) + "\n  clips.csv"});
    }

    // A second export over the first, answered No: the clips already there stay, the new ones are written, and the
    // list names them all, each once, rather than staying as the first export left it.
    void SecondExportAnsweredNo_ListNamesEveryClipThere()
    {
        ExportHarness h;
        QVERIFY(h.m_loaded);
        h.Select({0, 1, 2});
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(h.m_box.m_asked.empty());
        h.ExpectExported({0, 1, 2});

        h.Select({0, 1, 2, 3, 4});
        h.m_box.m_answerYes = false;
        h.m_box.m_shown.clear();
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_E, Qt::ControlModifier);
        // Only the clips are asked about: the list is ours and is brought up to date whatever the answer.
        QCOMPARE(h.m_box.m_asked,
                 std::vector<std::string>{h.m_folder + ": 3 file(s) exist already:\n  " + h.ClipName(0) + "\n  " +
                                          h.ClipName(1) + "\n  " + h.ClipName(2) + "\nDo you want to overwrite them?"});
        h.ExpectExported({0, 1, 2, 3, 4});
        QCOMPARE(h.m_box.m_shown,
                 std::vector<std::string>{h.Written(2) + "\nLeft alone, as they exist already:\n  " + h.ClipName(0) +
                                          "\n  " + h.ClipName(1) + "\n  " + h.ClipName(2)});
    }

    // What could not be written is named at the end; the other clips are written.
    void AClipThatFails_IsNamedAtTheEnd()
    {
        ExportHarness h;
        QVERIFY(h.m_loaded);
        // A folder where the third clip should go: it cannot be opened as a file, even when replacing is allowed.
        QVERIFY(QDir().mkpath(QString::fromStdString(h.ClipPath(2))));
        h.m_box.m_answerYes = true;
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(h.m_box.m_asked.size(), std::size_t{1});
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{h.Written(4) + "\nNot written:\n  " + h.ClipPath(2) +
                                                           ": can not write: Not a regular file"});
        for (const int row : {0, 1, 3, 4})
            QVERIFY(ReadFile(h.ClipPath(row)).startsWith("RIFF"));
    }

    // Cancel stops the export between two clips, while the window handles its events: the clips written stay and are
    // listed, the rest are not begun, and the user is told.
    void Cancel_StopsBetweenClips_WrittenOnesStayListed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Escape in the progress window") << "escape-wait";
        QTest::newRow("Escape in the list") << "escape-list";
        QTest::newRow("closing the window") << "close";
    }
    void Cancel_StopsBetweenClips_WrittenOnesStayListed()
    {
        QFETCH(QString, how);
        ExportHarness h;
        QVERIFY(h.m_loaded);
        CKolvaneDlg& dlg = h.m_dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        bool waitShown = false;
        bool openEnabled = true;
        // Once two of the five clips are written, the user cancels; the export sees it before the third.
        bool posted = false;
        connect(dlg.m_waitDlg.m_progress, &QProgressBar::valueChanged, this, [&](int value) {
            if (value < 40 || posted)
                return;
            posted = true;
            waitShown = dlg.m_waitDlg.isVisible();
            openEnabled = dlg.m_btnOpen->isEnabled();
            QTimer::singleShot(0, &dlg, [&] {
                if (how == "button")
                    QTest::mouseClick(dlg.m_waitDlg.m_btnCancel, Qt::LeftButton);
                else if (how == "escape-wait")
                    QTest::keyClick(&dlg.m_waitDlg, Qt::Key_Escape);
                else if (how == "escape-list")
                    QTest::keyClick(dlg.m_listLog, Qt::Key_Escape);
                else
                    dlg.close();
            });
        });
        QTest::keyClick(dlg.m_listLog, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(posted);
        QVERIFY(waitShown);
        QVERIFY(!openEnabled);
        h.ExpectExported({0, 1});
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{h.Written(2) + "\nCancelled: 3 clip(s) not written."});
        QVERIFY(!dlg.m_waitDlg.isVisible());
        QVERIFY(!dlg.IsLoading());
        QCOMPARE(dlg.isVisible(), how != "close");
        if (how == "close")
            return;
        QVERIFY(dlg.m_btnOpen->isEnabled());
        // The next export is not cancelled by the last one's request.
        h.m_box.m_answerYes = true;
        QTest::keyClick(dlg.m_listLog, Qt::Key_E, Qt::ControlModifier);
        h.ExpectExported({0, 1, 2, 3, 4});
    }
};

QTEST_MAIN(ClipExportTest)
#include "ClipExportTest.moc"
