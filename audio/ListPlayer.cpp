#include "audio/ListPlayer.h"

#include <climits>

bool CListPlayer::Stop()
{
    // Stop ends a run, and so does any other start: a clip started after it begins a run of its own.
    m_run = false;
    if (!m_playing)
        return false;
    m_player.Stop();
    m_playing = false;
    m_playingItem = -1;
    m_playingStart = 0.0;
    return true;
}

int CListPlayer::Play(const std::string& path, int item, double start, double length, bool continuous)
{
    const bool started = m_player.Play(path);
    m_playing = true;
    m_playingItem = started ? item : -1;
    m_playingStart = start;
    m_run = started && continuous;
    return PlayInterval(length);
}

bool CListPlayer::Taken()
{
    m_run = false;
    if (!m_playing)
        return false;
    m_playing = false;
    m_playingItem = -1;
    m_playingStart = 0.0;
    return true;
}

void CListPlayer::ForgetItem()
{
    m_playingItem = -1;
    m_playingStart = 0.0;
    m_run = false;
}

int CListPlayer::Finished(int playedRow, int rows, bool goOn)
{
    const bool inRun = m_run && goOn;
    m_playingItem = -1;
    m_playingStart = 0.0;
    m_run = false;
    const int next = playedRow + 1;
    if (!inRun || playedRow < 0 || next >= rows)
        return -1;
    // The clip is over; the state is the idle one until the next clip starts, should it fail to.
    m_playing = false;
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
