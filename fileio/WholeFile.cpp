#include "fileio/WholeFile.h"

#include <algorithm>
#include <vector>

CWholeFile::CWholeFile(IFileSystem& files) : m_files(files)
{
}

CWholeFile::~CWholeFile()
{
    Drop();
}

IFile* CWholeFile::Open(const std::string& path, FileLock lock, FileError& error)
{
    Drop();
    error = FileError::None;
    m_path = path;
    const PathInfo here = m_files.Stat(path, false);
    if (here.kind == PathKind::Directory) {
        error = FileError::NotRegular;
        return nullptr;
    }
    // A device or a FIFO is written as it is; a file with other names too is written in place, so that every name
    // keeps showing the same file.
    const bool inPlace = here.kind == PathKind::Other || (here.kind == PathKind::Regular && here.links > 1);
    // A file another opener holds against lock is theirs for now: not replaced under them either.
    if (lock != FileLock::Unlocked && here.kind == PathKind::Regular && !inPlace &&
        !m_files.OpenRead(path, lock, error) && error == FileError::Locked)
        return nullptr;
    error = FileError::None;
    if (!inPlace) {
        m_temp = m_files.CreateTemp(FolderOf(path), error);
        if (m_temp)
            return m_temp.get();
        // No new file can be made beside it. A symbolic link is then left alone: writing through it would change a
        // file somewhere else. So is a name with nothing at it: the same refusal would meet it.
        if (here.kind != PathKind::Regular)
            return nullptr;
    }
    m_inPlace = m_files.OpenWrite(path, lock, true, error);
    // Not truncated at the open, so that a file another opener holds keeps its contents.
    if (m_inPlace && here.kind != PathKind::Other && !m_inPlace->Truncate(0)) {
        error = m_inPlace->Error();
        m_inPlace.reset();
    }
    return m_inPlace.get();
}

bool CWholeFile::Keep(FileError& error)
{
    error = FileError::None;
    if (m_temp) {
        const bool kept = m_temp->Keep(m_path, error);
        m_temp.reset();
        return kept;
    }
    if (!m_inPlace) {
        error = FileError::Invalid;
        return false;
    }
    const bool flushed = m_inPlace->Flush();
    if (!flushed)
        error = m_inPlace->Error();
    const bool closed = m_inPlace->Close();
    if (flushed && !closed)
        error = m_inPlace->Error();
    m_inPlace.reset();
    return flushed && closed;
}

void CWholeFile::Drop()
{
    m_temp.reset();
    if (m_inPlace)
        (void)m_inPlace->Close();
    m_inPlace.reset();
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
#ifdef _WIN32
    const std::size_t back = path.find_last_of('\\');
    const std::size_t cut =
        slash == std::string::npos ? back : (back == std::string::npos ? slash : std::max(slash, back));
#else
    const std::size_t cut = slash;
#endif
    if (cut == std::string::npos)
        return std::string();
    return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

int RemoveLeftovers(const std::string& folder, IFileSystem& files)
{
    std::vector<std::string> names;
    FileError listError = FileError::None;
    if (!files.ListDir(folder, names, listError))
        return 0;
    int removed = 0;
    for (const std::string& name : names) {
        if (!IsTempFileName(name))
            continue;
        const std::string path = folder.empty() ? name : folder + "/" + name;
        if (files.Stat(path, false).kind != PathKind::Regular)
            continue;
        // A write under way holds its file exclusively; a leftover of a killed one is held by nobody.
        FileError error = FileError::None;
        if (!files.OpenRead(path, FileLock::Shared, error))
            continue;
        if (files.Remove(path))
            ++removed;
    }
    return removed;
}
