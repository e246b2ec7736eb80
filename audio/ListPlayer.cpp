#include "audio/ListPlayer.h"

#include <climits>

bool CListPlayer::Stop()
{
    // Stop ends a run, and so does any other start: a clip started after it begins a run of its own.
    m_run = false;
    m_queued = false;
    m_queuedItem = -1;
    if (!m_playing)
        return false;
    // The player's Stop drops its queued clip with the playing one.
    m_player.Stop();
    m_playing = false;
    m_playingItem = -1;
    m_playingStart = 0.0;
    return true;
}

int CListPlayer::Play(const std::string& path, int item, double start, double length, bool continuous)
{
    // A new Play replaces whatever the player held, a queued clip included.
    m_queued = false;
    m_queuedItem = -1;
    const bool started = m_player.Play(path);
    m_playing = true;
    m_playingItem = started ? item : -1;
    m_playingStart = start;
    m_run = started && continuous;
    return PlayInterval(length);
}

bool CListPlayer::Taken()
{
    // Another channel's Play has stopped the player and its queue.
    m_run = false;
    m_queued = false;
    m_queuedItem = -1;
    if (!m_playing)
        return false;
    m_playing = false;
    m_playingItem = -1;
    m_playingStart = 0.0;
    return true;
}

void CListPlayer::EndRun()
{
    m_run = false;
    DropQueued();
}

void CListPlayer::ForgetItem()
{
    m_playingItem = -1;
    m_playingStart = 0.0;
    m_run = false;
    DropQueued();
}

void CListPlayer::DropQueued()
{
    if (m_queued)
        m_player.DropQueued();
    m_queued = false;
    m_queuedItem = -1;
}

int CListPlayer::Upcoming(int playedRow, int rows, bool goOn) const
{
    const int next = playedRow + 1;
    if (!m_run || !goOn || m_queued || playedRow < 0 || next >= rows)
        return -1;
    return next;
}

bool CListPlayer::Queue(const std::string& path, int item, double start, double length)
{
    if (!m_run || m_queued || !m_player.Queue(path))
        return false;
    m_queued = true;
    m_queuedItem = item;
    m_queuedStart = start;
    m_queuedLength = length;
    return true;
}

int CListPlayer::NextStarted()
{
    if (!m_queued)
        return -1;
    m_queued = false;
    m_playing = true;
    m_playingItem = m_queuedItem;
    m_playingStart = m_queuedStart;
    m_queuedItem = -1;
    return PlayInterval(m_queuedLength);
}

int CListPlayer::Finished(int playedRow, int rows, bool goOn)
{
    const bool inRun = m_run && goOn;
    // The clip is over: the button goes back with the mark. A queued clip the player never started is the row
    // that comes next, played anew below.
    m_playing = false;
    m_playingItem = -1;
    m_playingStart = 0.0;
    m_run = false;
    m_queued = false;
    m_queuedItem = -1;
    const int next = playedRow + 1;
    if (!inRun || playedRow < 0 || next >= rows)
        return -1;
    return next;
}

double CListPlayer::TrackPlayhead()
{
    if (m_playingItem < 0)
        return -1.0;
    const double position = m_player.Position();
    if (position < 0.0) {
        m_playingItem = -1;
        m_playingStart = 0.0;
        return -1.0;
    }
    return m_playingStart + position;
}

int CListPlayer::RowAfterEnter(int row, int rows)
{
    if (row < 0 || row >= rows - 1)
        return -1;
    return row + 1;
}

int CListPlayer::PlayInterval(double seconds)
{
    const double ms = seconds * 1000.0;
    if (!(ms > 0.0))
        return 0;
    if (ms >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(ms);
}
