#pragma once

#include <string>

#include "decode/LogItem.h"

// A log item with the fields a test cares about; the others hold plausible texts of the decoder's forms.
inline LogItem MakeItem(const std::string& mode, const std::string& level = "-056",
                        const std::string& freq = " 145.000000", const std::string& info = "",
                        const std::string& length = "  5.250")
{
    LogItem item;
    item[LogStart] = "2024/05/01 12:34:56";
    item[LogEnd] = "2024/05/01 12:35:01";
    item[LogFrequency] = freq;
    item[LogLevel] = level;
    item[LogMode] = mode;
    item[LogInformation] = info;
    item[LogAudioStart] = "00:00:04:87";
    item[LogAudioLength] = length;
    return item;
}
