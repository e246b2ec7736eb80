#pragma once

#include <string>
#include <vector>

#include "audio/ISoundPlayer.h"

// A sound player that only records: a clip plays from Play until Stop, the next Play or Finish, at whatever position
// the test sets; m_refuse makes Play refuse the clip, as for a file it cannot read, m_refuseQueue makes Queue refuse
// (a clip of another rate). A queued clip waits in m_queued until StartNext, Stop, the next Play or DropQueued.
class CRecordingPlayer : public ISoundPlayer {
public:
    bool Play(const std::string& path) override
    {
        m_played.push_back(path);
        m_queued.clear();
        m_clipPlaying = !m_refuse;
        return !m_refuse;
    }
    void Stop() override
    {
        ++m_stops;
        m_queued.clear();
        m_clipPlaying = false;
    }
    bool Queue(const std::string& path) override
    {
        if (!m_clipPlaying || m_refuseQueue || !m_queued.empty())
            return false;
        m_queuedPaths.push_back(path);
        m_queued = path;
        return true;
    }
    void DropQueued() override
    {
        if (!m_queued.empty())
            ++m_drops;
        m_queued.clear();
    }
    double Position() const override { return m_clipPlaying ? m_position : -1.0; }

    // The clip reaches its end by itself, as the sound output reports it.
    void Finish()
    {
        m_clipPlaying = false;
        m_queued.clear();
        NotifyFinished();
    }
    // The playing clip's last sample has sounded and the queued one begins, as the sound output reports it; false,
    // with nothing told, when no clip is queued.
    virtual bool StartNext()
    {
        if (!m_clipPlaying || m_queued.empty())
            return false;
        m_queued.clear();
        NotifyNextStarted();
        return true;
    }
    // The sound output has let the clip go without a word.
    void Drop() { m_clipPlaying = false; }

    std::vector<std::string> m_played;
    int m_stops = 0;
    // Every path Queue took, and the one queued now ("" for none); the queued clips dropped.
    std::vector<std::string> m_queuedPaths;
    std::string m_queued;
    int m_drops = 0;
    bool m_refuse = false;
    bool m_refuseQueue = false;
    bool m_clipPlaying = false;
    double m_position = 0.25;
};
