#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

#include "decode/LogItem.h"
#include "loglist/ShownLogs.h"

class CListPlayer;
class CTimelineWidget;
class QAbstractItemView;

// Ties the timeline strip to a list window: the strip shows the window's items as each filter pass leaves them,
// outlines the items of the rows selected in the list view, and follows the list player's clip with its playhead.
// A click on a bar asks for its row to be selected, a double-click for it to be played.
class CTimelineBinding : public QObject {
    Q_OBJECT
public:
    // What the strip shows, all of it the window's: its lists, the recording's length, and its mapping of rows to
    // items and back (-1 for no item, and for an item the filters hide).
    struct Source {
        const LogList& m_all;
        const LogIndexList& m_shown;
        const double& m_recordingSeconds;
        std::function<int(int row)> m_rowItem;
        std::function<int(int item)> m_itemRow;
    };

    // timeline, list (with its model set) and player are the window's and outlive the binding, as do the source's
    // lists. The strip shows the lists as they are at once, as after a filter pass.
    CTimelineBinding(CTimelineWidget& timeline, QAbstractItemView& list, CListPlayer& player, Source source,
                     QObject* parent = nullptr);

    // The lists were emptied (a load has begun): the strip shows nothing; the next pass gives it the items anew.
    void Clear();
    // The lists may hold other items than the strip (a load has ended): the next pass gives it the items anew.
    void MarkStale() { m_stale = true; }
    // After each filter pass: the items (anew when stale or when their number changed), which of them pass, and no
    // selection, since the rows were rebuilt without one.
    void ShowPass();
    // The list player's item has changed: the playhead goes to it, and moves with the sound while it plays.
    void FollowPlayer();
    // The playhead where the list player's sound is now. When the player has let the clip go without a word,
    // PlayingLost follows instead.
    void MovePlayhead();

signals:
    // A bar of a shown item was clicked: its row, to be selected.
    void RowClicked(int row);
    // A bar of a shown item was double-clicked: its row, to be selected and played.
    void RowActivated(int row);
    // The list player's item is gone because the player let its clip go (the sound output failed).
    void PlayingLost();

private:
    void ShowSelection();

    CTimelineWidget& m_timeline;
    QAbstractItemView& m_list;
    CListPlayer& m_player;
    Source m_source;
    // Moves the playhead while a clip plays.
    QTimer m_playheadTimer;
    // The lists may hold other items than the strip shows (a load has emptied or changed them).
    bool m_stale = true;
};
