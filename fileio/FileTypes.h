#pragma once

#include <cstdint>

// What a call of the file seam can fail with. Each implementation maps its system's errors onto these.
enum class FileError {
    None,
    NotFound,   // nothing at the path, or a folder on the way is missing
    Denied,     // the permission bits, a read-only file system or the system's policy refuse it
    Locked,     // another opener holds a lock that excludes this one
    NotRegular, // a folder, a FIFO, a device or a socket where a plain file is wanted
    Exists,     // something is already at the path
    NoSpace,    // the disk or a quota is full, or the file reached its size limit
    Io,         // the device failed to read or write
    Invalid,    // a name the system cannot take (an embedded NUL), or a call the file's state does not allow
    Other,
};

// The system's words for error in the process's language, for messages ("No space left on device").
const char* FileErrorText(FileError error);

// What lies at a path, as seen without opening it.
enum class PathKind { None, Regular, Directory, Link, Other };

// Two names of one file have the same identity (a hard link, a symbolic link followed, a path written another way).
struct FileId {
    uint64_t device = 0;
    uint64_t index = 0;
    bool operator==(const FileId&) const = default;
};

struct PathInfo {
    PathKind kind = PathKind::None;
    int64_t size = 0;
    int64_t modifiedNs = 0; // nanoseconds since 1970-01-01 UTC
    FileId id;
    uint32_t links = 0; // names the file has (hard links); 0 when nothing is there
    // With kind None, why: NotFound when nothing is there; anything else (Denied for a folder on the way that may
    // not be entered) when the path could not be looked at, so that something may still be there.
    FileError error = FileError::None;
};

// How an open file is shared with other openers. A shared lock admits other shared openers and no exclusive one; an
// exclusive lock admits nobody. Unlocked takes no lock and is refused by nobody.
enum class FileLock { Unlocked, Shared, Exclusive };

// Whether this user may make files in a folder.
enum class DirAccess {
    Writable,
    WriteProtected, // the folder is there but may not be written by this user
    Unusable,       // missing, not a folder, or refused for another reason
};
