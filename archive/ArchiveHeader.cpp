#include "archive/ArchiveHeader.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

namespace {

constexpr std::size_t kSqliteHeaderSize = 100;
constexpr char kSqliteMagic[] = "SQLite format 3";

uint32_t BigEndian(const unsigned char* bytes, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

ArchiveHeader CheckArchiveHeader(const std::string& path, int64_t size, bool walPresent, IFileSystem& files,
                                 int64_t& applicationId, int64_t& version)
{
    if (size == 0)
        return ArchiveHeader::Empty;
    FileError error = FileError::None;
    std::unique_ptr<IFile> file = files.OpenRead(path, FileLock::Unlocked, error);
    if (!file)
        return ArchiveHeader::Unreadable;
    unsigned char header[kSqliteHeaderSize] = {};
    bool failed = false;
    const std::size_t got = ReadFull(*file, header, sizeof header, failed);
    if (failed)
        return ArchiveHeader::Unreadable;
    if (got < sizeof header || std::string_view(reinterpret_cast<const char*>(header), sizeof kSqliteMagic) !=
                                   std::string_view(kSqliteMagic, sizeof kSqliteMagic))
        return ArchiveHeader::NotSqlite;
    uint32_t pageSize = BigEndian(header + 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return ArchiveHeader::NotSqlite;
    // The fields SQLite keeps for its user in the header: ours set them when the archive is made, before it ever
    // goes into WAL mode, so the file itself always holds them; only the upgrade from schema version 1 changes the
    // version later, in WAL mode, so a file that says 1 may have a WAL that says 2.
    version = static_cast<int32_t>(BigEndian(header + 60, 4));
    applicationId = static_cast<int32_t>(BigEndian(header + 68, 4));
    if (walPresent)
        return ArchiveHeader::Sqlite;
    // The length now, not when the caller looked: another run may have finished making the archive meanwhile.
    const int64_t length = file->Size();
    if (length >= 0)
        size = length;
    const uint32_t pages = BigEndian(header + 28, 4);
    const bool pagesValid = pages != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4);
    if (size < static_cast<int64_t>(pageSize) ||
        (pagesValid && size < static_cast<int64_t>(pages) * static_cast<int64_t>(pageSize)))
        return ArchiveHeader::Damaged;
    return ArchiveHeader::Sqlite;
}

bool JournalOfACreation(const std::string& path, IFileSystem& files)
{
    static constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    FileError error = FileError::None;
    std::unique_ptr<IFile> file = files.OpenRead(path, FileLock::Unlocked, error);
    if (!file)
        return false;
    // The journal's header: the magic, the record count, the checksum seed, then the database's page count before
    // the transaction.
    unsigned char header[20] = {};
    bool failed = false;
    if (ReadFull(*file, header, sizeof header, failed) != sizeof header || failed)
        return false;
    return std::equal(std::begin(kJournalMagic), std::end(kJournalMagic), header) && BigEndian(header + 16, 4) == 0;
}
