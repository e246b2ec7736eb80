#include "loglist/LogPruner.h"

#include <cstddef>
#include <utility>

#include "decode/TextNumber.h"

namespace {

constexpr double kShortestSeconds = 1.0;

double AudioLength(const LogItem& item)
{
    return item.size() > LogAudioLength ? ReadNumber(item[LogAudioLength]) : 0.0;
}

} // namespace

void MergeLog(LogList& logs, Console& console)
{
    console.Write("==================== merge ===========================\n");
    // Survivors slide down over the dropped items in one walk, so a long list with many short items stays linear.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        LogItem& item = logs[i];
        if (AudioLength(item) < kShortestSeconds) {
            console.Write("delete:");
            for (std::size_t f = 0; f < item.size(); ++f)
                console.Printf("[%s], ", item[f].c_str());
            console.Write("\n");
            continue;
        }
        if (kept != i)
            logs[kept] = std::move(item);
        ++kept;
    }
    logs.resize(kept);
}
