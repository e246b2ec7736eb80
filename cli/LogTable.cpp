/*
 * Renders one recording's shown items as a text table with fixed-width columns. FormatLogTable
 * escapes each field and name once, sizes each column from those escaped texts and its title, then
 * writes the title row and the numbered rows through AppendRow, and ends with the count line.
 * Field maps a list-view column to the item's stored field.
 */
#include "cli/LogTable.h"

#include <algorithm>
#include <array>
#include <vector>
#include <string_view>

#include "loglist/ChannelList.h"
#include "loglist/LogFilter.h"

namespace {

constexpr std::string_view kRowTitle = "No.";
constexpr std::string_view kGap = "  ";
// The list view's columns, then the name.
constexpr int kCells = kLogFieldCount + 1;

std::string Field(const LogItem& item, int column)
{
    // An item with fewer fields than this column needs shows an empty cell instead of being read
    // past its end.
    const auto field = static_cast<std::size_t>(kColumnOrder[column]);
    return field < item.size() ? PrintableText(item[field]) : std::string();
}

void AppendPadded(std::string& out, std::string_view text, std::size_t width, bool right)
{
    // A text wider than width is written whole, with no padding.
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    if (right)
        out.append(pad, ' ');
    out += text;
    if (!right)
        out.append(pad, ' ');
}

void AppendRow(std::string& out, std::string_view number, const std::string_view (&cells)[kCells],
               const std::size_t (&widths)[kCells + 1])
{
    // widths[0] is the right-aligned row number; cell c uses widths[c + 1].
    AppendPadded(out, number, widths[0], true);
    // A row without a name ends with its Information as stored, with no blanks after it.
    const int last = cells[kCells - 1].empty() ? kCells - 2 : kCells - 1;
    for (int c = 0; c <= last; ++c) {
        out += kGap;
        // The last cell written is never padded, so no line ends in blanks.
        if (c == last)
            out += cells[c];
        else
            AppendPadded(out, cells[c], widths[c + 1], false);
    }
    out += '\n';
}

} // namespace

std::string PrintableText(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Byte 0x1B becomes "\x1B": the high nibble picks '1' and the low one picks 'B'.
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string FormatLogTable(const ShownLogs& shown, std::size_t all, const CChannelList* channels)
{
    // The texts as printed, once: the widths are those of the escaped texts.
    std::vector<std::array<std::string, kCells>> rows(shown.size());
    for (std::size_t r = 0; r < shown.size(); ++r) {
        for (int c = 0; c < kLogFieldCount; ++c)
            rows[r][static_cast<std::size_t>(c)] = Field(shown[r], c);
        if (channels != nullptr)
            rows[r][kLogFieldCount] = PrintableText(channels->NameOf(channels->FindRule(shown[r])));
    }
    const std::string lastRow = std::to_string(shown.size());
    // The number column fits "No." or the last row number, so 1500 rows make it 4 wide. The other
    // widths start at zero and are set below.
    std::size_t widths[kCells + 1] = {std::max(kRowTitle.size(), lastRow.size())};
    std::string_view cells[kCells];
    for (int c = 0; c < kLogFieldCount; ++c)
        cells[c] = kColumnTitles[c];
    cells[kLogFieldCount] = kNameTitle;
    for (int c = 0; c < kCells; ++c) {
        widths[c + 1] = cells[c].size();
        for (const auto& row : rows)
            widths[c + 1] = std::max(widths[c + 1], row[static_cast<std::size_t>(c)].size());
    }

    std::string out;
    AppendRow(out, kRowTitle, cells, widths);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // cells now views strings held in rows, which outlive every AppendRow call.
        for (int c = 0; c < kCells; ++c)
            cells[c] = rows[r][static_cast<std::size_t>(c)];
        AppendRow(out, std::to_string(r + 1), cells, widths);
    }
    out += CLogFilter::CountText(shown.size(), all);
    out += '\n';
    return out;
}
