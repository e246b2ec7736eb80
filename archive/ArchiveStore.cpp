/*
 * Writes recordings and their items. Store opens a write transaction, and Put inserts or updates
 * the recording row found by path. Put then clears that recording's old items and adds each item
 * to the shared item writer. Commit flushes the writer before COMMIT. Each failure path rolls back
 * through Rollback, and a failed commit or Abandon also resets the writer. Move and SetMissing run
 * one-off statements in whatever transaction the caller holds. Remove runs its own transaction.
 */
#include "archive/Archive.h"

#include <sqlite3.h>

#include <cmath>

#include "archive/ArchiveItemWriter.h"
#include "archive/ArchiveStatement.h"
#include "lang/Messages.h"

// The store: recordings and their items written in the caller's transactions, with the channel dictionary and the
// per-channel-day sums kept in step by the item writer.

namespace {

// An item's key puts the recording id above the low 32 bits and the 1-based item index in them.
// For recording 5, item 0: (5 << 32) | 1 = 21474836481.
constexpr int64_t kRowBits = 32;

} // namespace

CArchiveItemWriter& CArchive::Items()
{
    // The writer is made on first use and shared by every write on this connection.
    if (!m_items)
        m_items = std::make_unique<CArchiveItemWriter>(m_db);
    return *m_items;
}

bool CArchive::BeginWrite(std::string& error)
{
    Items().Start();
    // IMMEDIATE takes the write lock when the transaction begins rather than at its first write.
    return RunPrepared("BEGIN IMMEDIATE", error);
}

bool CArchive::Store(Recording& recording, const LogList& items, std::string& error,
                     const std::function<void()>& beforeCommit)
{
    if (!Begin(error) || !Put(recording, items, error))
        return false;
    std::string why;
    // Items the writer still holds are written inside the transaction. A failure here undoes the
    // whole recording.
    if (!Items().Flush(why))
        return Rollback(error, why);
    // The hook runs after every write of the recording and before COMMIT, still inside the
    // transaction.
    if (beforeCommit)
        beforeCommit();
    return Commit(error);
}

bool CArchive::Begin(std::string& error)
{
    return BeginWrite(error);
}

void CArchive::Abandon()
{
    // Autocommit 0 means a transaction is open, and only then is there anything to roll back.
    if (sqlite3_get_autocommit(m_db) == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    Items().Reset();
}

bool CArchive::Commit(std::string& error)
{
    std::string why;
    if (!Items().Flush(why)) {
        Rollback(error, why);
        Items().Reset();
        return false;
    }
    if (RunPrepared("COMMIT", error))
        return true;
    // A COMMIT that fails can leave the transaction open, so it is rolled back when it still is,
    // and the writer's held items are dropped.
    if (sqlite3_get_autocommit(m_db) == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    Items().Reset();
    return false;
}

bool CArchive::Put(Recording& recording, const LogList& items, std::string& error)
{
    // The item index must fit in the low 32 bits. A count of 2^32 - 1 still fits, since the
    // largest index is then 2^32 - 1.
    if (items.size() >= (std::size_t{1} << kRowBits))
        return Rollback(error, Text(Msg::ArchiveTooManyItems, {recording.m_path}));
    int64_t id = 0;
    std::string oldFirst;
    std::string oldLast;
    CArchiveStatement* find = Prepared("SELECT id, first_start, last_start FROM recording WHERE path = ?1", error);
    if (find == nullptr)
        return Rollback(error, error);
    find->BindText(1, recording.m_path);
    // A row with this path supplies its id and the old start range. No row leaves id at 0, which
    // chooses the insert below.
    if (find->Step()) {
        id = find->Int(0);
        find->BytesInto(1, oldFirst);
        find->BytesInto(2, oldLast);
    } else if (find->Failed()) {
        return Rollback(error, find->Error());
    }
    // Reset lets the next Put reuse the statement with a new path.
    find->Reset();
    std::string_view first;
    std::string_view last;
    // The smallest and largest start texts are found by byte order, with a missing start counting
    // as "". For starts "b", "a", "c" the result is first "a" and last "c". No items leaves both
    // empty.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string_view start = items[i].size() > LogStart ? std::string_view(items[i][LogStart]) : "";
        if (i == 0 || start < first)
            first = start;
        if (i == 0 || start > last)
            last = start;
    }

    const int state = static_cast<int>(recording.m_state);
    std::string why;
    if (id != 0) {
        CArchiveStatement* update =
            Prepared("UPDATE recording SET size = ?1, modified_ns = ?2, head_hash = ?3, state = ?4, missing = 0, "
                     "message = ?5, items = ?6, first_start = ?8, last_start = ?9 WHERE id = ?7",
                     error);
        if (update == nullptr)
            return Rollback(error, error);
        // The old items are cleared with the old start range before the row takes the new one.
        if (!Items().Clear(id, oldFirst, oldLast, why))
            return Rollback(error, why);
        update->BindInt(1, recording.m_size);
        update->BindInt(2, recording.m_modifiedNs);
        update->BindInt(3, static_cast<int64_t>(recording.m_contentHash));
        update->BindInt(4, state);
        update->BindText(5, recording.m_message);
        update->BindInt(6, static_cast<int64_t>(items.size()));
        update->BindInt(7, id);
        // Bound as blobs, so the stored range compares byte for byte like the items' own starts.
        update->BindBlob(8, first);
        update->BindBlob(9, last);
        if (!update->Run())
            return Rollback(error, update->Error());
    } else {
        CArchiveStatement* insert = Prepared("INSERT INTO recording(path, size, modified_ns, head_hash, state, "
                                             "missing, message, items, first_start, last_start) "
                                             "VALUES(?1, ?2, ?3, ?4, ?5, 0, ?6, ?7, ?8, ?9)",
                                             error);
        if (insert == nullptr)
            return Rollback(error, error);
        insert->BindText(1, recording.m_path);
        insert->BindInt(2, recording.m_size);
        insert->BindInt(3, recording.m_modifiedNs);
        insert->BindInt(4, static_cast<int64_t>(recording.m_contentHash));
        insert->BindInt(5, state);
        insert->BindText(6, recording.m_message);
        insert->BindInt(7, static_cast<int64_t>(items.size()));
        insert->BindBlob(8, first);
        insert->BindBlob(9, last);
        if (!insert->Run())
            return Rollback(error, insert->Error());
        id = sqlite3_last_insert_rowid(m_db);
        // An id below 2^30 keeps every item key below 2^62, which stays positive as an int64.
        if (id <= 0 || id >= (int64_t{1} << 30))
            return Rollback(error, Text(Msg::ArchiveNumberOutOfRange));
    }

    for (std::size_t i = 0; i < items.size(); ++i) {
        const LogItem& item = items[i];
        // A field an item lacks reads as empty.
        const auto field = [&](int f) -> std::string_view {
            return static_cast<std::size_t>(f) < item.size() ? std::string_view(item[f]) : std::string_view();
        };
        ArchiveItemTexts texts;
        texts.m_start = field(LogStart);
        texts.m_end = field(LogEnd);
        texts.m_frequency = field(LogFrequency);
        texts.m_level = field(LogLevel);
        texts.m_mode = field(LogMode);
        texts.m_information = field(LogInformation);
        texts.m_audioStart = field(LogAudioStart);
        texts.m_audioLength = field(LogAudioLength);
        texts.m_audioDays = item.AudioDays();
        if (!Items().Add((id << kRowBits) | static_cast<int64_t>(i + 1), texts, why))
            return Rollback(error, why);
    }
    // The caller's recording is updated only once every item has been added.
    recording.m_id = id;
    recording.m_items = static_cast<int64_t>(items.size());
    recording.m_missing = false;
    return true;
}

bool CArchive::Move(int64_t id, const std::string& path, int64_t size, int64_t modifiedNs, std::string& error)
{
    // Runs in whatever transaction is open and does not roll back on failure. The error is the
    // archive path followed by SQLite's message.
    CArchiveStatement update(m_db, "UPDATE recording SET path = ?1, size = ?2, modified_ns = ?3, missing = 0 "
                                   "WHERE id = ?4");
    update.BindText(1, path);
    update.BindInt(2, size);
    update.BindInt(3, modifiedNs);
    update.BindInt(4, id);
    if (update.Run())
        return true;
    error = m_path + ": " + update.Error();
    return false;
}

bool CArchive::SetMissing(int64_t id, bool missing, std::string& error)
{
    CArchiveStatement update(m_db, "UPDATE recording SET missing = ?1 WHERE id = ?2");
    update.BindInt(1, missing ? 1 : 0);
    update.BindInt(2, id);
    if (update.Run())
        return true;
    error = m_path + ": " + update.Error();
    return false;
}

bool CArchive::Remove(int64_t id, std::string& error)
{
    // Remove holds its own transaction, so it must not be called inside another.
    if (!BeginWrite(error))
        return false;
    CArchiveStatement* find = Prepared("SELECT first_start, last_start FROM recording WHERE id = ?1", error);
    if (find == nullptr)
        return Rollback(error, error);
    find->BindInt(1, id);
    std::string first;
    std::string last;
    bool found = false;
    if (find->Step()) {
        found = true;
        find->BytesInto(0, first);
        find->BytesInto(1, last);
    } else if (find->Failed()) {
        return Rollback(error, find->Error());
    }
    find->Reset();
    CArchiveStatement* recording = Prepared("DELETE FROM recording WHERE id = ?1", error);
    if (recording == nullptr)
        return Rollback(error, error);
    std::string why;
    // Items are cleared only for a recording that exists. An unknown id deletes nothing and still
    // commits.
    if (found && !Items().Clear(id, first, last, why))
        return Rollback(error, why);
    recording->BindInt(1, id);
    if (!recording->Run())
        return Rollback(error, recording->Error());
    return Commit(error);
}
