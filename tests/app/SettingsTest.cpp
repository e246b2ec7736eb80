// What persists from one run to the next: what a window keeps when it closes comes back in the next one, a damaged
// or stale settings file gives the defaults without a word, and nothing is written but the keys the program names.

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QSettings>

#include "GuiFixture.h"
#include "app/archive/ArchiveDlg.h"
#include "app/common/Settings.h"
#include "archive/Archive.h"

namespace {

// A main window as the program makes one, in a test's own folder; unlike CDialogHarness it starts from whatever
// settings the last window kept.
struct CNextRun {
    CNextRun() : m_dlg(m_player, &m_box, &m_chooser) {}
    CFakeMessageBox m_box;
    CFakeFileChooser m_chooser;
    CFakeSoundPlayer m_player;
    CKolvaneDlg m_dlg;
};

QStringList KeptKeys()
{
    QSettings settings;
    QStringList keys = settings.allKeys();
    keys.sort();
    return keys;
}

// The settings file's bytes replaced by bytes.
bool WriteSettings(const QByteArray& bytes)
{
    ClearSettings();
    const QString name = QSettings().fileName();
    QDir().mkpath(QFileInfo(name).absolutePath());
    return WriteFile(name.toStdString(), bytes);
}

bool MakeArchive(const std::string& db, const std::string& recording)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
    return archive != nullptr && WriteFixture(recording, StandardTransmissions());
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void Close_WhatTheWindowKeptComesBackInTheNextOne()
    {
        QTemporaryDir dir;
        const QString base = dir.path();
        QVERIFY(QDir(base).mkpath("recordings") && QDir(base).mkpath("clips") && QDir(base).mkpath("summaries"));
        const std::string db = (base + "/logs.kolvane").toStdString();
        QVERIFY(MakeArchive(db, (base + "/recordings/standard.wav").toStdString()));
        int widths[2] = {};
        QRect place;
        {
            CDialogHarness h;
            place = QRect(QPoint(40, 30), h.m_dlg.minimumSize() + QSize(120, 60));
            h.m_dlg.setGeometry(place);
            h.m_dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&h.m_dlg));
            h.Open((base + "/recordings/standard.wav").toStdString());
            QCOMPARE(h.Rows(), kStandardRows);
            h.m_dlg.m_listLog->setColumnWidth(2, 150);
            h.m_dlg.m_listLog->setColumnWidth(kLogFieldCount - 1, 400);
            widths[0] = h.m_dlg.m_listLog->columnWidth(2);
            widths[1] = h.m_dlg.m_listLog->columnWidth(kLogFieldCount - 1);
            h.m_dlg.m_chkContinuous->setChecked(true);
            h.m_chooser.m_folderPath = (base + "/clips").toStdString();
            h.Select({0});
            h.m_dlg.ExportClips();
            h.m_dlg.ShowSummary();
            h.m_dlg.m_summaryDlg->resize(700, 300);
            h.m_chooser.m_savePath = (base + "/summaries/s.csv").toStdString();
            h.m_dlg.m_summaryDlg->SaveAsCsv();
            h.m_chooser.m_archivePath = db;
            h.m_dlg.OpenArchive();
            QCOMPARE(h.m_dlg.m_archiveDlg->ArchivePath(), db);
            h.m_dlg.close();
        }
        QCOMPARE(KeptKeys(), QStringList({"Archive/last", "Folders/clips", "Folders/openFile", "Folders/summaryCsv",
                                          "MainWindow/columnWidths", "MainWindow/continuous", "MainWindow/geometry",
                                          "MainWindow/maximized", "Summary/size"}));

        CNextRun next;
        QCOMPARE(next.m_dlg.geometry(), place);
        QCOMPARE(next.m_dlg.m_listLog->columnWidth(2), widths[0]);
        QCOMPARE(next.m_dlg.m_listLog->columnWidth(kLogFieldCount - 1), widths[1]);
        QVERIFY(next.m_dlg.m_chkContinuous->isChecked());
        QCOMPARE(next.m_dlg.OpenFolder(), (base + "/recordings").toStdString());
        next.m_chooser.m_path.reset();
        QTest::mouseClick(next.m_dlg.m_btnOpen, Qt::LeftButton);
        QCOMPARE(next.m_chooser.m_folders, std::vector<std::string>{(base + "/recordings").toStdString()});
        // The clip export starts where the last one went, even before a recording is open.
        next.m_chooser.m_path = (base + "/recordings/standard.wav").toStdString();
        QTest::mouseClick(next.m_dlg.m_btnOpen, Qt::LeftButton);
        next.m_chooser.m_folderPath.reset();
        next.m_dlg.ExportClips();
        QCOMPARE(next.m_chooser.m_folderAsked.at(0), (base + "/clips").toStdString() + "|Export clips to");
        next.m_dlg.ShowSummary();
        QCOMPARE(next.m_dlg.m_summaryDlg->size(), QSize(700, 300));
        next.m_chooser.m_savePath.reset();
        next.m_dlg.m_summaryDlg->SaveAsCsv();
        QCOMPARE(next.m_chooser.m_saveAsked.at(0),
                 (base + "/summaries").toStdString() + "|summary.csv|CSV file(*.csv)");
        // The archive opens at once; Archive... still chooses another.
        next.m_dlg.OpenArchive();
        QVERIFY(next.m_chooser.m_archiveAsked.empty());
        QCOMPARE(next.m_dlg.m_archiveDlg->ArchivePath(), db);
        next.m_dlg.m_archiveDlg->ChooseArchive();
        QCOMPARE(next.m_chooser.m_archiveAsked.size(), std::size_t{1});
        QVERIFY(next.m_box.m_shown.empty());
    }

    void Close_Maximised_KeptWithItsNormalPlace()
    {
        QRect place;
        {
            CDialogHarness h;
            place = QRect(QPoint(60, 50), h.m_dlg.minimumSize() + QSize(80, 40));
            h.m_dlg.setGeometry(place);
            h.m_dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&h.m_dlg));
            h.m_dlg.showMaximized();
            QTRY_VERIFY(h.m_dlg.isMaximized());
            h.m_dlg.close();
        }
        CNextRun next;
        QVERIFY(next.m_dlg.windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(next.m_dlg.normalGeometry(), place);
    }

    // A window that never showed and did nothing keeps only its list columns and the Continuous box; the filters,
    // the recording and anything else of the run are never written.
    void Close_QuietRun_WritesOnlyItsOwnKeys()
    {
        {
            CDialogHarness h;
            QTest::mouseClick(h.m_dlg.m_chkMode[0], Qt::LeftButton);
            h.m_dlg.reject();
        }
        QCOMPARE(KeptKeys(), QStringList({"MainWindow/columnWidths", "MainWindow/continuous"}));
        CNextRun next;
        QVERIFY(next.m_dlg.m_chkMode[0]->isChecked());
    }

    // Whatever the file holds, a value that is not what the program wrote reads as the default: no message, no
    // crash, the window as on a first run.
    void Damaged_GivesTheDefaultsQuietly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        static const char garbage[] = "\x00\xff[Main\x01\nWindow/geo=\xfe\x80\n[\n=\n";
        QTest::newRow("garbage bytes") << QByteArray(garbage, sizeof garbage - 1);
        QTest::newRow("wrong types") << QByteArray("[MainWindow]\ngeometry=@Rect(10 10 900 600)\nmaximized=maybe\n"
                                                   "columnWidths=wide\ncontinuous=1\n[Summary]\nsize=a b\n"
                                                   "[Archive]\nlast=@ByteArray(x)\n[Folders]\nopenFile=a, b\n");
        QTest::newRow("absurd numbers") << QByteArray("[MainWindow]\ngeometry=10 10 0 600\n"
                                                      "columnWidths=-5 0 99999\n[Summary]\nsize=90000 300\n");
        QTest::newRow("off every screen") << QByteArray("[MainWindow]\ngeometry=9000 9000 900 600\n");
        QTest::newRow("gone") << QByteArray("[Folders]\nopenFile=/no/such/folder\nclips=/no/such/folder\n"
                                            "summaryCsv=/no/such/folder\n[Archive]\nlast=/no/such/logs.kolvane\n");
    }
    void Damaged_GivesTheDefaultsQuietly()
    {
        QFETCH(QByteArray, bytes);
        CDialogHarness fresh;
        const QRect defaultPlace = fresh.m_dlg.geometry();
        std::vector<int> defaultWidths;
        for (int c = 0; c < kLogFieldCount; ++c)
            defaultWidths.push_back(fresh.m_dlg.m_listLog->columnWidth(c));

        QVERIFY(WriteSettings(bytes));
        CNextRun next;
        QCOMPARE(next.m_dlg.geometry(), defaultPlace);
        QVERIFY(!next.m_dlg.windowState().testFlag(Qt::WindowMaximized));
        for (int c = 0; c < kLogFieldCount; ++c)
            QCOMPARE(next.m_dlg.m_listLog->columnWidth(c), defaultWidths[static_cast<std::size_t>(c)]);
        QVERIFY(!next.m_dlg.m_chkContinuous->isChecked());
        QCOMPARE(next.m_dlg.OpenFolder(), QDir::currentPath().toStdString());
        next.m_dlg.ShowSummary();
        const QSize summary = next.m_dlg.m_summaryDlg->size();
        QVERIFY(summary.width() > 1 && summary.width() < 90000);
        next.m_chooser.m_savePath.reset();
        next.m_dlg.m_summaryDlg->SaveAsCsv();
        QCOMPARE(next.m_chooser.m_saveAsked.at(0), QDir::currentPath().toStdString() + "|summary.csv|CSV file(*.csv)");
        next.m_chooser.m_archivePath.reset();
        next.m_dlg.OpenArchive();
        QCOMPARE(next.m_chooser.m_archiveAsked.size(), std::size_t{1});
        QVERIFY(next.m_box.m_shown.empty());

        // The next close writes a sound file over it.
        next.m_dlg.m_chkContinuous->setChecked(true);
        next.m_dlg.reject();
        CNextRun after;
        QVERIFY(after.m_dlg.m_chkContinuous->isChecked());
    }
};

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
