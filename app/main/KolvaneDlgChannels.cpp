// The main window's channel names: the Name column's rule cache, the Name and Group filters, the choice of the
// channel list and its problems, and "Name this channel..." from the list and the timeline.
#include "app/main/KolvaneDlg.h"

#include <cstdlib>

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>

#include "app/common/ChannelBook.h"
#include "app/common/ClipExportJob.h"
#include "app/common/GroupChoice.h"
#include "app/common/IFileChooser.h"
#include "app/common/IMessageBox.h"
#include "app/common/ListMenu.h"
#include "app/common/QtChannelNamer.h"
#include "app/common/QtText.h"
#include "app/main/LogModel.h"
#include "app/timeline/TimelineBinding.h"
#include "app/timeline/TimelineWidget.h"
#include "loglist/ChannelFile.h"
#include "loglist/NamesList.h"

void CKolvaneDlg::LoadStartChannelList(const std::string& defaultPath)
{
    CChannelBook& book = ChannelBook();
    // A kept list is one the user named: gone or unreadable by now, that is worth a word.
    if (!m_keptChannelList.empty())
        book.Load(m_keptChannelList, true);
    else
        book.Load(defaultPath, false);
    if (book.Problems().isEmpty())
        return;
    // The problems are shown once the event loop runs rather than during start-up. The captured
    // generation cancels this report if another list has been loaded in the meantime.
    QTimer::singleShot(0, this, [this, generation = book.Generation()] {
        if (ChannelBook().Generation() == generation)
            ShowChannelProblems();
    });
}

void CKolvaneDlg::ConnectChannels()
{
    // Every change of the book goes through OnChannelsChanged, while the name edit and the group
    // combo rerun the whole filter pass.
    connect(&ChannelBook(), &CChannelBook::Changed, this, [this] { OnChannelsChanged(); });
    connect(m_editName, &QLineEdit::textChanged, this, [this] { RefreshLogList(); });
    connect(m_comboGroup, &QComboBox::currentIndexChanged, this, [this] { RefreshLogList(); });
    connect(m_btnChannels, &QPushButton::clicked, this, [this] { ChooseChannelList(); });
    connect(m_timeline, &CTimelineWidget::ItemMenuRequested, this,
            [this](int item, const QPoint& globalPos) { ShowTimelineMenu(item, globalPos); });
    FillGroupChoice();
    // The timeline asks by index into m_allLogs, and an index out of range gets two empty strings.
    m_timeline->SetNameLookup([this](int item) -> std::pair<std::string, std::string> {
        const CChannelList& list = ChannelBook().List();
        if (item < 0 || static_cast<std::size_t>(item) >= m_allLogs.size())
            return {};
        // The cache is used only where it covers the item; items a load added after the last
        // update are looked up directly. For example, with 100 cached rules, item 150 goes to
        // FindRule.
        const int rule = m_ruleCacheValid && static_cast<std::size_t>(item) < m_ruleCache.size()
                             ? m_ruleCache[static_cast<std::size_t>(item)]
                             : list.FindRule(m_allLogs[static_cast<std::size_t>(item)]);
        return {list.NameOf(rule), list.GroupOf(rule)};
    });
}

// Clearing the flag as well as the vector makes the next UpdateRuleCache rebuild and hand the
// model the cache again.
void CKolvaneDlg::InvalidateRuleCache()
{
    m_ruleCache.clear();
    m_ruleCacheValid = false;
}

void CKolvaneDlg::UpdateRuleCache()
{
    const CChannelBook& book = ChannelBook();
    // A rebuild happens when the cache was invalidated, when the book's generation differs from
    // the one it was built for, or when it holds more rules than there are items (500 cached rules
    // for 400 items, after pruning). Otherwise the cache is only extended.
    const bool rebuilt =
        !m_ruleCacheValid || m_ruleGeneration != book.Generation() || m_ruleCache.size() > m_allLogs.size();
    if (rebuilt) {
        m_ruleCache.clear();
        m_ruleGeneration = book.Generation();
        m_ruleCacheValid = true;
    }
    // A keystroke's pass looks only at items a load added since the last one.
    book.List().AppendRulesOf(m_allLogs, m_ruleCache);
    // The model is handed the list and the cache only on a rebuild; an append grows the same
    // vector object.
    if (rebuilt)
        m_logModel->SetNames(&book.List(), &m_ruleCache);
}

void CKolvaneDlg::OnChannelsChanged()
{
    // A filter by name or group may keep other rows now (a chosen group gone from the list shows every group
    // again); without one the rows stay, selection and all, and only the names change.
    const bool filtered = !m_nameFilter.empty() || m_group.has_value();
    FillGroupChoice();
    // m_group is the group of the last pass and GroupChoice the group after the refill. If either
    // is set, the rows may change and need a full pass.
    if (filtered || GroupChoice().has_value()) {
        RefreshLogList();
        return;
    }
    // Without a filter only the cached rules and the summary are brought up to date.
    UpdateRuleCache();
    RefreshSummary();
}

void CKolvaneDlg::FillGroupChoice()
{
    ::FillGroupChoice(*m_comboGroup, &ChannelBook().List());
}

std::optional<std::string> CKolvaneDlg::GroupChoice() const
{
    return ChosenGroup(*m_comboGroup);
}

void CKolvaneDlg::ChooseChannelList()
{
    CChannelBook& book = ChannelBook();
    std::string current = book.Path();
    // With no list loaded, the default path is built from environment variables, and an unset
    // variable reads as an empty string. If that path is empty too, "channels.csv" is offered in
    // the current folder.
    if (current.empty())
        current = DefaultChannelListPath([](const char* name) {
            const char* value = std::getenv(name);
            return std::string(value == nullptr ? "" : value);
        });
    const QFileInfo info(FromPath(current.empty() ? std::string("channels.csv") : current));
    const std::optional<std::string> path =
        m_fileChooser->GetChannelListPath(ToPath(info.absolutePath()), ToPath(info.fileName()));
    if (!path)
        return;
    // The path is kept even when the load reports problems.
    m_chosenChannelList = *path;
    // A new name is a list without channels until the first is named; an existing file is read as it is.
    book.Load(*path, false);
    ShowChannelProblems();
}

void CKolvaneDlg::ReloadChannelList()
{
    ChannelBook().Reload();
    ShowChannelProblems();
}

void CKolvaneDlg::ShowChannelProblems()
{
    const CChannelBook& book = ChannelBook();
    // Nothing is shown when the book has no problems.
    const QStringList problems = book.Problems();
    if (problems.isEmpty())
        return;
    std::vector<std::string> lines;
    for (const QString& problem : problems)
        lines.push_back(ToBytes(problem));
    // The heading tells a list that could not be read at all from one where only some lines were
    // left out.
    const QString head = book.List().Damaged()
                             ? tr("The channel list %1 could not be read; names are not shown:")
                             : tr("Some lines of the channel list %1 were not used; the others name channels:");
    ShowMessage(ToBytes(head.arg(FromPath(book.Path()))) + NamesList(lines, CClipExportJob::kNamesShown, "  "));
}

void CKolvaneDlg::NameChannel(int item)
{
    if (item < 0 || static_cast<std::size_t>(item) >= m_allLogs.size())
        return;
    CChannelBook& book = ChannelBook();
    const LogItem& log = m_allLogs[static_cast<std::size_t>(item)];
    const CChannelList& list = book.List();
    // Naming is refused on a damaged list, whatever the item.
    if (list.Damaged()) {
        ShowMessage(ToBytes(tr("The channel list %1 is damaged: mend it or choose another before naming channels.")
                                .arg(FromPath(book.Path()))));
        return;
    }
    ChannelNaming naming;
    const int rule = list.FindRule(log);
    // A channel with a rule opens with that rule's key, name and group. Otherwise the key is built
    // from the item's frequency, which must read as megahertz, and from its mode and information.
    if (rule >= 0) {
        const ChannelRule& found = list.Rules()[static_cast<std::size_t>(rule)];
        naming.m_key = found.m_key;
        naming.m_name = found.m_name;
        naming.m_group = found.m_group;
        naming.m_existing = true;
    } else if (!CChannelList::ReadMegahertz(log[LogFrequency], naming.m_key.m_hz)) {
        ShowMessage(ToBytes(tr("This transmission has no frequency to name.")));
        return;
    } else {
        naming.m_key.m_mode = CChannelList::ModeOf(log[LogMode]);
        naming.m_key.m_match = CChannelList::MatchOfInformation(log[LogInformation]);
    }
    naming.m_groups = list.Groups();
    // A namer set from outside is used as it is; otherwise one CQtChannelNamer is made on first
    // use, kept in m_ownNamer and reused.
    if (m_channelNamer == nullptr) {
        if (!m_ownNamer)
            m_ownNamer = std::make_unique<CQtChannelNamer>(this, *m_messageBox);
        m_channelNamer = m_ownNamer.get();
    }
    const std::optional<ChannelNamingAnswer> answer = m_channelNamer->Ask(naming);
    if (!answer)
        return;
    QString message;
    bool written = false;
    // Removing passes the old key and no rule. Saving replaces the found rule by its old key, or
    // adds a rule when none existed.
    if (answer->m_action == ChannelNamingAnswer::Action::Remove) {
        written = book.Edit(&naming.m_key, nullptr, message);
    } else {
        ChannelRule set;
        set.m_key = answer->m_key;
        set.m_name = answer->m_name;
        set.m_group = answer->m_group;
        written = book.Edit(naming.m_existing ? &naming.m_key : nullptr, &set, message);
    }
    // The book fills the message only when the edit fails, and only then is it shown.
    if (!written)
        ShowMessage(ToBytes(message));
}

void CKolvaneDlg::ShowTimelineMenu(int item, const QPoint& globalPos)
{
    // A negative item means the menu was asked for away from any item, so no menu is shown.
    if (item < 0)
        return;
    // The entry is disabled while a load runs, as in the list's own menu.
    RunListMenu(this, globalPos, {{tr("Name this channel..."), !m_loading, {}, [this, item] { NameChannel(item); }}});
}
