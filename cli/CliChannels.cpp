#include "cli/CliChannels.h"

#include <vector>

#include "cli/LogTable.h"
#include "loglist/ChannelFile.h"

std::string LoadCliChannels(CCliOptions& options, CChannelList& list, IFileSystem& files,
                            const std::function<std::string(const char*)>& environment)
{
    options.m_filter.m_channels = nullptr;
    const bool named = !options.m_channelsPath.empty();
    const std::string path = named ? options.m_channelsPath : DefaultChannelListPath(environment);
    if (path.empty()) {
        list = CChannelList();
        return {};
    }
    // A missing list at the default place only means the user keeps none.
    list = LoadChannelList(files, path, named);
    // Each problem says itself whether the line or the whole list is left out.
    std::string messages;
    for (const ChannelProblem& problem : list.Problems())
        messages += PrintableText(ChannelProblemText(path, problem)) + "\n";
    if (!list.Empty())
        options.m_filter.m_channels = &list;
    return messages;
}

std::string SummaryCsv(const CActivitySummary& summary, const CCliOptions& options)
{
    // Without --channels the bytes stay as they always were, even when a list at the default place names channels:
    // a script reading them must not find two more columns one day.
    return summary.CsvText(!options.m_channelsPath.empty(), options.m_filter.m_channels);
}
