/*
 * Builds the file names of cut clips and the lines of clips.csv, and reads such a list back.
 * ClipFileName joins the recording's stem, the padded row number, the digits of Start, the
 * Frequency without blanks and the Mode with slashes as dashes. ClipListHeader and ClipListLine
 * write the header and each row, with fields quoted through AppendCsvField in kColumnOrder.
 * ReadClipList checks the header, splits each row with ReadRow and rebuilds its line through
 * ClipListLine, so every kept m_line is in the written form, while the numbers of unreadable rows
 * are collected.
 */
#include "loglist/ClipList.h"

#include <cctype>
#include <cstdio>
#include <utility>

#include "loglist/CsvField.h"
#include "loglist/CsvWriter.h"

namespace {

// Drops everything up to the last slash or backslash, then the extension after the last dot. A dot
// at position 0 is kept, so ".wav" stays ".wav" and "a/b.c.wav" gives "b.c".
std::string Stem(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// The Start text's digits as YYYYMMDD-hhmmss.
std::string StartStamp(const std::string& start)
{
    std::string digits;
    for (const char c : start) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
    }
    // Eight digits or fewer come back as they are, with no dash: five digits stay five digits.
    // With more, the first eight go before the dash and all the rest after it, so 14 digits give
    // 8, a dash and 6.
    if (digits.size() <= 8)
        return digits;
    return digits.substr(0, 8) + "-" + digits.substr(8);
}

} // namespace

std::string ClipFileName(const std::string& recordingPath, std::size_t row, const LogItem& item)
{
    char number[32];
    // Row 7 gives "0007"; row 12345 keeps all five digits.
    std::snprintf(number, sizeof number, "%04zu", row);
    std::string frequency;
    // Only the space character is dropped; other blanks stay.
    for (const char c : item[LogFrequency]) {
        if (c != ' ')
            frequency += c;
    }
    std::string mode = item[LogMode];
    for (char& c : mode) {
        if (c == '/')
            c = '-';
    }
    return Stem(recordingPath) + "_" + number + "_" + StartStamp(item[LogStart]) + "_" + frequency + "_" + mode +
           ".wav";
}

std::string ClipListHeader()
{
    return "Clip," + std::string(kCsvHeader) + "\r\n";
}

std::string ClipListLine(const std::string& clipName, const LogItem& item)
{
    std::string line;
    AppendCsvField(line, clipName);
    // The clip name comes first, then field kColumnOrder[c] for each column c, so the line has
    // kLogFieldCount + 1 fields in the header's order.
    for (int c = 0; c < kLogFieldCount; ++c) {
        line += ',';
        AppendCsvField(line, item[static_cast<std::size_t>(kColumnOrder[c])]);
    }
    return line + "\r\n";
}

namespace {

// Reads the row that starts at pos into fields, RFC 4180 as ClipListLine writes it. Returns false at the first thing
// a row of ours never holds; otherwise true with pos after the row's line end.
bool ReadRow(std::string_view text, std::size_t& pos, std::vector<std::string>& fields)
{
    fields.clear();
    const std::size_t n = text.size();
    for (;;) {
        std::string field;
        // A quoted field ends at a lone quote. The checks after the loop then refuse any text
        // between the closing quote and the next comma or line end.
        if (pos < n && text[pos] == '"') {
            ++pos;
            for (;;) {
                // The text ended inside quotes, so the quote was never closed.
                if (pos >= n)
                    return false;
                const char c = text[pos++];
                if (c == '"') {
                    if (pos < n && text[pos] == '"') {
                        field += '"';
                        ++pos;
                        continue;
                    }
                    break;
                }
                field += c;
            }
        } else {
            // An unquoted field runs to the next comma or line end. A quote inside it is never
            // written by ClipListLine and so ends the read.
            while (pos < n && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n') {
                if (text[pos] == '"')
                    return false;
                field += text[pos++];
            }
        }
        fields.push_back(std::move(field));
        if (pos < n && text[pos] == ',') {
            ++pos;
            continue;
        }
        // A CR must be followed by an LF; a bare CR is refused.
        if (pos < n && text[pos] == '\r') {
            ++pos;
            if (pos < n && text[pos] != '\n')
                return false;
        }
        if (pos < n && text[pos] != '\n')
            return false;
        // The last row may end at the end of the text without any line end.
        if (pos < n)
            ++pos;
        return true;
    }
}

bool PlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

} // namespace

bool ReadClipList(std::string_view text, std::vector<ClipListRow>& rows, std::vector<std::size_t>& damagedLines)
{
    rows.clear();
    damagedLines.clear();
    const std::string header = ClipListHeader();
    // The header is compared byte for byte, including its CR LF, so a header ended by a lone LF is
    // refused.
    if (text.substr(0, header.size()) != header)
        return false;
    std::size_t pos = header.size();
    std::size_t line = 2;
    std::vector<std::string> fields;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const bool read = ReadRow(text, pos, fields);
        // An empty line reads as one empty field and so lands in damagedLines.
        if (read && fields.size() == static_cast<std::size_t>(kLogFieldCount) + 1 && PlainFileName(fields[0])) {
            LogItem item;
            for (int c = 0; c < kLogFieldCount; ++c)
                item[static_cast<std::size_t>(kColumnOrder[c])] = fields[static_cast<std::size_t>(c) + 1];
            // The line is rebuilt rather than copied, so a field quoted without need in the file
            // comes out unquoted in m_line.
            rows.push_back({fields[0], ClipListLine(fields[0], item)});
        } else {
            damagedLines.push_back(line);
            // A quote gone wrong may have swallowed the lines after it: they are read again as rows of their own.
            if (!read) {
                // ReadRow may have run past many lines, or to the end, inside an open quote.
                // Resuming just past the first LF after start keeps those lines.
                const std::size_t end = text.find('\n', start);
                pos = end == std::string_view::npos ? text.size() : end + 1;
            }
        }
        // The line number counts every LF consumed, so a row whose quoted field spans two lines
        // moves it on by two.
        for (std::size_t i = start; i < pos; ++i) {
            if (text[i] == '\n')
                ++line;
        }
    }
    return true;
}
