// The window on files in memory that fail where a case says: an incomplete list, an export that exists but cannot
// be read, a clip that cannot be written whole. Nothing the user has is lost and no failure passes as success.

#include <QFile>
#include <QPushButton>

#include "GuiFixture.h"
#include "fileio/MemoryFileSystem.h"
#include "res/DialogTemplates.h"

namespace {

// The standard recording's bytes, made on disk by our recording maker.
std::string StandardBytes(const CDialogHarness& h)
{
    // Writes the standard recording to a real file and reads it back whole; any failure along the
    // way returns an empty string, which WriteCsv_IncompleteList_AsksFirst rejects with its first
    // check.
    const std::string disk = h.PathOf("made-on-disk.wav");
    if (!WriteFixture(disk, StandardTransmissions()))
        return std::string();
    QFile file(QString::fromStdString(disk));
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

// The harness with its recording, export folder and clip folder in memory.
struct MemoryWindow {
    explicit MemoryWindow(Language language = Language::English) : h(language)
    {
        bytes = StandardBytes(h);
        files.AddFile(Recording(), bytes);
        // The dialog reads and writes through this in-memory file system from here on, so faults
        // and space limits set on files apply to Open, the CSV export and clip cutting.
        h.m_dlg.m_files = &files;
    }
    std::string Recording() const { return h.PathOf("mem.wav"); }
    std::string Export() const { return h.PathOf("mem.csv"); }

    CDialogHarness h;
    MemoryFileSystem files;
    std::string bytes;
};

} // namespace

class NothingLostTest : public QObject {
    Q_OBJECT
private slots:
    // Each row runs the test once, answering the overwrite question no or yes.
    void WriteCsv_IncompleteList_AsksFirst_data()
    {
        QTest::addColumn<bool>("answerYes");
        QTest::newRow("no: nothing written") << false;
        QTest::newRow("yes: written") << true;
    }
    void WriteCsv_IncompleteList_AsksFirst()
    {
        QFETCH(bool, answerYes);
        MemoryWindow w;
        QVERIFY(!w.bytes.empty());
        MemoryFileSystem::Faults faults;
        // The fault sits halfway through the bytes: for a 1000-byte recording the read fails at
        // offset 500, so only the transmissions before that point can be listed.
        faults.readErrorAt = static_cast<int64_t>(w.bytes.size() / 2);
        w.files.SetFaults(w.Recording(), faults);
        w.h.Open(w.Recording());
        // Open reports the read error once, keeps the rows it read before the fault and marks the
        // file field.
        QCOMPARE(w.h.m_box.m_shown, std::vector<std::string>{w.Recording() + ": read error"});
        QVERIFY(!w.h.m_dlg.m_allLogs.empty());
        QVERIFY(w.h.m_dlg.m_editFile->text().endsWith(" (read error)"));

        // Cleared so the final check sees only what the export reports.
        w.h.m_box.m_shown.clear();
        w.h.m_box.m_answerYes = answerYes;
        QTest::mouseClick(w.h.m_dlg.GetDlgItem(IDC_BTN_WRITECSV), Qt::LeftButton);
        QCOMPARE(w.h.m_box.m_asked,
                 std::vector<std::string>{w.Recording() + ": the list is incomplete (read error). Write it anyway?"});
        // The question is asked in both rows; only a yes creates the export, and only then is
        // success shown.
        QCOMPARE(w.files.Exists(w.Export()), answerYes);
        QCOMPARE(w.h.m_box.m_shown, answerYes ? std::vector<std::string>{"success"} : std::vector<std::string>{});
    }

    void WriteCsv_WholeListAfterAnIncompleteOne_AsksNothingMore()
    {
        MemoryWindow w;
        MemoryFileSystem::Faults faults;
        faults.readErrorAt = static_cast<int64_t>(w.bytes.size() / 2);
        w.files.SetFaults(w.Recording(), faults);
        w.h.Open(w.Recording());
        // Without faults the reopened file lists whole, so the earlier incomplete state must not
        // make the export ask again.
        w.files.SetFaults(w.Recording(), {});
        w.h.Open(w.Recording());
        w.h.m_box.m_shown.clear();
        QTest::mouseClick(w.h.m_dlg.GetDlgItem(IDC_BTN_WRITECSV), Qt::LeftButton);
        QVERIFY(w.h.m_box.m_asked.empty());
        QCOMPARE(w.h.m_box.m_shown, std::vector<std::string>{"success"});
    }

    void WriteCsv_ExistingExportThatCannotBeRead_AsksBeforeReplacing()
    {
        MemoryWindow w;
        w.files.AddFile(w.Export(), "KEEP");
        // Mode 0200 leaves the owner write permission only, so the export exists but cannot be
        // read.
        w.files.SetMode(w.Export(), 0200);
        w.h.Open(w.Recording());
        w.h.m_box.m_answerYes = false;
        QTest::mouseClick(w.h.m_dlg.GetDlgItem(IDC_BTN_WRITECSV), Qt::LeftButton);
        QCOMPARE(w.h.m_box.m_asked, std::vector<std::string>{w.Export() + ":Do you want to overwrite the file?"});
        w.files.SetMode(w.Export(), 0600);
        // Answering no leaves the existing export's four bytes as they were.
        QCOMPARE(w.files.Contents(w.Export()), std::string("KEEP"));
    }

    // In the receiver program's Japanese too, which names no reason for the failed playback.
    void Play_ClipCannotBeWrittenWhole_SaysSoAndPlaysNothing_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("cutMessage"); // PATH stands for the clip's path
        QTest::addColumn<QString>("failed");
        QTest::newRow("English") << Language::English << "PATH: can not write: No space left on device"
                                 << "Playback failed: the clip could not be cut from the recording";
        QTest::newRow("Japanese") << Language::Japanese << "PATH: 書き込めません: デバイスに空き領域がありません"
                                  << "再生に失敗しました。";
    }
    void Play_ClipCannotBeWrittenWhole_SaysSoAndPlaysNothing()
    {
        QFETCH(Language, language);
        QFETCH(QString, cutMessage);
        QFETCH(QString, failed);
        MemoryWindow w(language);
        w.h.Open(w.Recording());
        QVERIFY(w.h.Rows() > 0);
        w.h.m_box.m_shown.clear();
        // Row 0's clip is 1.5 s at 19200 Hz behind a 44-byte header, 57644 bytes, so 1000 bytes of
        // space cannot hold it whole.
        w.files.SetSpaceLeft(1000);
        w.h.Select({0});
        QTest::mouseClick(w.h.m_dlg.m_btnPlay, Qt::LeftButton);
        // The clip is cut into the dialog's program folder, not the test folder, and its path
        // replaces PATH in the expected message.
        const std::string clip = w.h.m_dlg.m_exeDir + "out.wav";
        QCOMPARE(w.h.m_box.m_shown,
                 (std::vector<std::string>{cutMessage.replace("PATH", QString::fromStdString(clip)).toStdString(),
                                           failed.toStdString()}));
        QVERIFY(w.h.m_player.m_played.empty());
        // The partly written clip is not left behind, and the button never switches to Stop.
        QVERIFY(!w.files.Exists(clip));
        QCOMPARE(w.h.m_dlg.m_btnPlay->text(), QString("Play"));
    }
};

// Supplies main(), runs each private slot and feeds every _data slot's rows to the test of the
// same name; the moc include is needed because Q_OBJECT sits in this .cpp file.
QTEST_MAIN(NothingLostTest)
#include "NothingLostTest.moc"
