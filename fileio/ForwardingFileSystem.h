#pragma once

#include "fileio/IFileSystem.h"

// A file seam that passes every call to another; a seam that changes a few calls (watches reads, holds an open)
// derives from it and overrides those.
class CForwardingFileSystem : public IFileSystem {
public:
    // inner must outlive this.
    explicit CForwardingFileSystem(IFileSystem& inner) : m_inner(inner) {}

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

protected:
    IFileSystem& Inner() const { return m_inner; }

private:
    IFileSystem& m_inner;
};
