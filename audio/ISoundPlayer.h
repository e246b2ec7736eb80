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
    // the first Play, after Stop, after a refused Play and once a clip has finished). With a queued clip sounding,
    // seconds of that clip.
    virtual double Position() const = 0;
    // Hands over the file at path, read at once, to sound right after the last sample of the clip that plays now,
    // in the same output stream. Returns false, with nothing queued, when nothing plays, a clip is queued already,
    // the file cannot be read, its format (rate) differs from the playing clip's, or the output has already taken
    // the whole playing clip; the caller then plays it with Play once the playing clip has finished.
    virtual bool Queue(const std::string& path) = 0;
    // Forgets the queued clip, if any: the playing clip then ends the run of the player's sound. Nothing otherwise.
    virtual void DropQueued() = 0;

    // Runs handler, on the thread that plays, each time a clip that Play started has played to its end by itself,
    // an empty clip included; never for a clip that Stop or a later Play cut short. The handler may start the next
    // clip. One handler at a time; an empty one removes it.
    // With a clip queued, the notice comes once, when the queued clip has played to its end.
    void SetFinishedHandler(std::function<void()> handler) { m_finished = std::move(handler); }
    // Runs handler, on the thread that plays, when the output has played the last sample of a clip and the clip
    // that Queue handed over begins to sound; Position() then counts within the new clip. The handler may Queue the
    // clip after it. One handler at a time; an empty one removes it.
    void SetNextStartedHandler(std::function<void()> handler) { m_nextStarted = std::move(handler); }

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

    // For implementations: the queued clip has begun to sound. The same rule as for NotifyFinished.
    void NotifyNextStarted()
    {
        if (m_nextStarted) {
            const std::function<void()> handler = m_nextStarted;
            handler();
        }
    }

private:
    std::function<void()> m_finished;
    std::function<void()> m_nextStarted;
};
