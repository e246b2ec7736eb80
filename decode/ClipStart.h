#pragma once

#include <string>

#include "decode/LogItem.h"

// The Audio Start text (hh:mm:ss:cc) of a log item in seconds, read as the list's playback reads it: the last two
// characters of each colon-separated part, from the right. Never fails; parts that are no numbers count as 0.
double AudioStartSeconds(const std::string& text);
// Where the audio of item starts, in seconds from the start of its recording: its Audio Start text read as above,
// plus the whole days that text leaves out (86,400 s each), so a transmission past 24 hours is found in its own day.
// Never fails.
double ClipStartSeconds(const LogItem& item);
