#pragma once

#include <string>

// Plays a WAV file by name in the background. The window program uses a Qt Multimedia player; tests replace it.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts playing the file as it is on disk now, stopping whatever played before. Returns at once; false when
    // the file could not be read (a sound system that refuses is not detected).
    virtual bool Play(const std::string& path) = 0;
    // Stops whatever plays; nothing when idle.
    virtual void Stop() = 0;
};
