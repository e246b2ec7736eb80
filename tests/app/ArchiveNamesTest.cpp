// The archive window and the channel list: the Name column for the rows it holds, the Name filter and the Group
// choice searching the archive as the list's filter keeps items, and a change of the list renaming the rows and
// searching again at once.

#include <QComboBox>
#include <QStandardItemModel>

#include "ArchiveWindowFixture.h"
#include "app/common/ChannelBook.h"
#include "app/summary/SummaryDlg.h"
#include "fileio/PosixFileSystem.h"
#include "loglist/ChannelList.h"

namespace {

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The first item of each recording, as the archive has it.
std::vector<LogItem> FirstItems(const std::vector<std::string>& paths)
{
    std::vector<LogItem> items;
    for (const std::string& path : paths) {
        Console quiet;
        const LoadedRecording loaded = LoadQuietly(path, quiet, CLogLoader::Probe::MustExist);
        items.push_back(loaded.m_allLogs.empty() ? LogItem() : loaded.m_allLogs[0]);
    }
    return items;
}

// A list naming the first item's channel of the second recording by its frequency ("Harbour pilots" of "Harbour")
// and that of the third by frequency and mode ("Fire dispatch" of "Fire"), or the two names swapped.
std::string ListText(const std::vector<LogItem>& first, bool swapped)
{
    const LogItem& pilots = first[swapped ? 2 : 1];
    const LogItem& fire = first[swapped ? 1 : 2];
    return "Frequency,Mode,Name,Group\n" + Trimmed(pilots[LogFrequency]) + ",,Harbour pilots,Harbour\n" +
           Trimmed(fire[LogFrequency]) + "," + Trimmed(fire[LogMode]) + ",Fire dispatch,Fire\n";
}

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

} // namespace

class ArchiveNamesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_recordings = std::make_unique<Recordings>(3);
        QCOMPARE(m_recordings->m_paths.size(), std::size_t{3});
        QVERIFY(Index(m_recordings->Db(), {m_recordings->Folder()}));
        m_first = FirstItems(m_recordings->m_paths);
        QVERIFY(Trimmed(m_first[1][LogFrequency]) != Trimmed(m_first[2][LogFrequency]));
    }
    void cleanupTestCase() { m_recordings.reset(); }

    // Every row the window holds shows the name its channel has in the list, and its group as the tooltip.
    void NameColumn_NamesTheRowsHeld()
    {
        PosixFileSystem files;
        CChannelBook book(files);
        CDialogHarness h;
        QVERIFY(WriteText(h.PathOf("channels.csv"), ListText(m_first, false)));
        book.Load(h.PathOf("channels.csv"), true);
        QVERIFY(book.Problems().isEmpty());
        CArchiveDlg* dlg = OpenArchiveWindow(h, m_recordings->Db());
        dlg->SetChannelBook(&book);

        const int name = CArchiveModel::kNameColumn;
        QCOMPARE(dlg->m_model->headerData(name, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QVERIFY(dlg->m_model->rowCount() > 0);
        int named = 0;
        for (int r = 0; r < dlg->m_model->rowCount(); ++r) {
            const ArchiveRow row = dlg->m_model->Row(r);
            const int rule = book.List().FindRule(row.m_item);
            const QModelIndex cell = dlg->m_model->index(r, name);
            QCOMPARE(cell.data().toString().toStdString(), book.List().NameOf(rule));
            QCOMPARE(cell.data(Qt::ToolTipRole).toString().toStdString(),
                     rule < 0 ? std::string() : "Group: " + book.List().GroupOf(rule));
            named += rule >= 0 ? 1 : 0;
        }
        QVERIFY(named > 0);
        QVERIFY(named < dlg->m_model->rowCount());
        // Copy rows copies the columns it always had: the name is the window's alone.
        const std::string copied = dlg->RowsText({0});
        QCOMPARE(copied.substr(0, copied.find('\n')).find("Name"), std::string::npos);
    }

    // The archive window's Summary names its rows from the same book, with By group to add them up.
    void Summary_NamedFromTheBook()
    {
        PosixFileSystem files;
        CChannelBook book(files);
        CDialogHarness h;
        QVERIFY(WriteText(h.PathOf("channels.csv"), ListText(m_first, false)));
        book.Load(h.PathOf("channels.csv"), true);
        CArchiveDlg* dlg = OpenArchiveWindow(h, m_recordings->Db());
        dlg->SetChannelBook(&book);
        QSignalSpy summaryShown(dlg, &CArchiveDlg::SummaryShown);
        dlg->ShowSummary();
        QTRY_COMPARE(summaryShown.count(), 1);
        CSummaryDlg* summary = dlg->m_summaryDlg;
        QVERIFY(summary->NamesInUse());
        QVERIFY(summary->m_chkByGroup->isEnabled());
        const std::string pilots = Trimmed(m_first[1][LogFrequency]);
        int named = 0;
        for (int r = 0; r < summary->m_model->rowCount(); ++r) {
            if (summary->m_model->item(r, 0)->text().toStdString() != pilots)
                continue;
            QCOMPARE(summary->m_model->item(r, 9)->text(), QStringLiteral("Harbour pilots"));
            QCOMPARE(summary->m_model->item(r, 10)->text(), QStringLiteral("Harbour"));
            ++named;
        }
        QVERIFY(named > 0);
    }

    // The Name filter (with its ALL box) and the Group choice search the archive as the list's filter keeps items.
    void NameAndGroup_NarrowTheSearch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::newRow("name text") << "pilots"
                                   << "";
        QTest::newRow("name of a rule with a mode") << "Fire"
                                                    << "";
        QTest::newRow("group") << ""
                               << "Harbour";
        QTest::newRow("no group") << ""
                                  << "No group";
        QTest::newRow("name and group apart") << "Fire"
                                              << "Harbour";
    }
    void NameAndGroup_NarrowTheSearch()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        PosixFileSystem files;
        CChannelBook book(files);
        CDialogHarness h;
        QVERIFY(WriteText(h.PathOf("channels.csv"), ListText(m_first, false)));
        book.Load(h.PathOf("channels.csv"), true);
        CArchiveDlg* dlg = OpenArchiveWindow(h, m_recordings->Db());
        dlg->SetChannelBook(&book);
        const std::vector<std::string> all = Expected(m_recordings->m_paths, CArchiveFilter());

        CArchiveFilter filter;
        filter.SetChannels(std::make_shared<const CChannelList>(book.List()));
        if (!name.isEmpty()) {
            ClickBox(dlg->m_chkNameAll);
            QVERIFY(dlg->m_editName->isEnabled());
            QTest::keyClicks(dlg->m_editName, name);
            filter.m_filter.m_nameFilter = name.toStdString();
        }
        if (!group.isEmpty()) {
            const int index = dlg->m_comboGroup->findText(group);
            QVERIFY(index >= 1);
            const bool none = index == dlg->m_comboGroup->count() - 1;
            dlg->m_comboGroup->setCurrentIndex(index);
            emit dlg->m_comboGroup->activated(index);
            filter.m_filter.m_group = none ? std::string() : group.toStdString();
        }
        const std::vector<std::string> expected = Expected(m_recordings->m_paths, filter);
        QVERIFY(expected.size() < all.size());
        QCOMPARE(Shown(*dlg), expected);
        QTRY_COMPARE(dlg->m_count, static_cast<int64_t>(expected.size()));
        QCOMPARE(dlg->m_editCount->text().toStdString(), CLogFilter::CountText(expected.size(), all.size()));
        QVERIFY(h.m_box.m_shown.empty());
    }

    // A channel renamed in the list (here the file changed and read again) is renamed in the rows and found by its new
    // name at once, the view kept; a group the list no longer has gives way to any group.
    void RenamedChannel_IsRenamedAndSearchedAtOnce()
    {
        PosixFileSystem files;
        CChannelBook book(files);
        CDialogHarness h;
        const std::string path = h.PathOf("channels.csv");
        QVERIFY(WriteText(path, ListText(m_first, false)));
        book.Load(path, true);
        CArchiveDlg* dlg = OpenArchiveWindow(h, m_recordings->Db());
        dlg->SetChannelBook(&book);
        ClickBox(dlg->m_chkNameAll);
        QTest::keyClicks(dlg->m_editName, QStringLiteral("pilots"));
        QCOMPARE(dlg->m_comboGroup->count(), 4); // all, Fire, Harbour, none
        const auto expected = [&] {
            CArchiveFilter filter;
            filter.SetChannels(std::make_shared<const CChannelList>(book.List()));
            filter.m_filter.m_nameFilter = "pilots";
            return Expected(m_recordings->m_paths, filter);
        };
        const std::vector<std::string> before = expected();
        QVERIFY(!before.empty());
        QCOMPARE(Shown(*dlg), before);

        QVERIFY(WriteText(path, ListText(m_first, true)));
        book.Reload();
        const std::vector<std::string> after = expected();
        QVERIFY(!after.empty());
        QVERIFY(after != before);
        QCOMPARE(Shown(*dlg), after);
        QTRY_COMPARE(dlg->m_count, static_cast<int64_t>(after.size()));
        for (int r = 0; r < dlg->m_model->rowCount(); ++r)
            QCOMPARE(dlg->m_model->index(r, CArchiveModel::kNameColumn).data().toString(),
                     QStringLiteral("Harbour pilots"));

        // Any group was chosen; now Fire, then a list without it.
        const int fire = dlg->m_comboGroup->findText(QStringLiteral("Fire"));
        QVERIFY(fire >= 1);
        dlg->m_comboGroup->setCurrentIndex(fire);
        emit dlg->m_comboGroup->activated(fire);
        QCOMPARE(dlg->m_model->rowCount(), 0);
        QVERIFY(WriteText(path, "Frequency,Name\n" + Trimmed(m_first[2][LogFrequency]) + ",Harbour pilots\n"));
        book.Reload();
        QCOMPARE(dlg->m_comboGroup->currentIndex(), 0);
        QCOMPARE(dlg->m_comboGroup->count(), 2);
        QVERIFY(dlg->m_model->rowCount() > 0);
        QCOMPARE(dlg->m_model->index(0, CArchiveModel::kNameColumn).data().toString(),
                 QStringLiteral("Harbour pilots"));
    }

private:
    std::unique_ptr<Recordings> m_recordings;
    std::vector<LogItem> m_first;
};

QTEST_MAIN(ArchiveNamesTest)
#include "ArchiveNamesTest.moc"
