#pragma once

// A channel list for the benchmarks, made from the items of a recording, as a listener's list would name them.
#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include "decode/LogItem.h"
#include "loglist/ChannelList.h"

// The text of a channel list of lines rules (a header above them) as a listener's would be for what items hold: for every channel heard (frequency, mode
// and information) a rule of its frequency, mode and code and one of its frequency alone, then rules of frequencies
// never heard, as a list exported from a frequency database has most of them.
inline std::string ChannelListFor(const LogList& items, int lines)
{
    std::set<std::tuple<std::string, std::string, std::string>> heard;
    for (const LogItem& item : items)
        heard.emplace(item[LogFrequency], item[LogMode], CChannelList::MatchOfInformation(item[LogInformation]));
    std::string text = "Frequency,Mode,Match,Name,Group\n";
    int written = 0;
    char line[256];
    for (const auto& [frequency, mode, match] : heard) {
        if (written + 2 > lines)
            break;
        std::snprintf(line, sizeof line, "%s,%s,%s,Channel %d,Group %d\n%s,,,Frequency %d,\n", frequency.c_str(),
                      mode.c_str(), match.c_str(), written, written % 20, frequency.c_str(), written);
        text += line;
        written += 2;
    }
    for (int k = 0; written < lines; ++k, ++written) {
        // 1 kHz steps from 1 MHz up: below every frequency a demo recording draws (26 to 1300 MHz).
        std::snprintf(line, sizeof line, "%s,,,Unheard %d,Group %d\n",
                      CChannelList::MegahertzText(1000000 + 1000LL * k).c_str(), k, k % 20);
        text += line;
    }
    return text;
}
