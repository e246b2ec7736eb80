#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// One row of an earlier clips.csv: the clip's file name and the row as ClipListLine writes it (CR LF ended).
struct ClipListRow {
    std::string m_clip;
    std::string m_line;
    bool operator==(const ClipListRow&) const = default;
};

// Reads the text of a clips.csv. Returns false, leaving rows and damagedLines empty, when its first line is not
// ClipListHeader: the file is not a clip list of ours. Otherwise returns true with every whole row in rows, in order,
// and in damagedLines the numbers (1-based, the header is line 1) of the lines where a row could not be read: a quote
// left open or followed by other text, a bare quote or CR, other than nine fields, or a clip name that is not a plain
// file name (empty, ".", "..", or with a slash or a backslash). Such a row is dropped
// and reading goes on with the next one.
bool ReadClipList(std::string_view text, std::vector<ClipListRow>& rows, std::vector<std::size_t>& damagedLines);
