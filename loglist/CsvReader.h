#pragma once

#include <string>
#include <string_view>
#include <vector>

// A CSV text (RFC 4180) read the forgiving way a file from another program needs: fields in double quotes or not,
// "" for a quote inside quotes, CR LF, LF or CR line ends, a quote inside an unquoted field taken as it is, text
// after a closing quote added to the field. A line whose first character is commentMark (when not 0) is one record
// of no fields, as is an empty line.
struct CsvRecord {
    std::string_view m_raw;            // the record's text in the whole, without its line end
    std::vector<std::string> m_fields; // empty for a comment or an empty line
    int m_line = 0;                    // the line it starts on, from 1
    bool m_comment = false;
};

// Splits text into records. Returns false when a quoted field is never closed, with openLine the line its quote is
// on; records then holds the records before it.
bool ReadCsvRecords(std::string_view text, char commentMark, std::vector<CsvRecord>& records, int& openLine);
