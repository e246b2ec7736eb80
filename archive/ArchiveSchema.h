#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CArchiveStatement;

// The tables of the archive, and the few rules about their contents that the store, the search and the upgrade from
// the first version all follow.
namespace archive_schema {

// The tables of schema version 2 (see ArchiveSchema.cpp for what each holds): the recordings' table, and the
// tables of their items, which the upgrade from version 1 makes beside the recordings' table it keeps.
extern const char* const kRecordingTable;
extern const char* const kItemTables;
// The index of items by channel and Start: made with the tables, or after the items when the upgrade fills them.
extern const char* const kItemIndex;

// The day of a Start text, the key of the per-day sums: its first ten bytes ("YYYY/MM/DD"), or the whole text when
// it is shorter.
inline std::string_view DayOf(std::string_view start)
{
    return start.substr(0, 10);
}

// End is kept as the number of its first bytes it shares with Start (one byte, at most 255), then the rest of it:
// an End on the same day as its Start takes two or three bytes. Never fails.
std::string PackEnd(std::string_view start, std::string_view end);
// The End text packed by PackEnd with start. A packed text that names more shared bytes than start has (only a
// damaged archive holds one) gives what there is.
void UnpackEnd(std::string_view start, std::string_view packed, std::string& end);

// An End in the Start's own form ("YYYY/MM/DD hh:mm:ss") and not before it is kept as the seconds from Start to End
// when those give it back byte for byte (EndSeconds true), else packed as a text (PackEnd).
bool EndSeconds(std::string_view start, std::string_view end, int64_t& seconds);
// Binds the End of start to parameter index of statement as the archive keeps it.
void BindEnd(CArchiveStatement& statement, int index, std::string_view start, std::string_view end);
// The End text of column of a row, whose Start is start.
void ColumnEnd(const CArchiveStatement& statement, int column, std::string_view start, std::string& end);

// Three texts of an item are kept as a number when the receiver's own form of that number gives the text back byte
// for byte (Level "-056", Audio Start "00:12:34:56", Audio Length "  5.123"), and as the text itself otherwise.
enum class PackedText { Level, AudioStart, AudioLength };
// Whether text is the form of a number, and which (packed).
bool PackText(PackedText kind, std::string_view text, int64_t& packed);
// The text of a number packed by PackText. Never fails.
void UnpackText(PackedText kind, int64_t packed, std::string& text);
// Binds text to parameter index of statement as PackText keeps it: bound in place when it stays a text, so it must
// stay as it is until the statement is reset or bound again.
void BindPacked(CArchiveStatement& statement, int index, PackedText kind, std::string_view text);
// The text of column of a row, whether it was kept as a number or as a text.
void ColumnText(const CArchiveStatement& statement, int column, PackedText kind, std::string& text);

} // namespace archive_schema
