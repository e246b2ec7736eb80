#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decode/LogItem.h"
#include "fileio/IFileSystem.h"

struct sqlite3;
class CArchiveItemWriter;
class CArchiveStatement;

// An archive database: every indexed recording with what its load said, and the items of its list. SQLite keeps the
// file (and, while it is open, its own WAL and shared-memory files beside it); nothing else is written there. The
// database is in WAL mode, so searches on other connections go on while an index run writes.
//
// One object is one connection and is used by one thread at a time; only Interrupt may come from another.
class CArchive {
public:
    // The schema this program reads and writes. An archive of version 1 (earlier builds) is upgraded by the first
    // index run (Open with Access::Index); any other version is refused, never converted.
    static constexpr int kSchemaVersion = 2;
    // SQLite's application id field of our databases ("KLVA"), which tells them from other programs' databases.
    static constexpr int32_t kApplicationId = 0x4B4C5641;

    enum class Access {
        Search, // read-only; a missing file is an error, nothing is ever created or changed
        Index,  // read and write; a missing (or empty) file is made into a new archive
    };

    // What the load of a recording said.
    enum class LoadState {
        Loaded = 0,     // the whole recording was read
        Incomplete = 1, // reading failed before the end: the items are those read before the error
        Failed = 2,     // the load stopped with a message: no items
    };

    struct Recording {
        int64_t m_id = 0;
        std::string m_path; // absolute
        int64_t m_size = 0;
        int64_t m_modifiedNs = 0;
        uint64_t m_contentHash = 0; // of the whole file (kept in the column head_hash)
        LoadState m_state = LoadState::Loaded;
        bool m_missing = false; // not found by the last index run that looked for it
        std::string m_message;  // the load's messages, one per line
        int64_t m_items = 0;
    };

    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    // Opens the archive at path. Returns null with a one-line message in error ("PATH: ...") when there is nothing
    // to search, the file is not an SQLite database, is another program's database, has another schema version or
    // is damaged (shorter than its header says); such a file is left exactly as it was. The header is read through
    // files before SQLite ever opens the file.
    //
    // For Index, a missing or empty file, and an SQLite file that holds no schema at all (what a creation cut short
    // by a kill leaves, once SQLite has put back its journal), is made into an archive in one transaction. Another
    // run creating the same archive at the same time waits for that transaction and then opens what it made.
    // whileCreating, when given, runs inside that transaction once the schema is written, before it commits.
    //
    // For Index, an archive of schema version 1 is upgraded in place, in one transaction: notice, when given, is
    // told so first (one line, in the user's language); whileUpgrading, when given, runs inside that transaction
    // once everything is written, before it commits. A run cut short leaves version 1 whole, and the next index run
    // upgrades it again. Returns null with error when the upgrade failed (the archive then as it was).
    //
    // For Search, nothing is ever written: an archive in a folder this user may not write, or a read-only file,
    // is searched as it is. An archive of version 1 is refused with a message that says to run an index once.
    static std::unique_ptr<CArchive> Open(const std::string& path, Access access, std::string& error,
                                          IFileSystem& files = IFileSystem::Native(),
                                          const std::function<void(sqlite3*)>& whileCreating = {},
                                          const std::function<void(const std::string&)>& notice = {},
                                          const std::function<void(sqlite3*)>& whileUpgrading = {});

    const std::string& Path() const { return m_path; }

    // Every recording, by path.
    bool Recordings(std::vector<Recording>& recordings, std::string& error);
    // The recording with id. Returns true with found set to whether there is one (recording then holds it); false
    // with error "PATH: ..." when it could not be read.
    bool FindRecording(int64_t id, Recording& recording, bool& found, std::string& error);
    // The smallest and the largest Start text of all items (both empty when there are none). Returns false with
    // error "PATH: ..." when they could not be read; first and last are then left as they were.
    bool StartSpan(std::string& first, std::string& last, std::string& error);
    // The number of items of all recordings. Returns false with error "PATH: ..." when it could not be read.
    bool ItemCount(int64_t& count, std::string& error);
    // A number that differs from the one this connection gave last time whenever another connection (an index run,
    // kolvane-cli) has committed a change to the archive in between; cheap (SQLite's data version, no table is
    // read). A query of this connection that is not at its end holds one snapshot of the archive, and the number
    // stays with that snapshot until the query ends: a watcher of an archive that keeps a cursor open asks on a
    // connection of its own. Returns false with error "PATH: ..." when it could not be read (the archive damaged or
    // gone, or the call interrupted); version is then left as it was.
    bool DataVersion(int64_t& version, std::string& error);

    // Stores recording with items (its list, row r at index r - 1) in one transaction: a recording already stored
    // at its path keeps its id and has its items replaced. beforeCommit, when given, runs inside the transaction
    // once everything is written. recording.m_id and m_items are set. Returns false (the archive as before) when
    // it could not.
    bool Store(Recording& recording, const LogList& items, std::string& error,
               const std::function<void()>& beforeCommit = {});

    // The same in parts, so that several recordings can share one transaction: Begin starts a write transaction,
    // Put stores one recording in it, Commit ends it. When Put or Commit fails, the whole transaction is rolled back
    // (the archive as before Begin) and the error says why.
    bool Begin(std::string& error);
    bool Put(Recording& recording, const LogList& items, std::string& error);
    bool Commit(std::string& error);
    // Rolls back the open transaction, if any: the archive as before Begin.
    void Abandon();
    // Gives recording id a new path, size and modification time, and marks it present; its items stay.
    bool Move(int64_t id, const std::string& path, int64_t size, int64_t modifiedNs, std::string& error);
    bool SetMissing(int64_t id, bool missing, std::string& error);
    // Removes recording id and its items.
    bool Remove(int64_t id, std::string& error);

    // Stops what runs on this connection now, from any thread, as long as this object lives until Interrupt
    // returns (the caller sees to that). The operation that runs then fails as it says it fails: Count and
    // ItemCount return false with error "PATH: interrupted", a query's Fetch stops short with Error() "interrupted",
    // and an open transaction (Store, Put, Commit, Remove) is rolled back, the archive as before it. The connection
    // stays usable: the next operation runs as usual. When nothing runs (a query cursor not at its end counts as
    // running), it has no effect at all.
    void Interrupt();
    // How many times Interrupt has been called on this object. An operation that runs several statements compares
    // it before and after each, so an interrupt that lands between two of them (where SQLite has nothing to stop)
    // still stops it.
    uint64_t Interruptions() const { return m_interruptions.load(); }

    // The connection, for queries.
    sqlite3* Handle() const { return m_db; }

private:
    CArchive(sqlite3* db, std::string path);
    // Makes the schema unless another connection made it first, in one exclusive transaction. Returns false with
    // error set when it could not, or when what another made is not an archive of this version.
    bool Create(std::string& error, const std::function<void(sqlite3*)>& whileCreating);
    bool Execute(const char* sql, std::string& error);
    bool Rollback(std::string& error, const std::string& why);
    // The statement of sql, prepared once per connection and kept, reset with no bindings; null with error set
    // when it cannot be prepared. sql must be a text that lives as long as the program (a literal).
    CArchiveStatement* Prepared(const char* sql, std::string& error);
    // Runs a kept statement that returns no rows.
    bool RunPrepared(const char* sql, std::string& error);
    // Upgrades an archive of schema version 1 to this version in one transaction; see Open.
    bool Upgrade(std::string& error, const std::function<void(sqlite3*)>& whileUpgrading);
    bool UpgradeInOneTransaction(std::string& error, const std::function<void(sqlite3*)>& whileUpgrading);
    // Starts a write transaction and readies the item writer for it.
    bool BeginWrite(std::string& error);
    CArchiveItemWriter& Items();

    sqlite3* m_db;
    std::unique_ptr<CArchiveItemWriter> m_items;
    std::atomic<uint64_t> m_interruptions{0};
    std::string m_path;
    std::map<const char*, std::unique_ptr<CArchiveStatement>> m_prepared;
};
