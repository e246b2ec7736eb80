/*
 * Scans once for a comma, quote, CR or LF: a"b becomes "a""b", while ab is appended bare.
 */
#include "loglist/CsvField.h"

void AppendCsvField(std::string& line, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        line += field;
        return;
    }
    line += '"';
    for (const char c : field) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}
