#include "web/AccessKey.h"

#include <cstdint>

#include "fileio/WholeFile.h"
#include "lang/Messages.h"

#ifdef _WIN32
#include <random>
#else
#include <sys/random.h>
#include <sys/stat.h>
#endif

namespace {

constexpr std::size_t kKeyBytes = 16;

bool RandomBytes(unsigned char* bytes, std::size_t count)
{
#ifdef _WIN32
    // MinGW's random_device draws from rand_s, the system's cryptographic source (RtlGenRandom).
    try {
        std::random_device device;
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<unsigned char>(device());
        return true;
    } catch (...) {
        return false;
    }
#else
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::getrandom(bytes + got, count - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
#endif
}

// New files are made readable by this user alone while it lives: the key file is written through the file seam,
// which makes files as a new file of this user is (the umask). On Windows a new file takes the rights of its folder.
class OwnerOnlyFiles {
public:
#ifdef _WIN32
    OwnerOnlyFiles() = default;
#else
    OwnerOnlyFiles() : m_old(::umask(077))
    {
    }
    ~OwnerOnlyFiles()
    {
        ::umask(m_old);
    }

private:
    mode_t m_old;
#endif
};

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

bool MakeAccessKey(std::string& key)
{
    unsigned char bytes[kKeyBytes];
    if (!RandomBytes(bytes, sizeof bytes))
        return false;
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 15]);
    }
    key = std::move(text);
    return true;
}

bool IsAccessKey(const std::string& text)
{
    if (text.size() != 2 * kKeyBytes)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

std::string AccessKeyPath(IFileSystem& files, const std::string& archivePath, const std::string& configFolder)
{
#ifdef _WIN32
    // Windows gives a new file the rights of its folder, and an archive's folder (another drive, a share) may be
    // readable by every user of the computer; the user's own application data folder is theirs alone.
    (void)files;
#else
    const std::string beside = archivePath + ".key";
    if (files.Stat(beside, true).kind != PathKind::None || files.CheckDir(FolderOf(archivePath)) == DirAccess::Writable)
        return beside;
#endif
    if (configFolder.empty())
        return {};
    const std::size_t slash = archivePath.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? archivePath : archivePath.substr(slash + 1);
    return configFolder + "/" + name + ".key";
}

bool LoadOrMakeAccessKey(IFileSystem& files, const std::string& path, std::string& key, bool& made,
                         std::string& message)
{
    made = false;
    FileError error = FileError::None;
    if (std::unique_ptr<IFile> file = files.OpenRead(path, FileLock::Shared, error)) {
        // A key file is 32 digits and a line end; anything much longer is no key, and is not read whole.
        char buffer[64];
        bool failed = false;
        const std::size_t size = ReadFull(*file, buffer, sizeof buffer, failed);
        if (failed) {
            message = Text(Msg::CanNotOpen, {path, FileErrorText(file->Error())});
            return false;
        }
        const std::string text = Trimmed(std::string(buffer, size));
        if (!IsAccessKey(text)) {
            message = Text(Msg::WebKeyDamaged, {path});
            return false;
        }
        key = text;
        return true;
    }
    if (error != FileError::NotFound) {
        message = Text(Msg::CanNotOpen, {path, FileErrorText(error)});
        return false;
    }
    std::string fresh;
    if (!MakeAccessKey(fresh)) {
        message = Text(Msg::WebNoRandom);
        return false;
    }
    [[maybe_unused]] OwnerOnlyFiles ownerOnly;
    const std::string folder = FolderOf(path);
    if (!folder.empty() && files.Stat(folder, true).kind == PathKind::None) {
        const std::string parent = FolderOf(folder);
        if (!parent.empty())
            files.MakeDir(parent, false);
        files.MakeDir(folder, true);
    }
    CWholeFile whole(files);
    IFile* out = whole.Open(path, FileLock::Exclusive, error);
    const std::string line = fresh + "\n";
    if (out == nullptr || !out->WriteAll(line.data(), line.size())) {
        if (out != nullptr)
            error = out->Error();
        whole.Drop();
        message = Text(Msg::WebKeyNotKept, {path, FileErrorText(error)});
        return false;
    }
    if (!whole.Keep(error)) {
        message = Text(Msg::WebKeyNotKept, {path, FileErrorText(error)});
        return false;
    }
    key = fresh;
    made = true;
    return true;
}
