#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "decode/LogItem.h"
#include "loglist/ShownLogs.h"

class CChannelList;

// The title of the table's last column: the channel's name from the channel list.
inline constexpr std::string_view kNameTitle = "Name";

// The table kolvane-cli prints for one recording: a title row ("No.", the column titles of the list view and
// "Name"), one row per shown item with its row number from 1, its fields in the list view's column order and the
// name channels gives it (empty without channels or a rule that names it), each column but the last padded to its
// widest text and columns parted by two blanks (a row without a name ends after its Information), then the "%d/%d log(s)" line for shown of all. Fields and names are
// written as they are stored, leading blanks included, except that control bytes are written as PrintableText
// writes them. Lines end in "\n".
std::string FormatLogTable(const ShownLogs& shown, std::size_t all, const CChannelList* channels = nullptr);

// text with every control byte (below 0x20, and 0x7F) written as "\xNN" in upper-case hex, so a recording's texts
// cannot move the cursor, clear the screen or ring the bell of the terminal the table goes to. Other bytes stay.
std::string PrintableText(std::string_view text);
