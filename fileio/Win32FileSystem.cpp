/*
 * Implements the file seam on Win32. Each path is turned into UTF-16 by Wide and opened with
 * CreateFileW, with a sharing mode taken from the FileLock, then wrapped in a Win32File that
 * records the FileError of its latest call for Error to report. OpenRead, OpenWrite and CreateNew
 * all go through OpenPlain, which refuses folders and handles that are not disk files. CreateTemp
 * makes a uniquely named file that Keep flushes, closes and renames over the target; the file is
 * deleted whenever it is closed or destroyed without being kept. The path queries use the matching
 * Win32 calls and map their failure codes through FromWin32.
 */
#include "fileio/Win32FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace {

// Folds Win32 error codes into the program's FileError kinds. For example, a drive with no media
// (ERROR_NOT_READY) counts as Denied, and a file too large for its volume counts as NoSpace. Any
// code not listed becomes Other.
FileError FromWin32(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
        return FileError::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_READY:
        return FileError::Denied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return FileError::Locked;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return FileError::Exists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
        return FileError::NoSpace;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE:
    case ERROR_SEEK:
        return FileError::Io;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
        return FileError::Invalid;
    default:
        return FileError::Other;
    }
}

// Shared gives others read sharing only, so a second writer's CreateFileW fails with a sharing
// violation, which FromWin32 reports as Locked. Exclusive shares nothing. Unlocked lets others
// read, write and delete.
DWORD ShareMode(FileLock lock)
{
    switch (lock) {
    case FileLock::Shared:
        return FILE_SHARE_READ;
    case FileLock::Exclusive:
        return 0;
    case FileLock::Unlocked:
        break;
    }
    return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
}

// Nanoseconds since 1970 of a FILETIME, which counts 100 ns steps since 1601.
int64_t UnixNs(const FILETIME& time)
{
    // Joins the two 32-bit halves before subtracting. A FILETIME exactly at kEpochTicks gives 0,
    // ten ticks later gives 1000 ns, and times before 1970 come out negative.
    const uint64_t ticks = (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    constexpr int64_t kEpochTicks = 116444736000000000LL;
    return (static_cast<int64_t>(ticks) - kEpochTicks) * 100;
}

// An open file. One made by CreateTemp knows its temporary name, which it takes with it unless kept.
class Win32File : public ITempFile {
public:
    // The single-handle form has no temporary name, so its destructor, Close and DropName leave
    // the file on disk.
    explicit Win32File(HANDLE handle) : m_handle(handle) {}
    Win32File(HANDLE handle, std::wstring tempPath) : m_handle(handle), m_tempPath(std::move(tempPath)) {}
    // The handle is closed before DropName because DeleteFileW fails on a file that is still open
    // without delete sharing, and a temporary file's own handle shares nothing.
    ~Win32File() override
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
        DropName();
    }
    Win32File(const Win32File&) = delete;
    Win32File& operator=(const Win32File&) = delete;

    int64_t Read(void* buffer, size_t count) override
    {
        if (m_handle == INVALID_HANDLE_VALUE)
            return Fail(ERROR_INVALID_HANDLE), -1;
        DWORD got = 0;
        // Each call reads at most 1 GiB, so a larger count returns a short read that the caller
        // must repeat. Each failing return sets the error with Fail through the comma expression
        // and yields -1.
        const DWORD want = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
        if (!::ReadFile(m_handle, buffer, want, &got, nullptr)) {
            // A pipe whose writer has gone is at its end, as a POSIX read says with 0.
            if (::GetLastError() == ERROR_BROKEN_PIPE)
                return Succeed(), 0;
            return Fail(::GetLastError()), -1;
        }
        return Succeed(), static_cast<int64_t>(got);
    }

    bool WriteAll(const void* buffer, size_t count) override
    {
        if (m_handle == INVALID_HANDLE_VALUE)
            return Fail(ERROR_INVALID_HANDLE);
        const auto* in = static_cast<const uint8_t*>(buffer);
        size_t done = 0;
        // Loops because WriteFile may take less than asked and each call is capped at 1 GiB. For
        // example, a 3 GiB buffer needs at least three calls.
        while (done < count) {
            DWORD put = 0;
            const DWORD want = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
            if (!::WriteFile(m_handle, in + done, want, &put, nullptr))
                return Fail(::GetLastError());
            // A write that takes nothing will take nothing next time either.
            if (put == 0)
                return Fail(ERROR_DISK_FULL);
            done += put;
        }
        return Succeed();
    }

    bool Seek(int64_t offset) override
    {
        // A negative offset is refused before any call and maps to FileError::Invalid through
        // ERROR_NEGATIVE_SEEK.
        if (offset < 0)
            return Fail(ERROR_NEGATIVE_SEEK);
        LARGE_INTEGER to;
        to.QuadPart = offset;
        if (m_handle == INVALID_HANDLE_VALUE || !::SetFilePointerEx(m_handle, to, nullptr, FILE_BEGIN))
            return Fail(m_handle == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : ::GetLastError());
        return Succeed();
    }

    int64_t Tell() override
    {
        LARGE_INTEGER zero{};
        LARGE_INTEGER here{};
        // Moving by zero from the current position is how Win32 reports the position without
        // changing it.
        if (m_handle == INVALID_HANDLE_VALUE || !::SetFilePointerEx(m_handle, zero, &here, FILE_CURRENT))
            return Fail(m_handle == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : ::GetLastError()), -1;
        return Succeed(), here.QuadPart;
    }

    int64_t Size() override
    {
        LARGE_INTEGER size{};
        if (m_handle == INVALID_HANDLE_VALUE || !::GetFileSizeEx(m_handle, &size))
            return Fail(m_handle == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : ::GetLastError()), -1;
        return Succeed(), size.QuadPart;
    }

    bool Truncate(int64_t size) override
    {
        if (size < 0)
            return Fail(ERROR_NEGATIVE_SEEK);
        // SetEndOfFile cuts at the position, so the position goes there and comes back.
        const int64_t here = Tell();
        if (here < 0)
            return false;
        LARGE_INTEGER to;
        to.QuadPart = size;
        LARGE_INTEGER back;
        back.QuadPart = here;
        const bool cut = ::SetFilePointerEx(m_handle, to, nullptr, FILE_BEGIN) && ::SetEndOfFile(m_handle);
        // The code is captured before the pointer is moved back, since that call replaces the last
        // error. A failed cut is reported ahead of a failed return. For example, at position 100,
        // Truncate(40) leaves the file ending at 40 and the position at 100.
        const DWORD code = cut ? ERROR_SUCCESS : ::GetLastError();
        const bool returned = ::SetFilePointerEx(m_handle, back, nullptr, FILE_BEGIN);
        if (!cut)
            return Fail(code);
        return returned ? Succeed() : Fail(::GetLastError());
    }

    bool Flush() override
    {
        if (m_handle == INVALID_HANDLE_VALUE)
            return Fail(ERROR_INVALID_HANDLE);
        // A device such as NUL has no buffers to put on a disk.
        if (!::FlushFileBuffers(m_handle) && ::GetFileType(m_handle) == FILE_TYPE_DISK)
            return Fail(::GetLastError());
        return Succeed();
    }

    bool Close() override
    {
        if (m_handle == INVALID_HANDLE_VALUE)
            return Fail(ERROR_INVALID_HANDLE);
        const HANDLE handle = m_handle;
        // The handle is marked closed before CloseHandle, so a second Close reports an invalid
        // handle instead of closing the same handle again.
        m_handle = INVALID_HANDLE_VALUE;
        const bool closed = ::CloseHandle(handle) ? Succeed() : Fail(::GetLastError());
        // A temporary file closed unkept is dropped.
        DropName();
        return closed;
    }

    bool Keep(const std::string& path, FileError& error) override
    {
        std::wstring wide;
        bool kept = false;
        // Keep works only on a temporary file that is still open and whose target name converts to
        // UTF-16. In every other case it fails with Invalid.
        if (m_tempPath.empty() || m_handle == INVALID_HANDLE_VALUE || !Win32FileSystem::Wide(path, wide)) {
            Fail(m_handle == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        } else if (Flush()) {
            // Closed before the rename: Windows renames no file that is open without delete sharing. There are no
            // permission bits to carry over; a file's access follows its folder's.
            const HANDLE handle = m_handle;
            m_handle = INVALID_HANDLE_VALUE;
            // MOVEFILE_WRITE_THROUGH makes the rename return only once it is on disk. The earlier
            // Flush puts the data there first, so the new name never shows a partly written file.
            if (!::CloseHandle(handle) ||
                !::MoveFileExW(m_tempPath.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                Fail(::GetLastError());
            else
                kept = Succeed();
        }
        // The name is cleared on success so that the DropName below does not delete the file that
        // now has the target's name. On any failure the temporary file is deleted and the target
        // is left untouched.
        if (kept)
            m_tempPath.clear();
        // A handle is still open here only when Flush failed.
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        DropName();
        // The caller's error comes from m_error, which holds the last failing step.
        error = kept ? FileError::None : m_error;
        return kept;
    }

    FileError Error() const override { return m_error; }

private:
    void DropName()
    {
        if (!m_tempPath.empty())
            ::DeleteFileW(m_tempPath.c_str());
        m_tempPath.clear();
    }

    bool Fail(DWORD code)
    {
        m_error = FromWin32(code);
        return false;
    }
    bool Succeed()
    {
        m_error = FileError::None;
        return true;
    }

    HANDLE m_handle;
    FileError m_error = FileError::None;
    std::wstring m_tempPath; // a temporary file's name until it is kept or dropped
};

// Returns false both for a missing path and for a path that is not a folder.
bool IsDirectory(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens path with access and disposition, refusing anything but a plain file on a disk (or a device, when special),
// with the sharing mode of lock.
std::unique_ptr<IFile> OpenPlain(const std::string& path, DWORD access, DWORD disposition, FileLock lock,
                                 FileError& error, bool special = false)
{
    error = FileError::None;
    std::wstring wide;
    if (!Win32FileSystem::Wide(path, wide)) {
        error = FileError::Invalid;
        return nullptr;
    }
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), access, ShareMode(lock), nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // A folder opened as a file is refused as access denied; say what it really is.
        error = code == ERROR_ACCESS_DENIED && IsDirectory(wide) ? FileError::NotRegular : FromWin32(code);
        return nullptr;
    }
    const DWORD type = ::GetFileType(handle);
    // Only disk files pass, unless special is set; then character devices and pipes also pass, but
    // an unknown handle type never does. A refused handle is closed before returning.
    if (!(type == FILE_TYPE_DISK || (special && type != FILE_TYPE_UNKNOWN))) {
        error = FileError::NotRegular;
        ::CloseHandle(handle);
        return nullptr;
    }
    return std::make_unique<Win32File>(handle);
}

} // namespace

bool Win32FileSystem::Wide(const std::string& path, std::wstring& wide)
{
    wide.clear();
    // Win32 strings end at the first NUL, so a path holding one would name a shorter path and is
    // refused.
    if (path.find('\0') != std::string::npos)
        return false;
    // An empty path converts to an empty wide string and succeeds. Stat, MakeDir and Remove refuse
    // it themselves, while ListDir and CheckDir substitute ".".
    if (path.empty())
        return true;
    // MB_ERR_INVALID_CHARS makes invalid UTF-8 fail with length 0 instead of being replaced. The
    // first call only measures the result and the second fills it.
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0);
    if (length <= 0)
        return false;
    wide.resize(static_cast<size_t>(length));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(),
                                 length) == length;
}

std::string Win32FileSystem::Narrow(const wchar_t* wide, size_t length)
{
    if (length == 0)
        return {};
    // Flags of 0 let unpaired surrogates be replaced instead of failing the conversion. A failed
    // measurement yields an empty string.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string text(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text.data(), size, nullptr, nullptr);
    return text;
}

std::unique_ptr<IFile> Win32FileSystem::OpenRead(const std::string& path, FileLock lock, FileError& error)
{
    return OpenPlain(path, GENERIC_READ, OPEN_EXISTING, lock, error);
}

std::unique_ptr<IFile> Win32FileSystem::OpenWrite(const std::string& path, FileLock lock, bool create, FileError& error)
{
    // Devices and pipes are accepted only for an unlocked open. OPEN_ALWAYS creates a missing
    // file, and neither disposition truncates an existing one.
    return OpenPlain(path, GENERIC_WRITE, create ? OPEN_ALWAYS : OPEN_EXISTING, lock, error,
                     lock == FileLock::Unlocked);
}

std::unique_ptr<IFile> Win32FileSystem::CreateNew(const std::string& path, FileError& error)
{
    // CREATE_NEW fails on an existing name, which FromWin32 reports as Exists. The share mode of 0
    // keeps every other opener out.
    return OpenPlain(path, GENERIC_WRITE, CREATE_NEW, FileLock::Exclusive, error);
}

std::unique_ptr<ITempFile> Win32FileSystem::CreateTemp(const std::string& folder, FileError& error)
{
    error = FileError::None;
    std::wstring dir;
    if (!Wide(folder, dir)) {
        error = FileError::Invalid;
        return nullptr;
    }
    // Windows has no file without a name: a name of ours, created exclusively, goes with the file unless kept.
    for (int tries = 0;; ++tries) {
        std::wstring name;
        Wide(TempFileName(), name);
        // An empty folder puts the name in the working folder.
        const std::wstring path = dir.empty() ? name : dir + L"\\" + name;
        // A share mode of 0 keeps any other open or delete from succeeding while this handle is
        // held, so a running write's file cannot be removed from under it.
        const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return std::make_unique<Win32File>(handle, path);
        const DWORD code = ::GetLastError();
        // Only a name clash is retried, up to 101 attempts in all (tries 0 through 100). Any other
        // failure is returned at once.
        if ((code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) || tries >= 100) {
            error = FromWin32(code);
            return nullptr;
        }
    }
}

PathInfo Win32FileSystem::Stat(const std::string& path, bool followLinks)
{
    PathInfo info;
    std::wstring wide;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!Wide(path, wide) || path.empty()) {
        info.error = FileError::Invalid;
        return info;
    }
    if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
        info.error = FromWin32(::GetLastError());
        return info;
    }
    // The handle only asks about the file: no access, shared with everyone, and a folder may be opened too.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE handle = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, flags, nullptr);
    BY_HANDLE_FILE_INFORMATION file{};
    const bool known = handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &file);
    if (handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(handle);
    // When the handle cannot be opened, the attributes from GetFileAttributesExW stand, the id
    // keeps its default and the link count is taken as 1.
    if (known)
        data.dwFileAttributes = file.dwFileAttributes;
    // Link is tested before Directory, so an unfollowed link to a folder reports as Link.
    if (!followLinks && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        info.kind = PathKind::Link;
    else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        info.kind = PathKind::Directory;
    else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0)
        info.kind = PathKind::Other;
    else
        info.kind = PathKind::Regular;
    info.size = static_cast<int64_t>((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
    info.modifiedNs = UnixNs(data.ftLastWriteTime);
    if (known) {
        // Volume serial and file index together identify the file, so two names of one file give
        // equal ids.
        info.id = FileId{file.dwVolumeSerialNumber, (uint64_t{file.nFileIndexHigh} << 32) | file.nFileIndexLow};
        info.links = file.nNumberOfLinks;
    } else {
        info.links = 1;
    }
    return info;
}

bool Win32FileSystem::MakeDir(const std::string& path, bool /*ownerOnly*/)
{
    // A new folder takes its access from its parent; under the user's own profile that is the user's alone already.
    std::wstring wide;
    if (!Wide(path, wide) || path.empty())
        return false;
    if (::CreateDirectoryW(wide.c_str(), nullptr))
        return true;
    // An existing folder counts as made, but an existing plain file at path does not.
    return ::GetLastError() == ERROR_ALREADY_EXISTS && IsDirectory(wide);
}

bool Win32FileSystem::ListDir(const std::string& path, std::vector<std::string>& names, FileError& error)
{
    names.clear();
    error = FileError::None;
    std::wstring wide;
    if (!Wide(path.empty() ? std::string(".") : path, wide)) {
        error = FileError::Invalid;
        return false;
    }
    if (!IsDirectory(wide)) {
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        // An existing non-folder reports NotRegular; a missing path reports the attributes error.
        error = attributes == INVALID_FILE_ATTRIBUTES ? FromWin32(::GetLastError()) : FileError::NotRegular;
        return false;
    }
    // Windows has no folder that lists its names but may not be entered: listing it is refused as a whole
    // (ERROR_ACCESS_DENIED), which is the one case to report.
    WIN32_FIND_DATAW found{};
    const HANDLE find = ::FindFirstFileW((wide + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // Finding no entries at all is an empty listing, not a failure.
        if (code == ERROR_FILE_NOT_FOUND)
            return true;
        error = FromWin32(code);
        return false;
    }
    do {
        const std::wstring name = found.cFileName;
        // Skips the "." and ".." entries so only real names are returned.
        if (name != L"." && name != L"..")
            names.push_back(Narrow(name.data(), name.size()));
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return true;
}

bool Win32FileSystem::Replace(const std::string& from, const std::string& to, FileError& error)
{
    error = FileError::None;
    std::wstring wideFrom;
    std::wstring wideTo;
    if (!Wide(from, wideFrom) || !Wide(to, wideTo)) {
        error = FileError::Invalid;
        return false;
    }
    // MOVEFILE_REPLACE_EXISTING lets the rename take an existing target's name in one step, and
    // MOVEFILE_WRITE_THROUGH returns only once the move is on disk.
    if (!::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = FromWin32(::GetLastError());
        return false;
    }
    return true;
}

bool Win32FileSystem::Remove(const std::string& path)
{
    std::wstring wide;
    // An empty path is refused before any call.
    return Wide(path, wide) && !path.empty() && ::DeleteFileW(wide.c_str());
}

DirAccess Win32FileSystem::CheckDir(const std::string& path)
{
    std::wstring wide;
    if (!Wide(path.empty() ? std::string(".") : path, wide) || !IsDirectory(wide))
        return DirAccess::Unusable;
    // Windows has no cheap question for this (a folder's read-only mark means nothing), so a file is made there
    // and goes again when closed.
    const std::wstring probe = wide + L"\\.kolvane-probe-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                               std::to_wstring(::GetTickCount64());
    // FILE_FLAG_DELETE_ON_CLOSE removes the probe when the handle closes, so a successful check
    // leaves nothing behind.
    const HANDLE handle = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return DirAccess::Writable;
    }
    const DWORD code = ::GetLastError();
    // Only a denial or write protection means WriteProtected. Any other failure, a name clash
    // included, gives Unusable.
    return code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT ? DirAccess::WriteProtected : DirAccess::Unusable;
}
