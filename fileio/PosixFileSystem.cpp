#include "fileio/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

FileError FromErrno(int code)
{
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return FileError::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return FileError::Denied;
    case EWOULDBLOCK:
        return FileError::Locked;
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return FileError::NotRegular;
    case EEXIST:
        return FileError::Exists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileError::NoSpace;
    case EIO:
        return FileError::Io;
    case EINVAL:
    case ENAMETOOLONG:
    case ELOOP:
        return FileError::Invalid;
    default:
        return FileError::Other;
    }
}

bool HasNul(const std::string& path)
{
    return path.find('\0') != std::string::npos;
}

// folder/name, the working folder for an empty folder.
std::string InFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Another name of the open file fd, through /proc: linkat with AT_EMPTY_PATH would need a privilege users lack.
std::string FdPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// An open file. One made by CreateTemp knows the folder it belongs in and, when it has one, its temporary name.
class PosixFile : public ITempFile {
public:
    explicit PosixFile(int fd) : m_fd(fd) {}
    PosixFile(int fd, std::string folder, std::string tempPath)
        : m_fd(fd), m_temp(true), m_folder(std::move(folder)), m_tempPath(std::move(tempPath))
    {
    }
    ~PosixFile() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        DropName();
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    int64_t Read(void* buffer, size_t count) override
    {
        if (m_fd < 0)
            return Fail(EBADF), -1;
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, count);
            if (got >= 0)
                return Succeed(), got;
            if (errno != EINTR)
                return Fail(errno), -1;
        }
    }

    bool WriteAll(const void* buffer, size_t count) override
    {
        if (m_fd < 0)
            return Fail(EBADF);
        const auto* in = static_cast<const uint8_t*>(buffer);
        size_t done = 0;
        while (done < count) {
            const ssize_t put = ::write(m_fd, in + done, count - done);
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return Fail(errno);
            }
            // A write that takes nothing will take nothing next time either.
            if (put == 0)
                return Fail(ENOSPC);
            done += static_cast<size_t>(put);
        }
        return Succeed();
    }

    bool Seek(int64_t offset) override
    {
        if (offset < 0)
            return Fail(EINVAL);
        if (m_fd < 0 || ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0)
            return Fail(m_fd < 0 ? EBADF : errno);
        return Succeed();
    }

    int64_t Tell() override
    {
        const off_t here = m_fd < 0 ? -1 : ::lseek(m_fd, 0, SEEK_CUR);
        if (here < 0)
            return Fail(m_fd < 0 ? EBADF : errno), -1;
        return Succeed(), here;
    }

    int64_t Size() override
    {
        struct stat st {};
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
            return Fail(m_fd < 0 ? EBADF : errno), -1;
        return Succeed(), st.st_size;
    }

    bool Truncate(int64_t size) override
    {
        if (size < 0)
            return Fail(EINVAL);
        int result;
        do
            result = m_fd < 0 ? -1 : ::ftruncate(m_fd, static_cast<off_t>(size));
        while (result != 0 && errno == EINTR && m_fd >= 0);
        return result == 0 ? Succeed() : Fail(m_fd < 0 ? EBADF : errno);
    }

    bool Flush() override
    {
        if (m_fd < 0)
            return Fail(EBADF);
        // A file system that cannot sync (a pipe-like special file) has nothing more to put on a disk.
        if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
            return Fail(errno);
        return Succeed();
    }

    bool Close() override
    {
        if (m_fd < 0)
            return Fail(EBADF);
        const int fd = m_fd;
        m_fd = -1;
        // The descriptor is gone after close whatever it says, EINTR included: never close it twice.
        const bool closed = ::close(fd) == 0 ? Succeed() : Fail(errno == EINTR ? EIO : errno);
        // A temporary file closed unkept is dropped.
        DropName();
        return closed;
    }

    bool Keep(const std::string& path, FileError& error) override
    {
        if (!m_temp || m_fd < 0 || HasNul(path)) {
            Fail(m_fd < 0 ? EBADF : EINVAL);
            return Drop(error);
        }
        // The old file's permission bits, its target's for a link, as Replace gives them.
        struct stat old {};
        if (::stat(path.c_str(), &old) == 0 && ::fchmod(m_fd, old.st_mode & 07777) != 0)
            return Fail(errno), Drop(error);
        if (!Flush())
            return Drop(error);
        // An unnamed file gets a temporary name first: link cannot replace anything, rename can.
        for (int tries = 0; m_tempPath.empty(); ++tries) {
            const std::string name = InFolder(m_folder, TempFileName());
            if (::linkat(AT_FDCWD, FdPath(m_fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                m_tempPath = name;
            else if (errno != EEXIST || tries >= 100)
                return Fail(errno), Drop(error);
        }
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            return Fail(errno == EINTR ? EIO : errno), Drop(error);
        if (::rename(m_tempPath.c_str(), path.c_str()) != 0)
            return Fail(errno), Drop(error);
        m_tempPath.clear();
        m_temp = false;
        error = FileError::None;
        return Succeed();
    }

    FileError Error() const override { return m_error; }

private:
    // Ends a temporary file that is not to be kept: closed, and its temporary name gone. Returns false with error
    // set to the failure that led here.
    bool Drop(FileError& error)
    {
        error = m_error;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        DropName();
        return false;
    }
    void DropName()
    {
        if (m_temp && !m_tempPath.empty())
            ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        m_temp = false;
    }

    bool Fail(int code)
    {
        m_error = FromErrno(code);
        return false;
    }
    bool Succeed()
    {
        m_error = FileError::None;
        return true;
    }

    int m_fd;
    FileError m_error = FileError::None;
    bool m_temp = false;
    std::string m_folder;
    std::string m_tempPath; // empty while an unnamed temporary file has no name
};

// Takes lock on fd without waiting. A file system that has no locks is no reason to refuse the file.
bool TakeLock(int fd, FileLock lock, FileError& error)
{
    if (lock == FileLock::Unlocked)
        return true;
    int result;
    do
        result = ::flock(fd, (lock == FileLock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0 || errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS)
        return true;
    error = FromErrno(errno);
    return false;
}

// Opens path with flags, refusing anything but a plain file (or a special file other than a folder, when special),
// and takes lock. O_NONBLOCK during the open keeps a FIFO from holding the caller; it is cleared again afterwards.
std::unique_ptr<IFile> OpenPlain(const std::string& path, int flags, FileLock lock, FileError& error,
                                 bool special = false)
{
    error = FileError::None;
    if (HasNul(path)) {
        error = FileError::Invalid;
        return nullptr;
    }
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = FromErrno(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (special && !S_ISDIR(st.st_mode)))) {
        error = FileError::NotRegular;
        ::close(fd);
        return nullptr;
    }
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (!TakeLock(fd, lock, error) || fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) {
        if (error == FileError::None)
            error = FromErrno(errno);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixFile>(fd);
}

} // namespace

std::unique_ptr<IFile> PosixFileSystem::OpenRead(const std::string& path, FileLock lock, FileError& error)
{
    return OpenPlain(path, O_RDONLY, lock, error);
}

std::unique_ptr<IFile> PosixFileSystem::OpenWrite(const std::string& path, FileLock lock, bool create, FileError& error)
{
    return OpenPlain(path, O_WRONLY | (create ? O_CREAT : 0), lock, error, lock == FileLock::Unlocked);
}

std::unique_ptr<IFile> PosixFileSystem::CreateNew(const std::string& path, FileError& error)
{
    return OpenPlain(path, O_WRONLY | O_CREAT | O_EXCL, FileLock::Exclusive, error);
}

std::unique_ptr<ITempFile> PosixFileSystem::CreateTemp(const std::string& folder, FileError& error)
{
    error = FileError::None;
    if (HasNul(folder)) {
        error = FileError::Invalid;
        return nullptr;
    }
    const std::string dir = folder.empty() ? std::string(".") : folder;
    int fd = -1;
    std::string tempPath;
#ifdef O_TMPFILE
    // Without /proc an unnamed file could never be given a name.
    static const bool procUsable = ::access("/proc/self/fd", X_OK) == 0;
    if (m_unnamedTemps && procUsable) {
        do
            fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        // A file system that cannot make unnamed files says so in one of these ways; a named one is made instead.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error = FromErrno(errno);
            return nullptr;
        }
    }
#endif
    for (int tries = 0; fd < 0; ++tries) {
        tempPath = InFolder(folder, TempFileName());
        fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        if (fd < 0 && (errno != EEXIST || tries >= 100)) {
            error = FromErrno(errno);
            return nullptr;
        }
    }
    auto file = std::make_unique<PosixFile>(fd, folder, tempPath);
    // Locked like every file being written, so that nobody takes a temporary name still in use for a leftover.
    if (!TakeLock(fd, FileLock::Exclusive, error))
        return nullptr;
    return file;
}

PathInfo PosixFileSystem::Stat(const std::string& path, bool followLinks)
{
    PathInfo info;
    struct stat st {};
    if (HasNul(path)) {
        info.error = FileError::Invalid;
        return info;
    }
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
        info.error = FromErrno(errno);
        return info;
    }
    if (S_ISREG(st.st_mode))
        info.kind = PathKind::Regular;
    else if (S_ISDIR(st.st_mode))
        info.kind = PathKind::Directory;
    else if (S_ISLNK(st.st_mode))
        info.kind = PathKind::Link;
    else
        info.kind = PathKind::Other;
    info.size = st.st_size;
    info.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    info.id = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    info.links = static_cast<uint32_t>(st.st_nlink);
    return info;
}

bool PosixFileSystem::MakeDir(const std::string& path, bool ownerOnly)
{
    if (HasNul(path))
        return false;
    if (::mkdir(path.c_str(), ownerOnly ? 0700 : 0777) == 0)
        return true;
    struct stat st {};
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::ListDir(const std::string& path, std::vector<std::string>& names, FileError& error)
{
    names.clear();
    error = FileError::None;
    if (HasNul(path)) {
        error = FileError::Invalid;
        return false;
    }
    const char* folder = path.empty() ? "." : path.c_str();
    DIR* dir = ::opendir(folder);
    if (dir == nullptr) {
        error = errno == ENOTDIR ? FileError::NotRegular : FromErrno(errno);
        return false;
    }
    // A folder that may be read but not entered (mode r--) lists its names, yet nothing in it can be looked at: to
    // a caller walking it, that is a folder it cannot read.
    if (::faccessat(AT_FDCWD, folder, X_OK, AT_EACCESS) != 0) {
        error = FromErrno(errno);
        ::closedir(dir);
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    const int code = errno;
    ::closedir(dir);
    if (code != 0) {
        names.clear();
        error = FromErrno(code);
        return false;
    }
    return true;
}

bool PosixFileSystem::Replace(const std::string& from, const std::string& to, FileError& error)
{
    error = FileError::None;
    if (HasNul(from) || HasNul(to)) {
        error = FileError::Invalid;
        return false;
    }
    struct stat old {};
    if (::stat(to.c_str(), &old) == 0 && ::chmod(from.c_str(), old.st_mode & 07777) != 0) {
        error = FromErrno(errno);
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = FromErrno(errno);
        return false;
    }
    return true;
}

bool PosixFileSystem::Remove(const std::string& path)
{
    return !HasNul(path) && ::unlink(path.c_str()) == 0;
}

DirAccess PosixFileSystem::CheckDir(const std::string& path)
{
    if (HasNul(path))
        return DirAccess::Unusable;
    const char* dir = path.empty() ? "." : path.c_str();
    struct stat st {};
    if (::stat(dir, &st) != 0 || !S_ISDIR(st.st_mode))
        return DirAccess::Unusable;
    if (::access(dir, W_OK | X_OK) == 0)
        return DirAccess::Writable;
    return errno == EACCES || errno == EROFS || errno == EPERM ? DirAccess::WriteProtected : DirAccess::Unusable;
}
