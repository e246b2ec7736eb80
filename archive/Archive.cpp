#include "archive/Archive.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

#include "archive/ArchiveHeader.h"
#include "archive/ArchiveStatement.h"
#include "decode/ClipStart.h"
#include "decode/TextNumber.h"
#include "lang/Messages.h"

namespace {

// The tables of schema version 1. head_hash holds the XXH3 hash of the recording's whole content, which tells a
// moved recording from another of the same size (earlier builds kept the hash of the first MiB there: the same value
// for recordings up to a MiB; a longer recording indexed by such a build and moved later matches nothing, so it is
// indexed as new under its new path and its old entry marked missing, never taken for another). Items are kept in the order of their Start text (the order of every search), so
// a range of times is one run of the table; key is the recording's id times 2^32 plus the item's row in the
// recording's list. A recording keeps the smallest and the largest Start text of its items, so its items are found
// (to be replaced or removed) in that run of the table without an index of their own. The eight texts are blobs,
// stored and compared byte for byte as the decoder wrote them.
constexpr const char* kCreateSchema = R"SQL(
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

bool PragmaInt(sqlite3* db, const char* sql, int64_t& value, int& code)
{
    sqlite3_stmt* statement = nullptr;
    code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
        if (code == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
            code = SQLITE_OK;
        }
    }
    if (code != SQLITE_OK)
        code = sqlite3_extended_errcode(db);
    sqlite3_finalize(statement);
    return code == SQLITE_OK;
}

// A number read from a field, scaled and rounded to an integer; 0 for what is no finite number in range.
int64_t ScaledInteger(double value, double scale)
{
    const double scaled = std::round(value * scale);
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e15)
        return 0;
    return static_cast<int64_t>(scaled);
}

constexpr int64_t kRowBits = 32;

std::string VersionMessage(const std::string& path, int64_t version)
{
    return Text(Msg::ArchiveOtherVersion, {path, std::to_string(version), std::to_string(CArchive::kSchemaVersion)});
}

} // namespace

CArchive::CArchive(sqlite3* db, std::string path) : m_db(db), m_path(std::move(path))
{
}

CArchive::~CArchive()
{
    m_prepared.clear();
    sqlite3_close_v2(m_db);
}

namespace {

// A file name as an SQLite URI ("file:" and the path with every byte that could be read as URI syntax escaped).
std::string FileUri(const std::string& path)
{
    std::string uri = "file:";
    std::string name = path;
    std::replace(name.begin(), name.end(), '\\', '/');
    // A Windows drive path takes the form file:///C:/...
    if (name.size() >= 2 && name[1] == ':')
        uri += "///";
    static const char kHex[] = "0123456789ABCDEF";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || std::strchr("/-._~:", c) != nullptr) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}

// Whether the database on db holds no schema at all and no mark of ours or another program's: a new file, or one
// whose creation was cut short.
bool HoldsNothing(sqlite3* db, int& code)
{
    int64_t applicationId = 0;
    int64_t version = 0;
    int64_t objects = 0;
    return PragmaInt(db, "PRAGMA application_id", applicationId, code) &&
           PragmaInt(db, "PRAGMA user_version", version, code) &&
           PragmaInt(db, "SELECT count(*) FROM sqlite_master", objects, code) && applicationId == 0 && version == 0 &&
           objects == 0;
}

} // namespace

std::unique_ptr<CArchive> CArchive::Open(const std::string& path, Access access, std::string& error, IFileSystem& files,
                                         const std::function<void(sqlite3*)>& whileCreating)
{
    const PathInfo info = files.Stat(path, true);
    bool create = false;
    int64_t headerApplicationId = 0;
    int64_t headerVersion = 0;
    // SQLite's rollback journal beside the file, left by a creation cut short: the file may then be short, or hold
    // pages that the journal takes back.
    bool journalPresent = false;
    bool walPresent = false;
    if (info.kind == PathKind::None && info.error != FileError::NotFound) {
        error = Text(Msg::ArchiveCanNotReadBecause, {path, FileErrorText(info.error)});
        return nullptr;
    }
    if (info.kind == PathKind::None) {
        if (access == Access::Search) {
            error = Text(Msg::ArchiveNoSuch, {path});
            return nullptr;
        }
        create = true;
    } else if (info.kind != PathKind::Regular) {
        error = Text(Msg::ArchiveNotPlainFile, {path});
        return nullptr;
    } else {
        const PathInfo wal = files.Stat(path + "-wal", true);
        const PathInfo journal = files.Stat(path + "-journal", true);
        walPresent = wal.kind == PathKind::Regular && wal.size > 0;
        journalPresent = journal.kind == PathKind::Regular && journal.size > 0;
        // A creation cut short after SQLite wrote some of the new pages (page 1, with our marks, may be among them
        // or not): SQLite puts the file back to empty when it opens it, and the archive is then made afresh.
        const bool cutCreation = journalPresent && JournalOfACreation(path + "-journal", files);
        if (cutCreation && access == Access::Search) {
            error = Text(Msg::ArchiveNotYet, {path});
            return nullptr;
        }
        switch (cutCreation ? ArchiveHeader::Sqlite
                            : CheckArchiveHeader(path, info.size, walPresent || journalPresent, files,
                                                 headerApplicationId, headerVersion)) {
        case ArchiveHeader::Empty:
            if (access == Access::Search) {
                error = Text(Msg::ArchiveEmptyFile, {path});
                return nullptr;
            }
            create = true;
            break;
        case ArchiveHeader::Unreadable:
            error = Text(Msg::ArchiveCanNotRead, {path});
            return nullptr;
        case ArchiveHeader::NotSqlite:
            error = Text(Msg::ArchiveNotSqlite, {path});
            return nullptr;
        case ArchiveHeader::Damaged:
            error = Text(Msg::ArchiveShorterThanHeader, {path});
            return nullptr;
        case ArchiveHeader::Sqlite:
            if (cutCreation)
                break;
            if (headerApplicationId != kApplicationId) {
                error = Text(Msg::ArchiveForeign, {path});
                return nullptr;
            }
            if (headerVersion != kSchemaVersion) {
                error = VersionMessage(path, headerVersion);
                return nullptr;
            }
            break;
        }
    }

    // No locking inside SQLite: one connection serves one thread at a time.
    int flags = (access == Access::Search ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    std::unique_ptr<CArchive> archive;
    const auto connect = [&](const std::string& name, int how) {
        archive.reset();
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(name.c_str(), &db, how, nullptr) != SQLITE_OK) {
            error = Text(Msg::ArchiveCanNotOpen, {path, db != nullptr ? sqlite3_errmsg(db) : Text(Msg::OutOfMemory)});
            sqlite3_close_v2(db);
            return false;
        }
        archive.reset(new CArchive(db, path));
        // Another connection writing (an index run) holds the lock only for one recording's transaction.
        sqlite3_busy_timeout(db, 10000);
        sqlite3_extended_result_codes(db, 1);
        return true;
    };
    // A search of an archive this user may not write (its folder or the file itself): SQLite cannot make, or must
    // not leave behind, the shared-memory and WAL files that a WAL database is read through (left by this user
    // beside another's read-only archive, they could keep its owner from indexing). The database is then opened as
    // immutable, which reads the file alone, takes no lock and writes nothing anywhere. That is safe only while the
    // file alone holds every committed transaction, so it is done only when no WAL file with content lies beside
    // it: an index run in progress always has one, and one that ended has put everything back into the file and
    // removed it. An index run can start there only for another user who may write it; such a run during this
    // search is the one case where the search may see an older state or stop with an error, never a change to the
    // archive.
    bool immutable = false;
    if (access == Access::Search && !create && !walPresent) {
        const std::size_t slash = path.find_last_of("/\\");
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
        FileError writeError = FileError::None;
        immutable = files.CheckDir(folder) == DirAccess::WriteProtected ||
                    (!files.OpenWrite(path, FileLock::Unlocked, false, writeError) && writeError == FileError::Denied);
    }
    if (!connect(immutable ? FileUri(path) + "?immutable=1" : path, immutable ? flags | SQLITE_OPEN_URI : flags))
        return nullptr;

    if (!create) {
        int64_t applicationId = 0;
        int64_t version = 0;
        int code = SQLITE_OK;
        bool read = PragmaInt(archive->m_db, "PRAGMA application_id", applicationId, code);
        read = read && PragmaInt(archive->m_db, "PRAGMA user_version", version, code);
        if (!read) {
            if ((code & 0xFF) == SQLITE_NOTADB)
                error = Text(Msg::ArchiveNotSqlite, {path});
            else if ((code & 0xFF) == SQLITE_CORRUPT)
                error = Text(Msg::ArchiveDamaged, {path});
            else
                error = Text(Msg::ArchiveCanNotReadBecause, {path, sqlite3_errmsg(archive->m_db)});
            return nullptr;
        }
        // A creation cut short: SQLite has taken back what its journal held, and nothing is left of any schema.
        if (access == Access::Index && applicationId == 0 && version == 0 && journalPresent &&
            HoldsNothing(archive->m_db, code)) {
            create = true;
        } else if (applicationId != kApplicationId) {
            error = Text(Msg::ArchiveForeign, {path});
            return nullptr;
        } else if (version != kSchemaVersion) {
            error = VersionMessage(path, version);
            return nullptr;
        }
    }
    if (access == Access::Search) {
        if (!archive->Execute("PRAGMA query_only = 1", error))
            return nullptr;
        return archive;
    }
    if (create && !archive->Create(error, whileCreating))
        return nullptr;
    // WAL: searches go on while this connection writes. NORMAL keeps the database whole after a crash or a kill at
    // any moment; only the last transactions may be lost when the machine itself goes down.
    if (!archive->Execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", error))
        return nullptr;
    return archive;
}

bool CArchive::Create(std::string& error, const std::function<void(sqlite3*)>& whileCreating)
{
    // The page size takes effect only on a database without pages, and must be set before the first write. The
    // exclusive transaction makes a second run that creates the same archive at the same time wait (the busy
    // timeout) until this one has committed; it then finds the schema made and leaves it.
    if (!Execute("PRAGMA page_size = 16384", error) || !Execute("BEGIN EXCLUSIVE", error))
        return false;
    int code = SQLITE_OK;
    if (!HoldsNothing(m_db, code)) {
        int64_t applicationId = 0;
        int64_t version = 0;
        const bool read = PragmaInt(m_db, "PRAGMA application_id", applicationId, code) &&
                          PragmaInt(m_db, "PRAGMA user_version", version, code);
        if (!read) {
            error = Text(Msg::ArchiveCanNotReadBecause, {m_path, sqlite3_errmsg(m_db)});
            return Rollback(error, error);
        }
        if (applicationId != kApplicationId) {
            error = Text(Msg::ArchiveForeign, {m_path});
            return Rollback(error, error);
        }
        if (version != kSchemaVersion) {
            Rollback(error, "");
            error = VersionMessage(m_path, version);
            return false;
        }
        return Commit(error);
    }
    const std::string schema = std::string("PRAGMA application_id = ") + std::to_string(kApplicationId) +
                               ";\nPRAGMA user_version = " + std::to_string(kSchemaVersion) + ";\n" + kCreateSchema;
    if (!Execute(schema.c_str(), error))
        return Rollback(error, error);
    if (whileCreating)
        whileCreating(m_db);
    if (!Execute("COMMIT", error))
        return Rollback(error, error);
    return true;
}

bool CArchive::Execute(const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = m_path + ": " + (message != nullptr ? message : sqlite3_errmsg(m_db));
    sqlite3_free(message);
    return false;
}

bool CArchive::Rollback(std::string& error, const std::string& why)
{
    if (&why != &error)
        error = m_path + ": " + why;
    if (sqlite3_get_autocommit(m_db) == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

void CArchive::Interrupt()
{
    // The one SQLite call that is safe from another thread while the connection is in use.
    sqlite3_interrupt(m_db);
}

bool CArchive::Recordings(std::vector<Recording>& recordings, std::string& error)
{
    recordings.clear();
    CArchiveStatement select(m_db, "SELECT id, path, size, modified_ns, head_hash, state, missing, message, items "
                                   "FROM recording ORDER BY path");
    if (!select.Ok()) {
        error = m_path + ": " + select.Error();
        return false;
    }
    while (select.Step()) {
        Recording recording;
        recording.m_id = select.Int(0);
        recording.m_path = select.Bytes(1);
        recording.m_size = select.Int(2);
        recording.m_modifiedNs = select.Int(3);
        recording.m_contentHash = static_cast<uint64_t>(select.Int(4));
        const int64_t state = select.Int(5);
        recording.m_state = state == 1 ? LoadState::Incomplete : state == 2 ? LoadState::Failed : LoadState::Loaded;
        recording.m_missing = select.Int(6) != 0;
        recording.m_message = select.Bytes(7);
        recording.m_items = select.Int(8);
        recordings.push_back(std::move(recording));
    }
    if (select.Failed()) {
        error = m_path + ": " + select.Error();
        return false;
    }
    return true;
}

bool CArchive::ItemCount(int64_t& count, std::string& error)
{
    CArchiveStatement select(m_db, "SELECT count(*) FROM item");
    if (!select.Ok() || !select.Step()) {
        error = m_path + ": " + select.Error();
        return false;
    }
    count = select.Int(0);
    return true;
}

bool CArchive::DataVersion(int64_t& version, std::string& error)
{
    int64_t value = 0;
    int code = SQLITE_OK;
    if (!PragmaInt(m_db, "PRAGMA data_version", value, code)) {
        error = m_path + ": " + sqlite3_errmsg(m_db);
        return false;
    }
    version = value;
    return true;
}

bool CArchive::Store(Recording& recording, const LogList& items, std::string& error,
                     const std::function<void()>& beforeCommit)
{
    if (!Begin(error) || !Put(recording, items, error))
        return false;
    if (beforeCommit)
        beforeCommit();
    return Commit(error);
}

bool CArchive::Begin(std::string& error)
{
    return RunPrepared("BEGIN IMMEDIATE", error);
}

void CArchive::Abandon()
{
    if (sqlite3_get_autocommit(m_db) == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool CArchive::Commit(std::string& error)
{
    if (RunPrepared("COMMIT", error))
        return true;
    if (sqlite3_get_autocommit(m_db) == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool CArchive::Put(Recording& recording, const LogList& items, std::string& error)
{
    if (items.size() >= (std::size_t{1} << kRowBits))
        return Rollback(error, Text(Msg::ArchiveTooManyItems, {recording.m_path}));
    int64_t id = 0;
    std::string oldFirst;
    std::string oldLast;
    CArchiveStatement* find = Prepared("SELECT id, first_start, last_start FROM recording WHERE path = ?1", error);
    if (find == nullptr)
        return Rollback(error, error);
    find->BindText(1, recording.m_path);
    if (find->Step()) {
        id = find->Int(0);
        find->BytesInto(1, oldFirst);
        find->BytesInto(2, oldLast);
    } else if (find->Failed()) {
        return Rollback(error, find->Error());
    }
    find->Reset();
    std::string_view first;
    std::string_view last;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string_view start = items[i].size() > LogStart ? std::string_view(items[i][LogStart]) : "";
        if (i == 0 || start < first)
            first = start;
        if (i == 0 || start > last)
            last = start;
    }

    const int state = static_cast<int>(recording.m_state);
    if (id != 0) {
        CArchiveStatement* update =
            Prepared("UPDATE recording SET size = ?1, modified_ns = ?2, head_hash = ?3, state = ?4, missing = 0, "
                     "message = ?5, items = ?6, first_start = ?8, last_start = ?9 WHERE id = ?7",
                     error);
        if (update == nullptr || !ClearItems(id, oldFirst, oldLast, error))
            return Rollback(error, error);
        update->BindInt(1, recording.m_size);
        update->BindInt(2, recording.m_modifiedNs);
        update->BindInt(3, static_cast<int64_t>(recording.m_contentHash));
        update->BindInt(4, state);
        update->BindText(5, recording.m_message);
        update->BindInt(6, static_cast<int64_t>(items.size()));
        update->BindInt(7, id);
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
        if (id <= 0 || id >= (int64_t{1} << 30))
            return Rollback(error, Text(Msg::ArchiveNumberOutOfRange));
    }

    CArchiveStatement* insert =
        Prepared("INSERT INTO item(start_text, key, end_text, frequency, level, mode, information, audio_start, "
                 "audio_length, frequency_hz, level_value, mode_no, position_cs, audio_days, length_ms) "
                 "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)",
                 error);
    if (insert == nullptr)
        return Rollback(error, error);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const LogItem& item = items[i];
        const auto field = [&](int f) -> std::string_view {
            return static_cast<std::size_t>(f) < item.size() ? std::string_view(item[f]) : std::string_view();
        };
        // Run leaves the statement reset; every parameter is bound again here.
        insert->BindBlobInPlace(1, field(LogStart));
        insert->BindInt(2, (id << kRowBits) | static_cast<int64_t>(i + 1));
        insert->BindBlobInPlace(3, field(LogEnd));
        insert->BindBlobInPlace(4, field(LogFrequency));
        insert->BindBlobInPlace(5, field(LogLevel));
        insert->BindBlobInPlace(6, field(LogMode));
        insert->BindBlobInPlace(7, field(LogInformation));
        insert->BindBlobInPlace(8, field(LogAudioStart));
        insert->BindBlobInPlace(9, field(LogAudioLength));
        insert->BindInt(10, ScaledInteger(ReadNumber(field(LogFrequency)), 1e6));
        insert->BindDouble(11, ReadNumber(field(LogLevel)));
        insert->BindInt(12, GetModeNo(field(LogMode)));
        insert->BindInt(13, ScaledInteger(item.size() > LogAudioStart ? ClipStartSeconds(item)
                                                                      : static_cast<double>(item.AudioDays()) * 86400.0,
                                          100.0));
        insert->BindInt(14, item.AudioDays());
        insert->BindInt(15, ScaledInteger(ReadNumber(field(LogAudioLength)), 1000.0));
        if (!insert->Run()) {
            const std::string why = insert->Error();
            insert->Reset();
            return Rollback(error, why);
        }
    }
    // The item's bytes were bound in place: nothing may point at them once this returns.
    insert->Reset();
    recording.m_id = id;
    recording.m_items = static_cast<int64_t>(items.size());
    recording.m_missing = false;
    return true;
}

CArchiveStatement* CArchive::Prepared(const char* sql, std::string& error)
{
    std::unique_ptr<CArchiveStatement>& statement = m_prepared[sql];
    if (!statement) {
        statement = std::make_unique<CArchiveStatement>(m_db, sql);
        if (!statement->Ok()) {
            error = m_path + ": " + statement->Error();
            statement.reset();
            return nullptr;
        }
    }
    statement->Reset();
    return statement.get();
}

bool CArchive::RunPrepared(const char* sql, std::string& error)
{
    CArchiveStatement* statement = Prepared(sql, error);
    if (statement == nullptr)
        return false;
    if (statement->Run())
        return true;
    error = m_path + ": " + statement->Error();
    return false;
}

bool CArchive::Move(int64_t id, const std::string& path, int64_t size, int64_t modifiedNs, std::string& error)
{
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
    if (!RunPrepared("BEGIN IMMEDIATE", error))
        return false;
    CArchiveStatement* find = Prepared("SELECT first_start, last_start FROM recording WHERE id = ?1", error);
    if (find == nullptr)
        return Rollback(error, error);
    find->BindInt(1, id);
    std::string first;
    std::string last;
    if (find->Step()) {
        find->BytesInto(0, first);
        find->BytesInto(1, last);
    } else if (find->Failed()) {
        return Rollback(error, find->Error());
    }
    find->Reset();
    CArchiveStatement* recording = Prepared("DELETE FROM recording WHERE id = ?1", error);
    if (recording == nullptr || !ClearItems(id, first, last, error))
        return Rollback(error, error);
    recording->BindInt(1, id);
    if (!recording->Run())
        return Rollback(error, recording->Error());
    if (RunPrepared("COMMIT", error))
        return true;
    if (sqlite3_get_autocommit(m_db) == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool CArchive::ClearItems(int64_t id, std::string_view first, std::string_view last, std::string& error)
{
    CArchiveStatement* clear =
        Prepared("DELETE FROM item WHERE start_text BETWEEN ?1 AND ?2 AND key BETWEEN ?3 AND ?4", error);
    if (clear == nullptr)
        return false;
    clear->BindBlob(1, first);
    clear->BindBlob(2, last);
    clear->BindInt(3, id << kRowBits);
    clear->BindInt(4, (id << kRowBits) | ((int64_t{1} << kRowBits) - 1));
    if (clear->Run())
        return true;
    error = m_path + ": " + clear->Error();
    return false;
}
