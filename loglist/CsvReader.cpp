/*
 * Splits a CSV text into CsvRecord entries in one forward walk, with pos and the line count moving
 * together. A record is either a comment or empty line, kept whole in m_raw, or a row of
 * comma-separated fields. A quoted field may span line ends, and each line end inside it is
 * counted once, so m_line of later records stays right. SkipLineEnd consumes the one line end
 * after each record. m_raw points into text, so the records are only good while text lives.
 */
#include "loglist/CsvReader.h"

namespace {

bool LineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// Moves pos past the line end at pos (CR LF, LF or CR), counting the line.
void SkipLineEnd(std::string_view text, std::size_t& pos, int& line)
{
    // CR LF, a lone LF and a lone CR each count as one line.
    if (pos < text.size() && text[pos] == '\r')
        ++pos;
    else if (pos < text.size() && text[pos] == '\n') {
        ++pos;
        ++line;
        return;
    }
    if (pos < text.size() && text[pos] == '\n')
        ++pos;
    ++line;
}

} // namespace

bool ReadCsvRecords(std::string_view text, char commentMark, std::vector<CsvRecord>& records, int& openLine)
{
    records.clear();
    openLine = 0;
    std::size_t pos = 0;
    int line = 1;
    const std::size_t n = text.size();
    while (pos < n) {
        CsvRecord record;
        record.m_line = line;
        const std::size_t start = pos;
        // An empty line becomes a record with empty m_raw, no fields and m_comment false.
        if ((commentMark != 0 && text[pos] == commentMark) || LineEnd(text[pos])) {
            record.m_comment = text[pos] == commentMark;
            while (pos < n && !LineEnd(text[pos]))
                ++pos;
            record.m_raw = text.substr(start, pos - start);
            SkipLineEnd(text, pos, line);
            records.push_back(std::move(record));
            continue;
        }
        for (;;) {
            std::string field;
            while (pos < n && text[pos] != ',' && !LineEnd(text[pos])) {
                if (text[pos] != '"') {
                    field += text[pos++];
                    continue;
                }
                // A quote after non-blank text is an ordinary character: ab"c reads as ab"c.
                if (!field.empty() && field.find_first_not_of(' ') != std::string::npos) {
                    field += text[pos++]; // a quote inside an unquoted text
                    continue;
                }
                // Blanks before the quote are dropped: a field written as two spaces and then "x"
                // reads as x.
                field.clear(); // blanks before an opening quote do not count
                const int quoteLine = line;
                ++pos;
                for (;;) {
                    if (pos >= n) {
                        // The unfinished record is not added; records keep only the rows before
                        // it.
                        openLine = quoteLine;
                        return false;
                    }
                    const char c = text[pos++];
                    if (c == '"') {
                        if (pos < n && text[pos] == '"') {
                            field += '"';
                            ++pos;
                            continue;
                        }
                        break;
                    }
                    // An LF counts; a CR counts only when no LF follows, so a CR LF inside quotes
                    // adds one line.
                    if (c == '\n' || (c == '\r' && (pos >= n || text[pos] != '\n')))
                        ++line;
                    field += c;
                }
            }
            record.m_fields.push_back(std::move(field));
            if (pos < n && text[pos] == ',') {
                ++pos;
                continue;
            }
            break;
        }
        // m_raw runs from the record's start to before its line end, including any line ends
        // inside quoted fields.
        record.m_raw = text.substr(start, pos - start);
        if (pos < n)
            SkipLineEnd(text, pos, line);
        records.push_back(std::move(record));
    }
    return true;
}
