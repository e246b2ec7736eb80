#include "archive/Archive.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "archive/ArchiveHeader.h"
#include "archive/ArchiveItemWriter.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStatement.h"
#include "lang/Messages.h"

namespace {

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
    m_items.reset();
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
                                         const std::function<void(sqlite3*)>& whileCreating,
                                         const std::function<void(const std::string&)>& notice,
                                         const std::function<void(sqlite3*)>& whileUpgrading)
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
            // Version 1 is told apart once SQLite has the file open: the upgrade writes version 2 in WAL mode, so
            // the file itself may still say 1 while its WAL says 2.
            if (headerVersion != kSchemaVersion && headerVersion != 1) {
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

    bool upgrade = false;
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
        } else if (version == 1 && access == Access::Search) {
            error = Text(Msg::ArchiveOfVersion1, {path});
            return nullptr;
        } else if (version == 1) {
            upgrade = true;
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
    // A page cache that holds the hot pages of item_channel, which takes a recording's items at as many places as
    // it has channels (SQLite allocates it as pages are used, up to this).
    if (!archive->Execute("PRAGMA cache_size = -65536", error))
        return nullptr;
    if (upgrade) {
        if (notice)
            notice(Text(Msg::ArchiveUpgrading, {path}));
        if (!archive->Upgrade(error, whileUpgrading))
            return nullptr;
    }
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
                               ";\nPRAGMA user_version = " + std::to_string(kSchemaVersion) + ";\n" +
                               archive_schema::kRecordingTable + archive_schema::kItemTables +
                               archive_schema::kItemIndex;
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
    if (m_items)
        m_items->Reset();
    return false;
}

void CArchive::Interrupt()
{
    ++m_interruptions;
    // The one SQLite call that is safe from another thread while the connection is in use.
    sqlite3_interrupt(m_db);
}

namespace {

constexpr const char* kRecordingColumns =
    "SELECT id, path, size, modified_ns, head_hash, state, missing, message, items FROM recording";

void RecordingFrom(const CArchiveStatement& select, CArchive::Recording& recording)
{
    recording.m_id = select.Int(0);
    recording.m_path = select.Bytes(1);
    recording.m_size = select.Int(2);
    recording.m_modifiedNs = select.Int(3);
    recording.m_contentHash = static_cast<uint64_t>(select.Int(4));
    const int64_t state = select.Int(5);
    recording.m_state = state == 1   ? CArchive::LoadState::Incomplete
                        : state == 2 ? CArchive::LoadState::Failed
                                     : CArchive::LoadState::Loaded;
    recording.m_missing = select.Int(6) != 0;
    recording.m_message = select.Bytes(7);
    recording.m_items = select.Int(8);
}

} // namespace

bool CArchive::FindRecording(int64_t id, Recording& recording, bool& found, std::string& error)
{
    found = false;
    CArchiveStatement select(m_db, std::string(kRecordingColumns) + " WHERE id = ?1");
    if (!select.Ok()) {
        error = m_path + ": " + select.Error();
        return false;
    }
    select.BindInt(1, id);
    if (select.Step()) {
        RecordingFrom(select, recording);
        found = true;
        return true;
    }
    if (select.Failed()) {
        error = m_path + ": " + select.Error();
        return false;
    }
    return true;
}

bool CArchive::Recordings(std::vector<Recording>& recordings, std::string& error)
{
    recordings.clear();
    CArchiveStatement select(m_db, std::string(kRecordingColumns) + " ORDER BY path");
    if (!select.Ok()) {
        error = m_path + ": " + select.Error();
        return false;
    }
    while (select.Step()) {
        Recording recording;
        RecordingFrom(select, recording);
        recordings.push_back(std::move(recording));
    }
    if (select.Failed()) {
        error = m_path + ": " + select.Error();
        return false;
    }
    return true;
}

bool CArchive::StartSpan(std::string& first, std::string& last, std::string& error)
{
    // Both ends of the item table's key, each found in one step.
    CArchiveStatement select(m_db, "SELECT (SELECT min(start_text) FROM item), (SELECT max(start_text) FROM item)");
    if (!select.Ok() || !select.Step()) {
        error = m_path + ": " + select.Error();
        return false;
    }
    first = select.Bytes(0);
    last = select.Bytes(1);
    return true;
}

bool CArchive::ItemCount(int64_t& count, std::string& error)
{
    CArchiveStatement select(m_db, "SELECT coalesce(sum(items), 0) FROM recording");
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
