#pragma once

#include <cstdio>
#include <string>

#include "archive/Archive.h"
#include "archive/ArchiveFilter.h"
#include "cli/CheckedOutput.h"
#include "cli/CliOptions.h"
#include "fileio/IFileSystem.h"

// kolvane-cli's archive commands: --index (with --forget and --purge-missing) brings an archive up to date with
// recordings and folders; --archive searches one and prints the matching items as a table with a Recording column
// first, as CSV, or as one activity summary.
class CArchiveCommand {
public:
    // options and files must outlive the command. progressRedrawn: the index run's progress on err is one line
    // redrawn in place (err is a terminal) rather than a line per step.
    CArchiveCommand(const CCliOptions& options, bool progressRedrawn, IFileSystem& files = IFileSystem::Native());

    // Whether options ask for an archive command.
    static bool Wanted(const CCliOptions& options);

    // Runs the command: results to out, progress and messages to err. Returns the exit status: 0 when everything
    // asked for was done, 1 when the archive was refused or could not be written, a path was not found, a
    // recording could not be loaded or cut, or out could not be written.
    //
    // A search prints, by default, a table: a title row (Recording; Row, the item's row in its recording's list;
    // then the column titles of the list view; Name, the channel's name from the channel list the options' filter
    // points at), one row per item, columns padded and parted as kolvane-cli's tables of a recording are, control
    // bytes written as \xNN, then the "%d/%d log(s)" line for the items shown of all the archive's items. As CSV:
    // "Recording," and the export's header, then per item its recording's path and its eight fields in the export's
    // column order, RFC 4180 quoting, CR LF; with --channels, Name and Group end the header and every line.
    int Run(CCheckedOutput& out, std::FILE* err);

private:
    int Index(std::FILE* err);
    int Search(CCheckedOutput& out, std::FILE* err);
    int WriteCsv(CArchive& archive, const CArchiveFilter& filter, CCheckedOutput& out, std::FILE* err);
    int WriteTable(CArchive& archive, const CArchiveFilter& filter, CCheckedOutput& out, std::FILE* err);
    // --clips: the clip of every matching item, cut from its own recording, into the folder. A recording that is
    // missing, or changed since it was indexed, is named once and its clips skipped. Returns false when anything
    // was skipped or failed.
    bool ExportClips(CArchive& archive, const CArchiveFilter& filter, std::FILE* err);

    const CCliOptions& m_options;
    bool m_progressRedrawn;
    IFileSystem& m_files;
};
