#include "archive/Archive.h"

#include <sqlite3.h>

#include "archive/ArchiveItemWriter.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStatement.h"
#include "lang/Messages.h"

// The upgrade of an archive of schema version 1 (one item table that held the three channel texts in every item)
// to this version, in one transaction: a run cut short leaves version 1 whole. The recordings' table is the same in
// both versions and stays; the items are read once, in their order, into the new tables.
bool CArchive::Upgrade(std::string& error, const std::function<void(sqlite3*)>& whileUpgrading)
{
    // Another run upgrading at the same time waits for this transaction and then finds version 2; a search
    // meanwhile (a build of version 1) reads version 1 as it was, the archive being in WAL mode.
    Items().Reset();
    // The whole upgrade is one transaction: a cache that holds it spares SQLite spilling pages to the WAL and
    // reading them back.
    std::string ignored;
    Execute("PRAGMA cache_size = -262144", ignored);
    const bool upgraded = UpgradeInOneTransaction(error, whileUpgrading);
    Execute("PRAGMA cache_size = -65536", ignored);
    return upgraded;
}

bool CArchive::UpgradeInOneTransaction(std::string& error, const std::function<void(sqlite3*)>& whileUpgrading)
{
    if (!Execute("BEGIN EXCLUSIVE", error))
        return false;
    CArchiveStatement version(m_db, "PRAGMA user_version");
    if (!version.Ok() || !version.Step())
        return Rollback(error, version.Error());
    const int64_t found = version.Int(0);
    version.Reset();
    if (found == kSchemaVersion)
        return Commit(error);
    if (found != 1)
        return Rollback(
            error, Text(Msg::ArchiveOtherVersion, {m_path, std::to_string(found), std::to_string(kSchemaVersion)}));
    std::string why;
    if (!Execute("ALTER TABLE item RENAME TO item_version1", error) || !Execute(archive_schema::kItemTables, error))
        return Rollback(error, error);
    {
        CArchiveStatement read(m_db,
                               "SELECT start_text, key, end_text, frequency, level, mode, information, "
                               "audio_start, audio_length, audio_days FROM item_version1 ORDER BY start_text, key");
        if (!read.Ok())
            return Rollback(error, read.Error());
        std::string texts[8];
        while (read.Step()) {
            read.BytesInto(0, texts[0]);
            read.BytesInto(2, texts[1]);
            read.BytesInto(3, texts[2]);
            read.BytesInto(4, texts[3]);
            read.BytesInto(5, texts[4]);
            read.BytesInto(6, texts[5]);
            read.BytesInto(7, texts[6]);
            read.BytesInto(8, texts[7]);
            ArchiveItemTexts item;
            item.m_start = texts[0];
            item.m_end = texts[1];
            item.m_frequency = texts[2];
            item.m_level = texts[3];
            item.m_mode = texts[4];
            item.m_information = texts[5];
            item.m_audioStart = texts[6];
            item.m_audioLength = texts[7];
            item.m_audioDays = read.Int(9);
            if (!Items().Add(read.Int(1), item, why))
                return Rollback(error, why);
        }
        if (read.Failed())
            return Rollback(error, read.Error());
    }
    if (!Items().Flush(why))
        return Rollback(error, why);
    // Made once the items are in: one sort of them, rather than an insert at a random place per item.
    if (!Execute(archive_schema::kItemIndex, error))
        return Rollback(error, error);
    if (!Execute("DROP TABLE item_version1", error) ||
        !Execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str(), error))
        return Rollback(error, error);
    if (whileUpgrading)
        whileUpgrading(m_db);
    if (!Execute("COMMIT", error))
        return Rollback(error, error);
    return true;
}
