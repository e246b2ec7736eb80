/*
 * Builds the archive CSV text: a header with Recording, the export's columns and optionally Name
 * and Group, then one CR LF line per row in that same column order.
 */
#include "archive/ArchiveCsv.h"

#include "loglist/ChannelList.h"
#include "loglist/CsvField.h"
#include "loglist/CsvWriter.h"

std::string ArchiveCsvHeader(bool names)
{
    std::string text = "Recording,";
    text += kCsvHeader;
    text += names ? ",Name,Group\r\n" : "\r\n";
    return text;
}

void AppendArchiveCsvRow(std::string& out, const ArchiveRow& row, bool names, const CChannelList* channels)
{
    AppendCsvField(out, row.m_recording);
    for (int c = 0; c < kLogFieldCount; ++c) {
        out += ',';
        AppendCsvField(out, row.m_item[static_cast<std::size_t>(kColumnOrder[c])]);
    }
    if (names) {
        // A channel the list does not name gets rule -1, as with no list, so both name fields are
        // written empty.
        const int rule = channels != nullptr ? channels->FindRule(row.m_item) : -1;
        out += ',';
        AppendCsvField(out, rule >= 0 ? channels->NameOf(rule) : std::string());
        out += ',';
        AppendCsvField(out, rule >= 0 ? channels->GroupOf(rule) : std::string());
    }
    out += "\r\n";
}
