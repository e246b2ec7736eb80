#pragma once

#include <QString>

// A sound player that can say why it refused a clip. The window asks it after a refused Play, to say what happened
// rather than only that playback failed.
class ISoundFailure {
public:
    virtual ~ISoundFailure() = default;
    // Why the last Play refused its clip, in the window's language: "no sound output device" when the system has
    // none, else what the sound output reported. Empty when the last Play did not refuse (or none was made).
    virtual QString PlayFailure() const = 0;
};
