// The archive window and the program's channel list: the list its rows, filters and Summary are named by, the Group
// choice filled from it, and a change of it naming the rows and searching again.
#include "app/archive/ArchiveDlg.h"

#include "app/archive/ArchiveModel.h"
#include "app/common/ChannelBook.h"
#include "app/common/GroupChoice.h"
#include "app/summary/SummaryDlg.h"
#include "loglist/ChannelList.h"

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
    // As the main window's Group choice.
    FillGroupChoice(*m_comboGroup, m_channels.get());
}

std::optional<std::string> CArchiveDlg::ChosenGroup() const
{
    return ::ChosenGroup(*m_comboGroup);
}
