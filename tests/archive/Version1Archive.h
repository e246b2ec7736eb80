/*
 * Builds archives at schema version 1 for the upgrade tests, using that schema's own SQL.
 * kVersion1Schema sets the application id and user_version 1, and creates the recording table and
 * the item table that holds each item's texts beside a few derived numbers. MakeVersion1Archive
 * sets the page size, runs that schema and switches to WAL. Then, in one transaction, it asks a
 * callback for recordings one at a time and inserts each with its items. The second overload feeds
 * it from a vector.
 */
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "decode/LogItem.h"
#include "decode/TextNumber.h"

// Archives as the first version of the archive wrote them (schema version 1: one item table holding every text of
// every item), written here with that version's own SQL, for the tests of the upgrade.
namespace archive_test {

// The item table has no rowid: rows are stored in order of (start_text, key), and key tells apart
// items whose start texts are equal.
inline const char* const kVersion1Schema = R"SQL(
PRAGMA application_id = 1263294017;
PRAGMA user_version = 1;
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
CREATE TABLE item(
  start_text BLOB NOT NULL,
  key INTEGER NOT NULL,
  end_text BLOB NOT NULL,
  frequency BLOB NOT NULL,
  level BLOB NOT NULL,
  mode BLOB NOT NULL,
  information BLOB NOT NULL,
  audio_start BLOB NOT NULL,
  audio_length BLOB NOT NULL,
  frequency_hz INTEGER NOT NULL,
  level_value REAL,
  mode_no INTEGER NOT NULL,
  position_cs INTEGER NOT NULL,
  audio_days INTEGER NOT NULL,
  length_ms INTEGER NOT NULL,
  PRIMARY KEY(start_text, key)
) WITHOUT ROWID;
)SQL";

// Writes a version-1 archive at path, in WAL mode as that version left its archives, in one transaction: next(r,
// path, items) gives recording r (ids from 1 in that order) and returns false when there are no more. Returns false
// when it could not.
inline bool MakeVersion1Archive(const std::string& path,
                                const std::function<bool(std::size_t, std::string&, LogList&)>& next)
{
    sqlite3* db = nullptr;
    // Each step runs only if every earlier one succeeded. The page size goes before the schema
    // because SQLite applies it only while the database has no pages yet.
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA page_size = 16384", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, kVersion1Schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA journal_mode = WAL; BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* recording = nullptr;
    sqlite3_stmt* item = nullptr;
    // Columns the tests never read get fixed values (size 1000, an empty message, zero times,
    // hashes and states), while ?10 to ?12 carry level_value, mode_no and audio_days.
    ok = ok &&
         sqlite3_prepare_v2(db, "INSERT INTO recording VALUES(?1, ?2, 1000, 0, 0, 0, 0, '', ?3, ?4, ?5)", -1,
                            &recording, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "INSERT INTO item VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, ?10, ?11, 0, ?12, 0)",
                            -1, &item, nullptr) == SQLITE_OK;
    std::string name;
    LogList items;
    for (std::size_t r = 0; ok && next(r, name, items); ++r) {
        const auto id = static_cast<sqlite3_int64>(r + 1);
        std::string first;
        std::string last;
        // first and last are the smallest and largest start texts by byte order, not the texts of
        // the first and last items: starts b, a, c give a and c. An empty list leaves both empty.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i == 0 || items[i][LogStart] < first)
                first = items[i][LogStart];
            if (i == 0 || items[i][LogStart] > last)
                last = items[i][LogStart];
        }
        sqlite3_bind_int64(recording, 1, id);
        sqlite3_bind_text(recording, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(recording, 3, static_cast<sqlite3_int64>(items.size()));
        sqlite3_bind_blob(recording, 4, first.data(), static_cast<int>(first.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(recording, 5, last.data(), static_cast<int>(last.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(recording) == SQLITE_DONE;
        // sqlite3_reset keeps the bindings, but every parameter is bound again for each row.
        sqlite3_reset(recording);
        for (std::size_t i = 0; ok && i < items.size(); ++i) {
            const LogItem& it = items[i];
            // fields gives the text column for parameters 1 to 9; the -1 stands at parameter 2,
            // key, which is bound below.
            const int fields[] = {
                LogStart, -1, LogEnd, LogFrequency, LogLevel, LogMode, LogInformation, LogAudioStart, LogAudioLength};
            for (int p = 0; p < 9; ++p) {
                if (fields[p] < 0)
                    continue;
                const std::string& text = it[fields[p]];
                sqlite3_bind_blob(item, p + 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            // key packs the recording id above bit 32 and the 1-based item index below it:
            // recording 2, item 3 gives 8589934595.
            sqlite3_bind_int64(item, 2, (id << 32) | static_cast<sqlite3_int64>(i + 1));
            sqlite3_bind_double(item, 10, ReadNumber(it[LogLevel]));
            sqlite3_bind_int(item, 11, GetModeNo(it[LogMode]));
            sqlite3_bind_int64(item, 12, it.AudioDays());
            ok = sqlite3_step(item) == SQLITE_DONE;
            sqlite3_reset(item);
        }
    }
    sqlite3_finalize(recording);
    sqlite3_finalize(item);
    // Without COMMIT, the rows of this call are dropped when the connection closes, while the
    // schema, which ran before BEGIN, stays.
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The same for recordings given as paths and lists.
inline bool MakeVersion1Archive(const std::string& path, const std::vector<std::pair<std::string, LogList>>& recordings)
{
    // next stops once r reaches the vector's size, and it copies each list into items.
    return MakeVersion1Archive(path, [&](std::size_t r, std::string& name, LogList& items) {
        if (r >= recordings.size())
            return false;
        name = recordings[r].first;
        items = recordings[r].second;
        return true;
    });
}

} // namespace archive_test
