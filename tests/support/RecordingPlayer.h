#pragma once

#include <string>
#include <vector>

#include "audio/ISoundPlayer.h"

// A sound player that only records: a clip plays from Play until Stop, the next Play or Finish, at whatever position
// the test sets; m_refuse makes Play refuse the clip, as for a file it cannot read.
class CRecordingPlayer : public ISoundPlayer {
public:
    bool Play(const std::string& path) override
    {
        m_played.push_back(path);
        m_clipPlaying = !m_refuse;
        return !m_refuse;
    }
    void Stop() override
    {
        ++m_stops;
        m_clipPlaying = false;
    }
    double Position() const override { return m_clipPlaying ? m_position : -1.0; }

    // The clip reaches its end by itself, as the sound output reports it.
    void Finish()
    {
        m_clipPlaying = false;
        NotifyFinished();
    }
    // The sound output has let the clip go without a word.
    void Drop() { m_clipPlaying = false; }

    std::vector<std::string> m_played;
    int m_stops = 0;
    bool m_refuse = false;
    bool m_clipPlaying = false;
    double m_position = 0.25;
};
