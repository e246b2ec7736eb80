#pragma once

#include "fileio/IFileSystem.h"

// The file seam on POSIX calls. Locks are flock locks, which other programs honour only when they take them too.
// A file system that cannot lock at all (some network and FUSE mounts) opens its files without the lock.
class PosixFileSystem : public IFileSystem {
public:
    // unnamedTemps false makes CreateTemp always use a named temporary file, as a file system without unnamed files
    // has it (for tests of that path).
    explicit PosixFileSystem(bool unnamedTemps = true) : m_unnamedTemps(unnamedTemps) {}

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

private:
    bool m_unnamedTemps;
};
