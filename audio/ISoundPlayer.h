#pragma once

#include <functional>
#include <string>
#include <utility>

// Plays a WAV file by name in the background. The window program uses a Qt Multimedia player; tests replace it.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts playing the file as it is on disk now, stopping whatever played before. Returns at once; false when
    // the file could not be read (a sound system that refuses is not detected).
    virtual bool Play(const std::string& path) = 0;
    // Stops whatever plays; nothing when idle.
    virtual void Stop() = 0;
    // Seconds of the playing clip heard so far, from 0 to the clip's length; negative when no clip plays (before
    // the first Play, after Stop, after a refused Play and once a clip has finished).
    virtual double Position() const = 0;

    // Runs handler, on the thread that plays, each time a clip that Play started has played to its end by itself,
    // an empty clip included; never for a clip that Stop or a later Play cut short. The handler may start the next
    // clip. One handler at a time; an empty one removes it.
    void SetFinishedHandler(std::function<void()> handler) { m_finished = std::move(handler); }

protected:
    // For implementations: the clip started last has finished by itself. Call it outside any callback of the
    // sound system, since the handler may Play again and so tear down whatever sounded.
    void NotifyFinished()
    {
        if (m_finished) {
            // A copy: the handler may replace itself.
            const std::function<void()> handler = m_finished;
            handler();
        }
    }

private:
    std::function<void()> m_finished;
};
