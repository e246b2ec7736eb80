/*
 * Keeps a timeline strip in step with a list view and a list player. The constructor turns the
 * strip's clicks into row signals through the source's item-to-row mapping, turns the list's
 * selection into outlined items through the row-to-item mapping, and ties a timer to the playhead,
 * then shows the current pass and playhead at once. The owner calls Clear or MarkStale when a load
 * empties or changes the lists, ShowPass after each filter pass, and FollowPlayer when the
 * player's item changes; m_stale makes the next ShowPass send the items anew.
 */
#include "app/timeline/TimelineBinding.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include "app/timeline/TimelineWidget.h"
#include "audio/ListPlayer.h"

namespace {

// How often the playhead moves while a clip plays.
constexpr int kPlayheadMs = 40;

} // namespace

CTimelineBinding::CTimelineBinding(CTimelineWidget& timeline, QAbstractItemView& list, CListPlayer& player,
                                   Source source, QObject* parent)
    : QObject(parent), m_timeline(timeline), m_list(list), m_player(player), m_source(std::move(source))
{
    // Bars whose items map to row -1 raise no signal.
    connect(&m_timeline, &CTimelineWidget::ItemClicked, this, [this](int item) {
        const int row = m_source.m_itemRow(item);
        if (row >= 0)
            emit RowClicked(row);
    });
    connect(&m_timeline, &CTimelineWidget::ItemActivated, this, [this](int item) {
        const int row = m_source.m_itemRow(item);
        if (row >= 0)
            emit RowActivated(row);
    });
    connect(m_list.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ShowSelection(); });
    connect(&m_playheadTimer, &QTimer::timeout, this, [this] { MovePlayhead(); });
    m_playheadTimer.setInterval(kPlayheadMs);
    ShowPass();
    MovePlayhead();
}

void CTimelineBinding::Clear()
{
    m_timeline.Clear();
    m_stale = true;
}

void CTimelineBinding::ShowPass()
{
    // The size test also catches lists that grew or shrank without a MarkStale; SetItems takes the
    // strip's playhead away as well.
    if (m_stale || m_timeline.Items().Size() != m_source.m_all.size()) {
        m_timeline.SetItems(m_source.m_all, m_source.m_recordingSeconds);
        m_stale = false;
    }
    m_timeline.SetShown(std::vector<int>(m_source.m_shown.begin(), m_source.m_shown.end()));
    // The rows were rebuilt without a selection.
    m_timeline.SetSelected({});
}

void CTimelineBinding::ShowSelection()
{
    std::vector<int> items;
    // Rows that map to no item are left out of the outline.
    for (const QItemSelectionRange& range : m_list.selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const int item = m_source.m_rowItem(row);
            if (item >= 0)
                items.push_back(item);
        }
    }
    m_timeline.SetSelected(items);
}

void CTimelineBinding::FollowPlayer()
{
    // The timer runs only while an item plays; the call below moves the playhead at once rather
    // than a tick later, or takes it away.
    if (m_player.PlayingItem() >= 0)
        m_playheadTimer.start();
    else
        m_playheadTimer.stop();
    MovePlayhead();
}

void CTimelineBinding::MovePlayhead()
{
    const int item = m_player.PlayingItem();
    const double seconds = m_player.TrackPlayhead();
    // item is read before TrackPlayhead, so a clip given up during that call shows as an item
    // followed by none; the strip is then left as it was.
    if (item >= 0 && m_player.PlayingItem() < 0) {
        // The player has let the clip go without a word (the sound output failed): nothing plays any more.
        emit PlayingLost();
        return;
    }
    m_timeline.SetPlayhead(item, seconds);
}
