// The channel names in the main window: the Name column, the Name filter and the Group choice, Name this channel...
// writing the list and every view following at once, the list's problems said once, and the list chosen kept for
// the next run.

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "GuiFixture.h"
#include "app/common/ChannelBook.h"
#include "app/common/ChannelDlg.h"
#include "app/main/LogModel.h"
#include "app/timeline/TimelineWidget.h"
#include "loglist/ChannelFile.h"

namespace {

// The names of the standard recording's rows (see StandardTransmissions):
//   row 0 ANALOG 145.000000 "NFM CTCSS:88.5": the rule with the tone beats the frequency alone
//   row 1 P25 440.125000: by frequency and mode
//   row 2 D-STAR 145.300000: no rule
//   row 3 DMR 438.500000 "CC:01": the only rule wants another colour code
//   row 4 YAESU 145.312500: a name without a group
const QByteArray kList = "Frequency,Mode,Match,Name,Group\n"
                         "145.0,,,Calling,Club\n"
                         "145.000000,ANALOG,CTCSS:88.5,Club repeater,Club\n"
                         "440.125,P25,,Fire dispatch,Public\n"
                         "438.5,DMR,CC:02,Wrong colour,Public\n"
                         "# the Fusion net has no group\n"
                         "145.3125,,,Fusion net,\n";

// A "Name this channel..." that records what it was shown and answers as told (nullopt: Cancel).
class CFakeNamer : public IChannelNamer {
public:
    std::optional<ChannelNamingAnswer> Ask(const ChannelNaming& naming) override
    {
        m_asked.push_back(naming);
        return m_answer;
    }
    std::vector<ChannelNaming> m_asked;
    std::optional<ChannelNamingAnswer> m_answer;
};

ChannelNamingAnswer SetAnswer(int64_t hz, const std::string& mode, const std::string& match, const std::string& name,
                              const std::string& group)
{
    ChannelNamingAnswer answer;
    answer.m_key = {hz, mode, match};
    answer.m_name = name;
    answer.m_group = group;
    return answer;
}

// The main window with the standard recording loaded and the list at path read (written from bytes first unless
// null), names asked through the fake namer.
struct CNamesHarness : CDialogHarness {
    bool Start(const QByteArray& bytes = kList)
    {
        m_listPath = PathOf("channels.csv");
        if (!bytes.isNull() && !WriteFile(m_listPath, bytes))
            return false;
        m_dlg.SetChannelNamer(&m_namer);
        m_chooser.m_channelListPath = m_listPath;
        m_dlg.ChooseChannelList();
        return LoadStandard();
    }
    QStringList Names() const
    {
        QStringList names;
        for (int r = 0; r < Rows(); ++r)
            names << Cell(r, kNameColumn);
        return names;
    }
    // The rules of the list on the disk, as the program reads it.
    std::vector<ChannelRule> RulesOnDisk() const
    {
        return LoadChannelList(IFileSystem::Native(), m_listPath, true).Rules();
    }
    void ChooseGroup(const QString& text)
    {
        QComboBox* combo = m_dlg.m_comboGroup;
        combo->setCurrentIndex(combo->findText(text));
    }

    std::string m_listPath;
    CFakeNamer m_namer;
};

// Runs open, which shows a context menu, and clicks the menu's item text there. Returns whether the item was there
// and enabled.
bool ChooseFromMenu(const std::function<void()>& open, const QString& text)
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
    open();
    return chosen;
}

// The window tests never read the user's own channel list: its default place is in a folder of the tests.
void UsePrivateConfigFolder()
{
    static QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    qputenv("APPDATA", folder.path().toUtf8());
}
Q_COREAPP_STARTUP_FUNCTION(UsePrivateConfigFolder)

} // namespace

class ChannelNamesTest : public QObject {
    Q_OBJECT
private slots:
    void NameColumn_NamesEachRowByItsRule_CopyRowsKeepsEightColumns()
    {
        CNamesHarness h;
        QVERIFY(h.Start());
        QVERIFY(h.m_box.m_shown.empty());
        QCOMPARE(h.m_dlg.m_listLog->model()->columnCount(), kLogColumnCount);
        QCOMPARE(h.m_dlg.m_listLog->model()->headerData(kNameColumn, Qt::Horizontal).toString(), QString("Name"));
        QCOMPARE(h.Names(), QStringList({"Club repeater", "Fire dispatch", "", "", "Fusion net"}));
        // The designed columns stay where they were; the rows' copy is the designed eight columns.
        QCOMPARE(h.Cell(0, 7).trimmed(), QString("NFM CTCSS:88.5"));
        const std::string copied = h.m_dlg.RowsText({0});
        QVERIFY(copied.find("Club repeater") == std::string::npos);
        QVERIFY(copied.find("Name") == std::string::npos);
        // The Name column is the last one and reaches the list's right edge.
        h.m_dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.m_dlg));
        QHeaderView* header = h.m_dlg.m_listLog->header();
        QCOMPARE(header->sectionViewportPosition(kNameColumn) + header->sectionSize(kNameColumn),
                 std::max(h.m_dlg.m_listLog->viewport()->width(), header->length()));
        // The timeline's tooltip names the channel and its group.
        const QString tip = h.m_dlg.m_timeline->ToolTipText(h.m_dlg.m_timeline->BarPoint(0));
        QVERIFY2(tip.contains("Club repeater") && tip.contains("Club"), qPrintable(tip));
        QVERIFY(!h.m_dlg.m_timeline->ToolTipText(h.m_dlg.m_timeline->BarPoint(2)).contains("Name"));
    }

    void NameColumn_AnotherRecordingLoaded_NamesItsOwnRows()
    {
        CNamesHarness h;
        QVERIFY(h.Start());
        // As many rows, in the other order: names of the first recording's rows must not stay behind.
        std::vector<FixtureTransmission> reversed = StandardTransmissions();
        std::reverse(reversed.begin(), reversed.end());
        QVERIFY(WriteFixture(h.PathOf("reversed.wav"), reversed));
        h.Open(h.PathOf("reversed.wav"));
        QCOMPARE(h.Rows(), kStandardRows);
        QCOMPARE(h.Names(), QStringList({"Fusion net", "", "", "Fire dispatch", "Club repeater"}));
        QTest::keyClicks(h.m_dlg.m_editName, "Fire");
        QCOMPARE(h.Names(), QStringList({"Fire dispatch"}));
    }

    void Filters_NameAndGroup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("shown");
        const QStringList all = {"Club repeater", "Fire dispatch", "", "", "Fusion net"};
        QTest::newRow("nothing") << ""
                                 << "All groups" << all;
        QTest::newRow("name part") << "net"
                                   << "All groups" << QStringList({"Fusion net"});
        QTest::newRow("case counts") << "club"
                                     << "All groups" << QStringList();
        QTest::newRow("group") << ""
                               << "Public" << QStringList({"Fire dispatch"});
        QTest::newRow("no group: named or not") << ""
                                                << "No group" << QStringList({"", "", "Fusion net"});
        QTest::newRow("both") << "Fire"
                              << "Club" << QStringList();
        QTest::newRow("both agree") << "Club"
                                    << "Club" << QStringList({"Club repeater"});
    }
    void Filters_NameAndGroup()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(QStringList, shown);
        CNamesHarness h;
        QVERIFY(h.Start());
        QCOMPARE(h.m_dlg.m_comboGroup->count(), 4); // All groups, Club, Public, No group
        QTest::keyClicks(h.m_dlg.m_editName, name);
        h.ChooseGroup(group);
        QCOMPARE(h.Names(), shown);
        QCOMPARE(h.Status(), QString("%1/5 log(s)").arg(shown.size()));
        // The reset of the filters (as at the end of every load) clears both.
        h.m_dlg.SetFilterDefault();
        QCOMPARE(h.m_dlg.m_editName->text(), QString());
        QCOMPARE(h.m_dlg.GroupChoice(), std::optional<std::string>());
        QCOMPARE(h.Rows(), kStandardRows);
    }

    void GroupChoice_KeptAcrossAListChangeWhileTheGroupIsThere()
    {
        CNamesHarness h;
        QVERIFY(h.Start());
        h.ChooseGroup("Public");
        QCOMPARE(h.Names(), QStringList({"Fire dispatch"}));
        // Another group added and the list read again: Public is still chosen, the rows follow the new list.
        QVERIFY(WriteFile(h.m_listPath, kList + "438.5,DMR,CC:01,Ambulance,Public\n145.3,,,Packet,Data\n"));
        h.m_dlg.ReloadChannelList();
        QCOMPARE(h.m_dlg.GroupChoice(), std::optional<std::string>("Public"));
        QCOMPARE(h.m_dlg.m_comboGroup->count(), 5);
        QCOMPARE(h.Names(), QStringList({"Fire dispatch", "Ambulance"}));
        // The group gone, every group is shown again.
        QVERIFY(WriteFile(h.m_listPath, "Frequency,Name,Group\n145.3,Packet,Data\n"));
        h.m_dlg.ReloadChannelList();
        QCOMPARE(h.m_dlg.GroupChoice(), std::optional<std::string>());
        QCOMPARE(h.Rows(), kStandardRows);
        QCOMPARE(h.Names(), QStringList({"", "", "Packet", "", ""}));
        QVERIFY(h.m_box.m_shown.empty());
    }

    void NameThisChannel_NamesRenamesAndRemoves_TheListAndTheViewsFollow()
    {
        CNamesHarness h;
        QVERIFY(h.Start());
        const auto rules = h.RulesOnDisk().size();
        // A row without a name: the dialog opens on its frequency, mode and code.
        h.m_namer.m_answer = SetAnswer(438500000, "DMR", "CC:01", "Harbour pilots", "Port");
        h.m_dlg.NameChannel(h.m_dlg.RowItem(3));
        QCOMPARE(h.m_namer.m_asked.size(), std::size_t{1});
        const ChannelNaming& fresh = h.m_namer.m_asked.back();
        QVERIFY(!fresh.m_existing);
        QCOMPARE(fresh.m_key, (ChannelKey{438500000, "DMR", "CC:01"}));
        QCOMPARE(fresh.m_groups, (std::vector<std::string>{"Club", "Public"}));
        QCOMPARE(h.Cell(3, kNameColumn), QString("Harbour pilots"));
        QCOMPARE(h.RulesOnDisk().size(), rules + 1);
        QVERIFY(ReadFile(h.m_listPath).contains("# the Fusion net has no group"));
        QCOMPARE(h.m_dlg.m_comboGroup->findText("Port") > 0, true);

        // A named row: the dialog opens on the rule that names it; OK renames in place, the other lines untouched.
        h.m_namer.m_answer = SetAnswer(145000000, "ANALOG", "CTCSS:88.5", "Club repeater (new)", "Club");
        h.m_dlg.NameChannel(h.m_dlg.RowItem(0));
        const ChannelNaming& named = h.m_namer.m_asked.back();
        QVERIFY(named.m_existing);
        QCOMPARE(named.m_name, std::string("Club repeater"));
        QCOMPARE(named.m_key, (ChannelKey{145000000, "ANALOG", "CTCSS:88.5"}));
        QCOMPARE(h.Cell(0, kNameColumn), QString("Club repeater (new)"));
        QCOMPARE(h.RulesOnDisk().size(), rules + 1);
        QVERIFY(!ReadFile(h.m_listPath).contains("Club repeater,"));

        // Remove: the rule goes, the frequency's own rule names the row again.
        ChannelNamingAnswer remove;
        remove.m_action = ChannelNamingAnswer::Action::Remove;
        h.m_namer.m_answer = remove;
        h.m_dlg.NameChannel(h.m_dlg.RowItem(0));
        QCOMPARE(h.Cell(0, kNameColumn), QString("Calling"));
        QCOMPARE(h.RulesOnDisk().size(), rules);

        // Cancel changes nothing.
        const QByteArray before = ReadFile(h.m_listPath);
        h.m_namer.m_answer.reset();
        h.m_dlg.NameChannel(h.m_dlg.RowItem(2));
        QCOMPARE(ReadFile(h.m_listPath), before);
        QVERIFY(h.m_box.m_shown.empty());
    }

    void NameThisChannel_FromTheListsAndTheTimelinesMenus()
    {
        CNamesHarness h;
        h.m_dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.m_dlg));
        QVERIFY(h.Start());
        // The list's menu: the channel of the row clicked on.
        h.Select({3});
        QVERIFY(
            ChooseFromMenu([&] { h.m_dlg.ShowListMenu(h.m_dlg.m_listLog->viewport()->mapToGlobal(QPoint(10, 10))); },
                           "Name this channel..."));
        QCOMPARE(h.m_namer.m_asked.size(), std::size_t{1});
        QCOMPARE(h.m_namer.m_asked.back().m_key, (ChannelKey{438500000, "DMR", "CC:01"}));
        // The timeline's menu over a bar: that bar's channel, here one with a rule.
        CTimelineWidget* strip = h.m_dlg.m_timeline;
        const QPoint bar = strip->BarPoint(h.m_dlg.RowItem(1));
        QVERIFY(ChooseFromMenu(
            [&] {
                QContextMenuEvent event(QContextMenuEvent::Mouse, bar, strip->mapToGlobal(bar));
                QApplication::sendEvent(strip, &event);
            },
            "Name this channel..."));
        QCOMPARE(h.m_namer.m_asked.size(), std::size_t{2});
        QVERIFY(h.m_namer.m_asked.back().m_existing);
        QCOMPARE(h.m_namer.m_asked.back().m_name, std::string("Fire dispatch"));
    }

    void NameThisChannel_ListCannotBeWritten_SaysSoAndLosesNothing()
    {
        CNamesHarness h;
        // The list's folder is a file: nothing can be written there.
        QVERIFY(WriteFile(h.PathOf("notafolder"), "keep me"));
        h.m_chooser.m_channelListPath = h.PathOf("notafolder") + "/channels.csv";
        h.m_dlg.SetChannelNamer(&h.m_namer);
        h.m_dlg.ChooseChannelList();
        QVERIFY(h.LoadStandard());
        // Whether the missing list's read already said something depends on the system; the naming says why once.
        h.m_box.m_shown.clear();
        h.m_namer.m_answer = SetAnswer(145300000, "", "", "Packet", "");
        h.m_dlg.NameChannel(h.m_dlg.RowItem(2));
        QCOMPARE(h.m_box.m_shown.size(), std::size_t{1});
        QCOMPARE(ReadFile(h.PathOf("notafolder")), QByteArray("keep me"));
        QCOMPARE(h.Cell(2, kNameColumn), QString());
    }

    void DamagedList_OneMessageWithThePathAndTheLine_TheWindowWorksOn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("quote never closed") << QByteArray("Frequency,Name\n145.0,\"Calling\n440.125,Fire dispatch\n")
                                            << QStringList({"", "", "", "", ""});
        QTest::newRow("one bad line") << QByteArray("Frequency,Name\nabc,Nothing\n440.125,Fire dispatch\n")
                                      << QStringList({"", "Fire dispatch", "", "", ""});
    }
    void DamagedList_OneMessageWithThePathAndTheLine_TheWindowWorksOn()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        CNamesHarness h;
        QVERIFY(h.Start(bytes));
        QCOMPARE(h.m_box.m_shown.size(), std::size_t{1});
        const QString message = QString::fromStdString(h.m_box.m_shown[0]);
        QVERIFY2(message.contains(QString::fromStdString(h.m_listPath)) && message.contains("line 2"),
                 qPrintable(message));
        QCOMPARE(h.Names(), names);
        QCOMPARE(h.Rows(), kStandardRows);
        // The file is never written by reading it.
        QCOMPARE(ReadFile(h.m_listPath), bytes);
    }

    void ChannelList_ChoiceKeptForTheNextRun_ProblemsSaidAtStart()
    {
        const QByteArray damaged = "Frequency,Name\n145.0,\"Calling\n";
        std::string kept;
        {
            CNamesHarness h;
            QVERIFY(h.Start());
            kept = h.m_listPath;
            QCOMPARE(h.m_dlg.ChannelBook().Path(), kept);
            QVERIFY(h.m_chooser.m_channelListAsked.size() == 1);
            // The chooser starts at the list in use the next time.
            h.m_chooser.m_channelListPath.reset();
            h.m_dlg.ChooseChannelList();
            QCOMPARE(QString::fromStdString(h.m_chooser.m_channelListAsked.back()),
                     QString::fromStdString(h.Dir() + "|channels.csv"));
            h.m_dlg.done(QDialog::Accepted);
            // Damaged for the next run.
            QVERIFY(WriteFile(kept, damaged));
            CFakeMessageBox box;
            CFakeFileChooser chooser;
            CFakeSoundPlayer player;
            CKolvaneDlg next(player, &box, &chooser);
            next.LoadStartChannelList(h.PathOf("default.csv"));
            QCOMPARE(next.ChannelBook().Path(), kept);
            QTRY_COMPARE(box.m_shown.size(), std::size_t{1});
            QVERIFY(QString::fromStdString(box.m_shown[0]).contains(QString::fromStdString(kept)));
        }
    }

    void Dialog_PrefilledFromTheRule_EmptyNameRefused_RemoveOnlyForARule()
    {
        CFakeMessageBox box;
        ChannelNaming naming;
        naming.m_key = {438500000, "DMR", "CC:01"};
        naming.m_groups = {"Club", "Public"};
        {
            CChannelDlg dlg(naming, box);
            QCOMPARE(dlg.m_editFrequency->text(), QString("438.500000"));
            QVERIFY(dlg.m_editFrequency->isReadOnly());
            QCOMPARE(dlg.m_comboMode->currentText(), QString("DMR"));
            QCOMPARE(dlg.m_editMatch->text(), QString("CC:01"));
            QVERIFY(dlg.m_btnRemove == nullptr);
            QCOMPARE(dlg.m_comboGroup->count(), 3);
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
            QCOMPARE(box.m_shown.size(), std::size_t{1});
            QVERIFY(!dlg.Answer().has_value());
            // Any mode, a colour code as a list writes it, a name with blanks around it.
            dlg.m_comboMode->setCurrentIndex(0);
            dlg.m_editMatch->setText("CC2");
            QTest::keyClicks(dlg.m_editName, "  Harbour pilots ");
            dlg.m_comboGroup->setCurrentText("Port");
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
            QVERIFY(dlg.Answer().has_value());
            QCOMPARE(dlg.Answer()->m_action, ChannelNamingAnswer::Action::Set);
            QCOMPARE(dlg.Answer()->m_key, (ChannelKey{438500000, "", "CC:02"}));
            QCOMPARE(dlg.Answer()->m_name, std::string("Harbour pilots"));
            QCOMPARE(dlg.Answer()->m_group, std::string("Port"));
        }
        naming.m_existing = true;
        naming.m_name = "Harbour pilots";
        naming.m_group = "Port";
        CChannelDlg dlg(naming, box);
        QCOMPARE(dlg.m_editName->text(), QString("Harbour pilots"));
        QCOMPARE(dlg.m_comboGroup->currentText(), QString("Port"));
        QCOMPARE(dlg.m_btnOk->text(), QString("Rename"));
        QVERIFY(dlg.m_btnRemove != nullptr);
        QTest::mouseClick(dlg.m_btnRemove, Qt::LeftButton);
        QCOMPARE(dlg.Answer()->m_action, ChannelNamingAnswer::Action::Remove);
        QCOMPARE(dlg.Answer()->m_key, naming.m_key);
    }
};

QTEST_MAIN(ChannelNamesTest)
#include "ChannelNamesTest.moc"
