#include "archive/ArchiveSchema.h"

#include <algorithm>

namespace archive_schema {

// Schema version 2. head_hash holds the XXH3 hash of the recording's whole content, which tells a moved recording
// from another of the same size (earlier builds kept the hash of the first MiB there: the same value for recordings
// up to a MiB; a longer recording indexed by such a build and moved later matches nothing, so it is indexed as new
// under its new path and its old entry marked missing, never taken for another). A recording keeps the smallest and
// the largest Start text of its items, so its items are found (to be replaced or removed) in that run of the item
// table without an index of their own.
//
// A channel is one distinct Frequency, Mode and Information text: a busy receiver hears a few thousand, so a text
// filter is matched once per channel rather than once per item. items counts the channel's items.
//
// Items are kept in the order of their Start text (the order of every search), so a range of times is one run of
// the table; key is the recording's id times 2^32 plus the item's row in the recording's list. item_channel reads
// one channel's items in Start order. The texts are blobs, stored and compared byte for byte as the decoder wrote
// them; end_text is packed against start_text (PackEnd).
//
// channel_day holds, per channel and day (DayOf the Start text), the count, the airtime in thousandths of a second,
// the smallest Start, the largest End and the level range of its items: counts and summaries without a level filter
// read these rows instead of the items. day holds the number of items of each day. Both are kept by the store in
// the transaction that writes the items.
const char* const kRecordingTable = R"SQL(
CREATE TABLE recording(
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  modified_ns INTEGER NOT NULL,
  head_hash INTEGER NOT NULL,
  state INTEGER NOT NULL,
  missing INTEGER NOT NULL,
  message TEXT NOT NULL,
  items INTEGER NOT NULL,
  first_start BLOB NOT NULL,
  last_start BLOB NOT NULL
);
)SQL";

const char* const kItemTables = R"SQL(
CREATE TABLE channel(
  id INTEGER PRIMARY KEY,
  frequency BLOB NOT NULL,
  mode BLOB NOT NULL,
  information BLOB NOT NULL,
  mode_no INTEGER NOT NULL,
  items INTEGER NOT NULL,
  UNIQUE(frequency, mode, information)
);
CREATE TABLE item(
  start_text BLOB NOT NULL,
  key INTEGER NOT NULL,
  channel INTEGER NOT NULL,
  end_text BLOB NOT NULL,
  level BLOB NOT NULL,
  audio_start BLOB NOT NULL,
  audio_length BLOB NOT NULL,
  level_value REAL,
  audio_days INTEGER NOT NULL,
  PRIMARY KEY(start_text, key)
) WITHOUT ROWID;
CREATE INDEX item_channel ON item(channel, start_text);
CREATE TABLE channel_day(
  channel INTEGER NOT NULL,
  day BLOB NOT NULL,
  count INTEGER NOT NULL,
  airtime_ms INTEGER NOT NULL,
  first_start BLOB NOT NULL,
  last_end BLOB NOT NULL,
  level_min INTEGER NOT NULL,
  level_max INTEGER NOT NULL,
  PRIMARY KEY(channel, day)
) WITHOUT ROWID;
CREATE TABLE day(
  day BLOB PRIMARY KEY,
  items INTEGER NOT NULL
) WITHOUT ROWID;
)SQL";

std::string PackEnd(std::string_view start, std::string_view end)
{
    std::size_t shared = 0;
    const std::size_t most = std::min<std::size_t>({start.size(), end.size(), 255});
    while (shared < most && start[shared] == end[shared])
        ++shared;
    std::string packed(1, static_cast<char>(shared));
    packed.append(end.substr(shared));
    return packed;
}

void UnpackEnd(std::string_view start, std::string_view packed, std::string& end)
{
    if (packed.empty()) {
        end.clear();
        return;
    }
    const std::size_t shared = std::min<std::size_t>(static_cast<unsigned char>(packed[0]), start.size());
    end.assign(start.substr(0, shared));
    end.append(packed.substr(1));
}

} // namespace archive_schema
