#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fileio/FileTypes.h"
#include "fileio/IFile.h"
#include "fileio/ITempFile.h"

// Every file the program reads or writes goes through this: the system's own files (PosixFileSystem, or
// Win32FileSystem on Windows), or files in memory for tests and fuzzers (MemoryFileSystem), which can also fail on
// demand. Paths are UTF-8 texts.
class IFileSystem {
public:
    virtual ~IFileSystem() = default;

    // Opens the existing plain file at path for reading, at position 0, taking lock. Returns null with error set
    // when nothing is there (NotFound), it may not be read (Denied), it is not a plain file (NotRegular: a FIFO or
    // a device is never opened for good, so it cannot hold the caller), or lock is refused (Locked).
    virtual std::unique_ptr<IFile> OpenRead(const std::string& path, FileLock lock, FileError& error) = 0;
    // Opens the plain file at path for writing, at position 0, creating it empty when missing (and create is true)
    // and taking lock; an existing file keeps its contents until the caller truncates it, so a file that another
    // opener holds is never touched. Unlocked, it also opens a device or a FIFO that has a reader, since writing to
    // one is something a user may ask for (/dev/null); a folder never. Returns null with error set on the failures
    // of OpenRead, and NotFound when it is missing and create is false.
    virtual std::unique_ptr<IFile> OpenWrite(const std::string& path, FileLock lock, bool create, FileError& error) = 0;
    // Creates a new plain file at path for writing, readable and writable as a new file of this user is, taking an
    // exclusive lock. Returns null with error set when anything is already at path (Exists) or it cannot be made.
    virtual std::unique_ptr<IFile> CreateNew(const std::string& path, FileError& error) = 0;
    // Creates a new empty file in folder (empty: the working folder) for writing and reading, readable and writable
    // as a new file of this user is, taking an exclusive lock; ITempFile::Keep names it. Where the system can, it
    // has no name at all until then (Linux: O_TMPFILE); elsewhere it has a TempFileName in folder, removed again when
    // the file goes unkept. Returns null with error set when folder is missing or not a folder (NotFound), may not be
    // written (Denied), or the file cannot be made there for another reason.
    virtual std::unique_ptr<ITempFile> CreateTemp(const std::string& folder, FileError& error) = 0;

    // What is at path. followLinks false describes a symbolic link itself (kind Link). Nothing there, or nothing
    // that can be looked at, gives kind None, with error NotFound for the first and the reason for the second.
    virtual PathInfo Stat(const std::string& path, bool followLinks) = 0;
    // Makes the folder path (its parent must exist); ownerOnly makes it usable by this user alone, as a cache
    // folder must be. Returns true when it was made or a folder is already there.
    virtual bool MakeDir(const std::string& path, bool ownerOnly) = 0;
    // The names in folder path, without "." and "..", in no particular order. Returns false, leaving names empty,
    // with error set, when path is not a folder that can be read (NotFound, NotRegular for something else, Denied,
    // Io). A folder whose names can be read but that may not be entered (so nothing in it can be looked at) is
    // refused too, with Denied.
    virtual bool ListDir(const std::string& path, std::vector<std::string>& names, FileError& error) = 0;
    // Puts the file from in the place of to in one step: a reader sees the old file or the new one, never a part.
    // When to exists, from takes its permission bits first; a symbolic link at to is replaced itself, its target
    // left alone. Returns false with error set when it cannot; both files are then as they were.
    virtual bool Replace(const std::string& from, const std::string& to, FileError& error) = 0;
    // Removes the file (not a folder) at path. Returns false when nothing was removed.
    virtual bool Remove(const std::string& path) = 0;
    // Whether this user may make files in folder path (empty: the working folder).
    virtual DirAccess CheckDir(const std::string& path) = 0;

    // The system's own files.
    static IFileSystem& Native();
};
