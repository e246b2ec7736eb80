#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "decode/LogItem.h"
#include "loglist/TimelineScale.h"

// An item of a recording as the timeline reads it: its audio at start seconds (whole days included), length seconds
// long, at a level and in a mode; the other texts are the decoder's forms.
inline LogItem TimelineLogItem(double start, double length, int level, const char* mode = "DMR")
{
    LogItem item;
    const auto days = static_cast<int64_t>(start / 86400.0);
    const double inDay = start - static_cast<double>(days) * 86400.0;
    const auto hundredths = static_cast<long long>(std::llround(inDay * 100.0));
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", hundredths / 360000, hundredths / 6000 % 60,
                  hundredths / 100 % 60, hundredths % 100);
    item[LogAudioStart] = text;
    item.SetAudioDays(days);
    std::snprintf(text, sizeof text, "%7.3f", length);
    item[LogAudioLength] = text;
    std::snprintf(text, sizeof text, "%04d", level);
    item[LogLevel] = text;
    item[LogMode] = mode;
    item[LogStart] = "2024/05/01 12:00:00";
    item[LogFrequency] = " 145.000000";
    item[LogInformation] = "CC:01 <b>";
    return item;
}

// An axis over total seconds, width pixels wide, showing span seconds from start.
inline CTimelineScale TimelineTestScale(double total, int width, double start, double span)
{
    CTimelineScale scale;
    scale.SetTotal(total);
    scale.SetWidth(width);
    scale.SetView(start, span);
    return scale;
}
