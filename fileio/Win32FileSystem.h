#pragma once

#include "fileio/IFileSystem.h"

// The file seam on Win32 calls. Locks are the sharing modes of CreateFileW, which every other opener on Windows
// is held to: a shared lock lets others read, an exclusive one lets nobody in, and an unlocked open lets everyone
// read, write and delete beside it. Paths are UTF-8 in the program and UTF-16 at the calls.
class Win32FileSystem : public IFileSystem {
public:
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

    // path as UTF-16 for the Win32 calls. Returns false for a text that is not UTF-8 or holds a NUL.
    static bool Wide(const std::string& path, std::wstring& wide);
    // The UTF-8 form of a UTF-16 text from the system; invalid halves become U+FFFD.
    static std::string Narrow(const wchar_t* wide, size_t length);
};
