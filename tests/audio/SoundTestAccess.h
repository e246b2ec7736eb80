#pragma once

#include "audio/Sound.h"

// The tests' view of CSound's insides: the fields the device engine shares with its callbacks, and the header
// fields whose extremes cannot be reached by writing gigabytes.
class SoundTestAccess {
public:
    static WavHeader& Header(CSound& s) { return s.m_wavh; }
};
