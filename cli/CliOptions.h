#pragma once

#include <string>
#include <vector>

#include "loglist/LogFilter.h"

// What kolvane-cli was asked to do, read from its command line. The options are defined once, in CliOptions.cpp:
// the parser, --help and the list of long options all come from those definitions.
class CCliOptions {
public:
    enum class Format { Table, Csv };
    enum class ParseResult { Run, Help, Version, UsageError };

    Format m_format = Format::Table;
    bool m_formatGiven = false;
    // --summary: one activity summary over the shown entries of every recording, as CSV, instead of their lists.
    bool m_summary = false;
    bool m_writeCsv = false;
    bool m_force = false;
    bool m_trace = false;
    // The filter state of a load; without filter options it shows everything, as after a load in the window.
    CLogFilter m_filter;
    // --clip ROW OUT: row is 1-based; 0 when no clip was asked for.
    long m_clipRow = 0;
    std::string m_clipPath;
    // --clips DIR: the clip of every shown row of every recording into DIR, listed in DIR/clips.csv; empty: none.
    std::string m_clipsDir;
    std::vector<std::string> m_recordings;
    // --channels FILE: the channel list that names the channels; empty: the one at the default place, when a file is
    // there. The run loads it (LoadCliChannels) and points m_filter.m_channels at it; --name and --group fill
    // m_filter.m_nameFilter and m_filter.m_group.
    std::string m_channelsPath;

    // The archive. --index ARCHIVE.kolvane: index the recordings and folders of m_recordings into it (made when
    // missing), after removing the recordings under each --forget path; --purge-missing then removes those marked
    // missing. --archive ARCHIVE.kolvane: search it with the filters and the Start range --from/--to (each a
    // "YYYY/MM/DD hh:mm:ss" or a prefix of it; empty: no bound), instead of reading recordings.
    std::string m_indexArchive;
    std::vector<std::string> m_forget;
    bool m_purgeMissing = false;
    std::string m_searchArchive;
    std::string m_from;
    std::string m_to;

    CCliOptions();

    // Reads args (the command line without the program name). Returns Run with the options filled, Help for
    // --help, Version for --version (when --help is not given), or UsageError with a one-line reason in error (the options are then unspecified).
    ParseResult Parse(const std::vector<std::string>& args, std::string& error);

    // The line a usage error writes to standard error: "kolvane-cli: REASON (see kolvane-cli --help)" in the
    // process's language, with the reason's control bytes shown as PrintableText shows them.
    static std::string UsageErrorLine(const std::string& reason);

    // The text of --help.
    static std::string HelpText();

    // The line --version writes: "kolvane-cli 0.1" and a line end, the build's version.
    static std::string VersionText();

    // Every long option the command line knows ("--format", "--help", ...), in the order --help lists them.
    static std::vector<std::string> LongOptions();
};
