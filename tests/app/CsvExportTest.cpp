// Write to CSV from the window: what is written, when the user is asked, and what the user is told.

#include <QCheckBox>
#include <QFile>
#include <QPushButton>

#include "GuiFixture.h"
#include "res/DialogTemplates.h"

namespace {

// Compared byte for byte with the file's first line, so its exact spelling and its CRLF ending
// must match what the program writes.
const QByteArray kHeader = "Start,End,Frequency(MHz),Level,Mode,Audio start,Audio Length,Infomation\r\n";

// Clicks the button the way a user would, so the window's whole write path runs.
void ClickWriteCsv(CDialogHarness& h)
{
    QTest::mouseClick(h.m_dlg.GetDlgItem(IDC_BTN_WRITECSV), Qt::LeftButton);
}

} // namespace

class CsvExportTest : public QObject {
    Q_OBJECT
private slots:
    void WriteCsv_NothingShown_SaysNoData_data()
    {
        QTest::addColumn<bool>("load");
        QTest::newRow("nothing loaded") << false;
        QTest::newRow("everything filtered out") << true;
    }
    // The CSV holds only the rows shown: with nothing loaded, or with every row filtered out while
    // m_allLogs still holds rows, the user is told "no data", asked nothing, and no file appears.
    void WriteCsv_NothingShown_SaysNoData()
    {
        QFETCH(bool, load);
        CDialogHarness h;
        if (load) {
            QVERIFY(h.LoadStandard());
            QTest::mouseClick(h.m_dlg.m_btnAllOff, Qt::LeftButton);
            QVERIFY(!h.m_dlg.m_allLogs.empty());
        }
        ClickWriteCsv(h);
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{"no data"});
        QVERIFY(h.m_box.m_asked.empty());
        QVERIFY(!QFile::exists(QString::fromStdString(h.PathOf("standard.csv"))));
    }

    void WriteCsv_NewFile_HoldsHeaderAndShownRowsInListOrder()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        h.m_dlg.m_editFreq->setText("145.3");
        // Clicks near the box's left edge at half its height; together with 145.3 in the edit,
        // this leaves two rows shown.
        QTest::mouseClick(h.m_dlg.m_chkFreqAll, Qt::LeftButton, {}, QPoint(6, h.m_dlg.m_chkFreqAll->height() / 2));
        QCOMPARE(h.Rows(), 2);
        ClickWriteCsv(h);
        QVERIFY(h.m_box.m_asked.empty());
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{"success"});

        const QByteArray text = ReadFile(h.PathOf("standard.csv"));
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.size(), 4); // three lines and nothing after the last line feed
        QCOMPARE(lines[0] + "\n", kHeader);
        QVERIFY(lines[3].isEmpty());
        // After splitting on '\n', each row keeps its '\r'. With the '\r' removed, a row must
        // equal the list's eight cells in order, joined by commas; exactly seven commas means no
        // cell holds one.
        for (int r = 0; r < 2; ++r) {
            QByteArray line = lines[r + 1];
            QVERIFY(line.endsWith('\r'));
            line.chop(1);
            QStringList cells;
            for (int c = 0; c < 8; ++c)
                cells << h.Cell(r, c);
            QCOMPARE(QString::fromUtf8(line), cells.join(','));
            QCOMPARE(line.count(','), 7);
        }
    }

    void WriteCsv_ExistingFile_AsksFirst_data()
    {
        QTest::addColumn<bool>("answerYes");
        QTest::newRow("yes replaces it") << true;
        QTest::newRow("no keeps it") << false;
    }
    void WriteCsv_ExistingFile_AsksFirst()
    {
        QFETCH(bool, answerYes);
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        const std::string csv = h.PathOf("standard.csv");
        // The old text differs from any export, so a kept file can be told apart from a rewritten
        // one.
        const QByteArray old = "an older export, longer than nothing\r\n";
        QVERIFY(WriteFile(csv, old));
        h.m_box.m_answerYes = answerYes;
        ClickWriteCsv(h);
        QCOMPARE(h.m_box.m_asked, std::vector<std::string>{csv + ":Do you want to overwrite the file?"});
        const QByteArray now = ReadFile(csv);
        if (answerYes) {
            QCOMPARE(h.m_box.m_shown, std::vector<std::string>{"success"});
            QVERIFY(now.startsWith(kHeader));
            // One header line plus one line for each standard row, each ending in a line feed.
            QCOMPARE(now.count('\n'), 1 + kStandardRows);
        } else {
            QVERIFY(h.m_box.m_shown.empty());
            QCOMPARE(now, old);
        }
    }

    void WriteCsv_Failures_NameThePath_data()
    {
        QTest::addColumn<QString>("csvPath"); // %1: the test's folder
        QTest::addColumn<QString>("message");
        QTest::newRow("folder missing") << "%1/gone/standard.csv"
                                        << "%1:can not open";
        // Opening /dev/full succeeds but writing to it fails, whereas a missing folder fails at
        // the open; both messages are the path followed by the reason.
        QTest::newRow("device full") << "/dev/full"
                                     << "%1:can not write";
    }
    void WriteCsv_Failures_NameThePath()
    {
        QFETCH(QString, csvPath);
        QFETCH(QString, message);
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        const QString path = csvPath.arg(QString::fromStdString(h.Dir()));
        if (path == "/dev/full" && !QFile::exists(path))
            QSKIP("no /dev/full here");
        // Setting m_csvPath directly sends the export to the row's path.
        h.m_dlg.m_csvPath = path.toStdString();
        ClickWriteCsv(h);
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{message.arg(path).toStdString()});
    }
};

QTEST_MAIN(CsvExportTest)
#include "CsvExportTest.moc"
