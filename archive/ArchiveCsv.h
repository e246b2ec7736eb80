#pragma once

#include <string>

#include "archive/ArchiveQuery.h"

class CChannelList;

// The CSV of an archive search, as kolvane-cli --archive --format csv and the browser's download write it: a
// "Recording," column before the export's columns, RFC 4180 quoting, CR LF line ends. With names, Name and Group end
// the header and every line (the columns a channel list asked for, empty for a channel the list does not name and
// for every row when there is no list). Never fail.

// The header line, its line end included.
std::string ArchiveCsvHeader(bool names);
// Appends the line of row: its recording's path and its eight fields in the export's column order, then, with
// names, the Name and Group of its channel by channels (which may be null).
void AppendArchiveCsvRow(std::string& out, const ArchiveRow& row, bool names, const CChannelList* channels);
