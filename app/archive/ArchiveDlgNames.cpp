// The archive window and the program's channel list: the list its rows, filters and Summary are named by, the Group
// choice filled from it, and a change of it naming the rows and searching again.
#include "app/archive/ArchiveDlg.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "app/archive/ArchiveModel.h"
#include "app/common/ChannelBook.h"
#include "app/common/QtText.h"
#include "loglist/ChannelList.h"

void CArchiveDlg::SetChannelBook(CChannelBook* book)
{
    if (m_book != nullptr)
        m_book->disconnect(this);
    m_book = book;
    if (m_book != nullptr)
        connect(m_book, &CChannelBook::Changed, this, &CArchiveDlg::OnChannelsChanged);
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
    const std::optional<std::string> chosen = m_comboGroup->count() > 0 ? ChosenGroup() : std::nullopt;
    const QSignalBlocker quiet(m_comboGroup);
    m_comboGroup->clear();
    m_comboGroup->addItem(tr("(any group)"));
    m_comboGroup->addItem(tr("(no group)"));
    int index = chosen && chosen->empty() ? 1 : 0;
    if (m_channels) {
        for (const std::string& group : m_channels->Groups()) {
            if (group.empty())
                continue;
            if (chosen && *chosen == group)
                index = m_comboGroup->count();
            m_comboGroup->addItem(FromBytes(group), FromBytes(group));
        }
    }
    m_comboGroup->setCurrentIndex(index);
}

std::optional<std::string> CArchiveDlg::ChosenGroup() const
{
    const int index = m_comboGroup->currentIndex();
    if (index <= 0)
        return std::nullopt;
    if (index == 1)
        return std::string();
    return ToBytes(m_comboGroup->itemData(index).toString());
}
