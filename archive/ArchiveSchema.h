#pragma once

#include <string>
#include <string_view>

// The tables of the archive, and the few rules about their contents that the store, the search and the upgrade from
// the first version all follow.
namespace archive_schema {

// The tables of schema version 2 (see ArchiveSchema.cpp for what each holds): the recordings' table, and the
// tables of their items, which the upgrade from version 1 makes beside the recordings' table it keeps.
extern const char* const kRecordingTable;
extern const char* const kItemTables;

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

} // namespace archive_schema
