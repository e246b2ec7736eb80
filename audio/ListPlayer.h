#pragma once

#include <string>

#include "audio/ISoundPlayer.h"

// What a list window keeps while it plays its rows, without the window: whether its Play button reads "Stop" (and
// its timer runs), the item whose clip plays (the list's mark and the timeline's playhead), and the continuous run
// in which the next row's clip is queued on the player as soon as a clip starts, so that it sounds right after the
// last sample of the one before. The window keeps its timer and its button and calls in here on each event; it cuts
// the clips itself, since each window reads its rows from elsewhere.
class CListPlayer {
public:
    // player plays the clips (a window's channel on the program's player); it must outlive this list player.
    explicit CListPlayer(ISoundPlayer& player) : m_player(player) {}
    CListPlayer(const CListPlayer&) = delete;
    CListPlayer& operator=(const CListPlayer&) = delete;

    // From a Play until Stop, the timer's end, another window taking the player, or the next clip of a run: the
    // button reads "Stop". References, so that a window can show them under names of its own.
    const bool& Playing() const { return m_playing; }
    // The item whose clip plays, -1 when none (no item given, the player refused the clip, or it has ended).
    const int& PlayingItem() const { return m_playingItem; }
    // Where the playing item's clip starts, in seconds into its recording.
    double PlayingStart() const { return m_playingStart; }
    // A clip started with Continuous ticked, whose end by itself plays the next row.
    bool InRun() const { return m_run; }
    // The item whose clip the player holds to follow the playing one, -1 when none.
    int QueuedItem() const { return m_queuedItem; }

    // Stops this list's clip when Playing() and ends a run. Returns true when it was playing (the window then puts
    // its button and timer back); false, with nothing stopped, when it was not.
    bool Stop();
    // Plays the cut clip at path for item (-1 for a list without items) whose clip starts at start seconds into its
    // recording and lasts length seconds; continuous: Continuous is ticked. Playing() becomes true even when the
    // player refuses the clip; a refused clip never ends by itself, so then no item plays and no run begins.
    // Returns the timer's interval for the clip, PlayInterval(length).
    int Play(const std::string& path, int item, double start, double length, bool continuous);
    // The timer has run out: the button reads "Play" again. The player stops by itself at the clip's end, so the
    // item plays on until then.
    void TimerEnded() { m_playing = false; }
    // Another window's clip has stopped this list's. A run ends. Returns true when Playing() was, and then the item
    // is gone too; false, leaving the item to the playhead's next look, when the timer had already run out.
    bool Taken();
    // The rows were rebuilt (a filter pass): what plays next is the user's to say, so a run ends and a queued clip
    // is dropped; the clip plays on.
    void EndRun();
    // The lists were emptied (a load): the item, a run and a queued clip are forgotten; a clip that plays goes on to
    // its end.
    void ForgetItem();
    // The row whose clip is to be queued now, called when a clip of a run starts. playedRow: the row that shows
    // PlayingItem(), -1 when none; rows: the rows shown; goOn: Continuous is still ticked and nothing else holds the
    // window. Returns playedRow + 1 in a run that has a row after playedRow and nothing queued yet; -1 otherwise.
    int Upcoming(int playedRow, int rows, bool goOn) const;
    // Queues the cut clip at path for item, which starts at start seconds into its recording and lasts length
    // seconds, to sound right after the playing clip. Returns false, with nothing queued, when no run plays or the
    // player refuses the clip (another rate, or too late); the run then plays that row at Finished as before.
    bool Queue(const std::string& path, int item, double start, double length);
    // The player says the queued clip sounds now: it becomes the playing item, the run goes on and Playing() is
    // true. Returns the timer's interval for the new clip; -1, with nothing changed, when no clip was queued.
    int NextStarted();
    // The player's clip has played to its end. playedRow: the row that shows PlayingItem() now, -1 when none; rows:
    // the rows shown; goOn: Continuous is still ticked and nothing else holds the window. The item is gone, a run
    // ends and Playing() is false: the button reads "Play" at once. Returns the row to play next, whose clip the
    // window then cuts and plays: playedRow + 1 in a run that has a row after playedRow (a row the player could not
    // take queued). Returns -1 otherwise.
    int Finished(int playedRow, int rows, bool goOn);
    // Where the sound of the playing item is, in seconds into its recording; -1 when no item plays. When the player
    // has let the clip go without a word (its sound output failed), the item is gone and -1 is returned.
    double TrackPlayhead();

    // The row Enter selects after playing row of rows: the next one; -1 at the last row or for no row.
    static int RowAfterEnter(int row, int rows);
    // The timer's interval for a clip of seconds: truncated milliseconds, 0 for no positive length (NaN included),
    // at most INT_MAX.
    static int PlayInterval(double seconds);

    // Forgets the queued clip, on the player too (Continuous unticked during a run): the playing clip is the last
    // unless a clip is queued again. Nothing when no clip is queued.
    void DropQueued();

private:
    ISoundPlayer& m_player;
    bool m_playing = false;
    int m_playingItem = -1;
    double m_playingStart = 0.0;
    bool m_run = false;
    int m_queuedItem = -1;
    double m_queuedStart = 0.0;
    double m_queuedLength = 0.0;
    bool m_queued = false;
};
