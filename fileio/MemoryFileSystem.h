#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "fileio/IFileSystem.h"

// Files in memory, for tests and fuzzers, with the failures a real disk has on demand: short reads, a read error
// at an offset, a disk that fills up, a failing flush or close, files and folders that may not be read or written.
// Paths are plain texts: "a/b.wav" lies in folder "a"; the root folder ("" or "/") always exists. Symbolic links
// are followed up to eight deep; a name in a folder holds at most 255 bytes. A temporary file (CreateTemp) has a TempFileName in its folder until it is kept.
// Safe to use from several threads.
class MemoryFileSystem : public IFileSystem {
public:
    // Failures of one file, set with SetFaults.
    struct Faults {
        size_t maxRead = 0;       // a read hands out at most this many bytes (0: as many as asked)
        int64_t readErrorAt = -1; // a read that would reach this offset fails with Io (-1: never)
        bool failFlush = false;   // Flush fails with Io
        bool failClose = false;   // Close fails with Io
    };

    MemoryFileSystem();
    ~MemoryFileSystem() override;

    // Puts a plain file with bytes at path, making its folders; replaces what was there.
    void AddFile(const std::string& path, const std::string& bytes);
    // Makes the folder path and the folders above it.
    void AddDir(const std::string& path);
    // A symbolic link at path pointing to target (followed as a path of this file system).
    void AddLink(const std::string& path, const std::string& target);
    // A second name for the file at existing: both names then share the same bytes.
    bool AddHardLink(const std::string& existing, const std::string& path);
    // Something at path that is neither a file nor a folder (a FIFO, a device).
    void AddSpecial(const std::string& path);
    // The bytes of the plain file at path (links followed); empty when there is none.
    std::string Contents(const std::string& path) const;
    bool Exists(const std::string& path) const;
    // Every path that holds something, in order; for tests that check nothing was left behind.
    std::vector<std::string> Paths() const;

    void SetFaults(const std::string& path, const Faults& faults);
    // The failures every temporary file made by CreateTemp from now on has (failFlush and failClose make its Keep
    // fail).
    void SetTempFaults(const Faults& faults);
    // The permission bits of path (only 0400 read, 0200 write, 0100 enter and the rest kept as given matter): a file
    // without 0400 cannot be opened for reading, one without 0200 not for writing; a folder without 0200 takes no new
    // names, one without 0400 cannot be listed, one without 0100 neither listed nor looked into.
    void SetMode(const std::string& path, uint32_t mode);
    uint32_t Mode(const std::string& path) const;
    // The disk takes this many more bytes across all files, then fails writes with NoSpace (-1: no end).
    void SetSpaceLeft(int64_t bytes);

    std::unique_ptr<IFile> OpenRead(const std::string& path, FileLock lock, FileError& error) override;
    std::unique_ptr<IFile> OpenWrite(const std::string& path, FileLock lock, bool create, FileError& error) override;
    std::unique_ptr<IFile> CreateNew(const std::string& path, FileError& error) override;
    std::unique_ptr<ITempFile> CreateTemp(const std::string& folder, FileError& error) override;
    PathInfo Stat(const std::string& path, bool followLinks) override;
    bool MakeDir(const std::string& path, bool ownerOnly) override;
    bool ListDir(const std::string& path, std::vector<std::string>& names, FileError& error) override;
    bool Replace(const std::string& from, const std::string& to, FileError& error) override;
    bool Remove(const std::string& path) override;
    DirAccess CheckDir(const std::string& path) override;

    struct Node;

private:
    class File;

    std::shared_ptr<Node> Find(const std::string& path, bool followLinks) const;
    std::string Resolve(const std::string& path) const;
    bool ParentWritable(const std::string& path, FileError& error) const;
    bool ReplaceLocked(const std::string& from, const std::string& to, FileError& error);
    // Whether every folder above name (a normal path) may be entered.
    bool Reachable(const std::string& name) const;
    std::unique_ptr<IFile> Open(const std::string& path, FileLock lock, bool write, bool create, bool exclusive,
                                FileError& error);

    mutable std::mutex m_lock;
    std::map<std::string, std::shared_ptr<Node>> m_nodes;
    int64_t m_spaceLeft = -1;
    Faults m_tempFaults;
    uint64_t m_nextIndex = 1;
};
