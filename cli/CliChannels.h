#pragma once

#include <functional>
#include <string>

#include "cli/CliOptions.h"
#include "fileio/IFileSystem.h"
#include "loglist/ActivitySummary.h"
#include "loglist/ChannelList.h"

// The channel list of a kolvane-cli run: the file --channels names, or else the one at the default place
// (DefaultChannelListPath) when a file is there. Loads it into list and, when it names anything, points the filter of
// options at it (m_filter.m_channels), so that --name and --group, the table's Name column and the Name and Group
// columns of --summary and --archive --format csv read it; list must outlive that use. environment reads a variable
// as getenv does (empty when unset). Never fails: returns the lines for standard error, each ended by "\n" and with
// control bytes shown as \xNN: every problem of the list ("PATH, line N: what; the line is skipped", "PATH: what;
// the channel list is not used"). Empty when the list was read whole or there is none.
std::string LoadCliChannels(CCliOptions& options, CChannelList& list, IFileSystem& files,
                            const std::function<std::string(const char*)>& environment);

// What --summary writes: the summary's CSV, with the Name and Group of each row as its last two columns when
// --channels was given (whether or not the list could be used), else exactly CActivitySummary::CsvText. Never fails.
std::string SummaryCsv(const CActivitySummary& summary, const CCliOptions& options);
