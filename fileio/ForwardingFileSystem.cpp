/*
 * Passes each IFileSystem call unchanged to the inner file system given at construction, returning
 * its result and leaving its error out-parameter as the inner call set it. Nothing is done before
 * or after any call, so a derived seam that overrides one method still gets the inner behaviour
 * for all the others, and an override reaches the inner call through Inner().
 */
#include "fileio/ForwardingFileSystem.h"

std::unique_ptr<IFile> CForwardingFileSystem::OpenRead(const std::string& path, FileLock lock, FileError& error)
{
    return m_inner.OpenRead(path, lock, error);
}

std::unique_ptr<IFile> CForwardingFileSystem::OpenWrite(const std::string& path, FileLock lock, bool create,
                                                        FileError& error)
{
    return m_inner.OpenWrite(path, lock, create, error);
}

std::unique_ptr<IFile> CForwardingFileSystem::CreateNew(const std::string& path, FileError& error)
{
    return m_inner.CreateNew(path, error);
}

// The temporary file comes from the inner system, so its Keep, and its removal when unkept, go
// there directly and not through this seam.
std::unique_ptr<ITempFile> CForwardingFileSystem::CreateTemp(const std::string& folder, FileError& error)
{
    return m_inner.CreateTemp(folder, error);
}

PathInfo CForwardingFileSystem::Stat(const std::string& path, bool followLinks)
{
    return m_inner.Stat(path, followLinks);
}

bool CForwardingFileSystem::MakeDir(const std::string& path, bool ownerOnly)
{
    return m_inner.MakeDir(path, ownerOnly);
}

bool CForwardingFileSystem::ListDir(const std::string& path, std::vector<std::string>& names, FileError& error)
{
    return m_inner.ListDir(path, names, error);
}

bool CForwardingFileSystem::Replace(const std::string& from, const std::string& to, FileError& error)
{
    return m_inner.Replace(from, to, error);
}

bool CForwardingFileSystem::Remove(const std::string& path)
{
    return m_inner.Remove(path);
}

DirAccess CForwardingFileSystem::CheckDir(const std::string& path)
{
    return m_inner.CheckDir(path);
}
