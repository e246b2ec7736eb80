#pragma once

#include <cstddef>
#include <string>

#include "decode/LogItem.h"

// The names and the list of the clips kolvane-cli --clips writes into a folder.

// The clip file name of row (1-based) of the shown list of the recording at recordingPath:
// STEM_NNNN_YYYYMMDD-hhmmss_FREQ_MODE.wav, where STEM is the recording's file name without its extension, NNNN the
// row number with at least four digits, the date and time the digits of the Start text, FREQ the Frequency text
// without blanks and MODE the Mode text with "/" as "-" (T98/NXDN gives T98-NXDN).
std::string ClipFileName(const std::string& recordingPath, std::size_t row, const LogItem& item);

// The first line of clips.csv, CR LF ended: "Clip," and the export's header.
std::string ClipListHeader();

// One line of clips.csv, CR LF ended: the clip's file name and the item's eight fields in the export's column
// order, each quoted as RFC 4180 asks.
std::string ClipListLine(const std::string& clipName, const LogItem& item);
