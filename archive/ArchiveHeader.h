#pragma once

#include <cstdint>
#include <string>

#include "fileio/IFileSystem.h"

// What an archive's file looks like before SQLite ever opens it: a file that is not a database, or one cut shorter
// than its header says, must be refused before SQLite opens it for writing. Read through the file seam; nothing is
// written.

// What CheckArchiveHeader found.
enum class ArchiveHeader {
    Empty,      // no bytes at all: a new archive may be made there
    Sqlite,     // an SQLite database whose header and length agree
    NotSqlite,  // no SQLite header (another format, text, a short file)
    Damaged,    // an SQLite header, but the file is shorter than it says
    Unreadable, // could not be opened or read
};

// Looks at the header of the file at path, size bytes long when its caller looked, as SQLite would. walPresent:
// SQLite's WAL (or rollback journal) beside it holds pages, which a later open puts back, so the file itself may be
// short then and its length is not checked. For Sqlite and Damaged, applicationId and version get the header's
// application id and user version fields; they are left alone for the other results.
ArchiveHeader CheckArchiveHeader(const std::string& path, int64_t size, bool walPresent, IFileSystem& files,
                                 int64_t& applicationId, int64_t& version);

// Whether the file at path is SQLite's rollback journal of a transaction begun on a database without pages: a
// creation cut short. Whatever the database file holds then was written by that transaction alone, and SQLite takes
// it all back before anything reads the file, so nothing in it can be another program's. False also when it cannot
// be opened or read.
bool JournalOfACreation(const std::string& path, IFileSystem& files);
