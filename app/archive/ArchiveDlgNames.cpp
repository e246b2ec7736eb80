// The archive window and the program's channel list: the list its rows, filters and Summary are named by, the Group
// choice filled from it, and a change of it naming the rows and searching again.
#include "app/archive/ArchiveDlg.h"

#include <QComboBox>
#include <QVariant>

#include <algorithm>
#include <QSignalBlocker>

#include "app/archive/ArchiveModel.h"
#include "app/common/ChannelBook.h"
#include "app/common/QtText.h"
#include "app/summary/SummaryDlg.h"
#include "loglist/ChannelList.h"

namespace {

// The Group choice's entries other than the list's groups, told apart by their data.
constexpr int kAllGroups = -1;
constexpr int kNoGroup = -2;

} // namespace

void CArchiveDlg::SetChannelBook(CChannelBook* book)
{
    if (m_book != nullptr)
        m_book->disconnect(this);
    m_book = book;
    if (m_book != nullptr)
        connect(m_book, &CChannelBook::Changed, this, &CArchiveDlg::OnChannelsChanged);
    if (m_summaryDlg != nullptr)
        m_summaryDlg->SetChannelBook(m_book);
    OnChannelsChanged();
}

void CArchiveDlg::OnChannelsChanged()
{
    m_channels = m_book != nullptr ? std::make_shared<const CChannelList>(m_book->List()) : nullptr;
    m_model->SetChannels(m_channels);
    ShowGroups();
    if (!m_shownFilter)
        return;
    // The search shown, with the list's new names (and any group, when the group chosen is gone from it).
    m_shownFilter->SetChannels(m_channels);
    m_shownFilter->m_filter.m_group = ChosenGroup();
    if (m_archive)
        Search(*m_shownFilter, true);
}

void CArchiveDlg::ShowGroups()
{
    // As the main window's Group choice: every group, the list's groups, then the channels of none.
    const QVariant before = m_comboGroup->currentData();
    const QSignalBlocker quiet(m_comboGroup);
    m_comboGroup->clear();
    m_comboGroup->addItem(tr("All groups"), kAllGroups);
    if (m_channels) {
        for (const std::string& group : m_channels->Groups()) {
            if (!group.empty())
                m_comboGroup->addItem(FromBytes(group), FromBytes(group));
        }
    }
    m_comboGroup->addItem(tr("No group"), kNoGroup);
    // The choice stays while its group is still in the list; a group gone shows every group again.
    const int kept = before.isValid() ? m_comboGroup->findData(before) : 0;
    m_comboGroup->setCurrentIndex(std::max(0, kept));
}

std::optional<std::string> CArchiveDlg::ChosenGroup() const
{
    const QVariant data = m_comboGroup->currentData();
    if (data.typeId() == QMetaType::Int)
        return data.toInt() == kNoGroup ? std::optional<std::string>(std::string()) : std::nullopt;
    return ToBytes(data.toString());
}
