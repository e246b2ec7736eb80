/*
 * Keeps a whole file system in memory: a map from normalized path texts to shared Nodes, with the
 * root under the empty key, guarded by the one mutex m_lock that the public calls and each open
 * File take. Calls normalize with Normal, follow links with Resolve and Find, check folder search
 * bits with Reachable and parent write bits with ParentWritable, and then change the map. An open
 * File holds its Node by shared_ptr and the system by reference, so the system must outlive it,
 * while a Node outlives its names. Per-node Faults and a shared space budget make reads, writes,
 * flushes and closes fail on demand.
 */
#include "fileio/MemoryFileSystem.h"

#include <algorithm>
#include <cstring>

// Whatever lies at one or more paths; each hard link is one more map entry sharing the same Node.
struct MemoryFileSystem::Node {
    PathKind kind = PathKind::Regular;
    std::string bytes;
    std::string target; // a link's target
    // Permission bits; only the owner bits are checked (0400 read, 0200 write, 0100 search).
    uint32_t mode = 0644;
    // Fault plan for this node: maxRead caps each Read, readErrorAt is a byte offset at which
    // reads fail, and failFlush and failClose make Flush, Close and Keep fail.
    Faults faults;
    // Unique per Node; Stat gives it as the FileId index.
    uint64_t index = 0;
    // Starts at 1 for the name the node is made under; AddHardLink raises it, and Replace, Remove
    // and dropping a temporary name lower it.
    uint32_t links = 1;
    // Not a clock: a counter raised by each write or truncate, so Stat sees a different stamp
    // after every change.
    int64_t modifiedNs = 0;
    // The locks held by open Files, checked by Open and given back by File::Release.
    int sharedOpens = 0;
    bool exclusiveOpen = false;
};

namespace {

// Resolve follows at most this many links in a row; a longer chain or a loop names nothing.
constexpr int kMaxLinkDepth = 8;
constexpr size_t kMaxNameBytes = 255;

// Collapses runs of slashes and drops trailing ones, so extra slashes never change the map key:
// "a//b/" gives "a/b", "/a/" gives "/a", and "/" or "//" gives the empty key of the root.
std::string Normal(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out == "/" ? std::string() : out;
}

// The text before the last slash, or empty (the root) when there is none or it is the leading one:
// "a/b/c" gives "a/b", while "/a" and "a" both give "".
std::string Parent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return std::string();
    return path.substr(0, slash);
}

} // namespace

// One open file. Every call takes the file system's lock, so files of one system may be used from several threads.
class MemoryFileSystem::File : public ITempFile {
public:
    // An ordinary open file; Open has already counted lock on the node, and Release undoes that
    // count.
    File(MemoryFileSystem& system, std::shared_ptr<Node> node, bool write, FileLock lock)
        : m_system(system), m_node(std::move(node)), m_write(write), m_lock(lock)
    {
    }
    // A temporary file under tempPath, for writing and reading.
    File(MemoryFileSystem& system, std::shared_ptr<Node> node, std::string tempPath)
        : m_system(system), m_node(std::move(node)), m_write(true), m_lock(FileLock::Exclusive),
          m_tempPath(std::move(tempPath)), m_readable(true)
    {
    }
    // Runs under the system's lock, since Release and DropTemp change the node and the map: a File
    // that is not closed gives back its lock, and an unkept temporary file loses its name.
    ~File() override
    {
        const std::lock_guard<std::mutex> hold(m_system.m_lock);
        Release();
        DropTemp();
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int64_t Read(void* buffer, size_t count) override
    {
        const std::lock_guard<std::mutex> hold(m_system.m_lock);
        // A file opened for writing cannot be read unless it is a temporary file, which is opened
        // readable.
        if (m_closed || (m_write && !m_readable))
            return Fail(FileError::Invalid), -1;
        const auto size = static_cast<int64_t>(m_node->bytes.size());
        if (m_pos >= size || count == 0)
            return Succeed(), 0;
        auto n = std::min<int64_t>(static_cast<int64_t>(count), size - m_pos);
        const Faults& faults = m_node->faults;
        // maxRead 0 means no cap; otherwise every read returns at most that many bytes, to
        // exercise short reads.
        if (faults.maxRead != 0)
            n = std::min<int64_t>(n, static_cast<int64_t>(faults.maxRead));
        // Bytes before readErrorAt stay readable: with readErrorAt 10, position 6 and 8 bytes
        // wanted, the read gives 4 bytes, and the next read, at 10, fails with Io and moves
        // nothing.
        if (faults.readErrorAt >= 0 && m_pos + n > faults.readErrorAt) {
            if (m_pos >= faults.readErrorAt)
                return Fail(FileError::Io), -1;
            n = faults.readErrorAt - m_pos;
        }
        std::memcpy(buffer, m_node->bytes.data() + m_pos, static_cast<size_t>(n));
        m_pos += n;
        return Succeed(), n;
    }

    bool WriteAll(const void* buffer, size_t count) override
    {
        const std::lock_guard<std::mutex> hold(m_system.m_lock);
        if (m_closed || !m_write)
            return Fail(FileError::Invalid);
        const auto size = static_cast<int64_t>(m_node->bytes.size());
        const int64_t end = m_pos + static_cast<int64_t>(count);
        int64_t fits = static_cast<int64_t>(count);
        // Only bytes past both the old end and the position are charged; a gap left by a seek past
        // the end is zero-filled but free. Example: size 10, position 8, 5 bytes and 2 left gives
        // growth 3, so 4 bytes fit and are written, the budget falls to 0, and the call fails with
        // NoSpace.
        const int64_t growth = std::max<int64_t>(0, end - std::max(size, m_pos));
        // A negative budget means no limit.
        if (m_system.m_spaceLeft >= 0 && growth > m_system.m_spaceLeft)
            fits -= growth - m_system.m_spaceLeft;
        if (fits > 0) {
            // Extending past the end zero-fills up to the position, and the copy then writes from
            // the position.
            if (m_pos + fits > size)
                m_node->bytes.resize(static_cast<size_t>(m_pos + fits), '\0');
            std::memcpy(m_node->bytes.data() + m_pos, buffer, static_cast<size_t>(fits));
            if (m_system.m_spaceLeft >= 0)
                m_system.m_spaceLeft -= std::max<int64_t>(0, m_pos + fits - std::max(size, m_pos));
            m_pos += fits;
            ++m_node->modifiedNs;
        }
        // A partial write stays in the file and leaves the position moved past it.
        if (fits < static_cast<int64_t>(count))
            return Fail(FileError::NoSpace);
        return Succeed();
    }

    bool Seek(int64_t offset) override
    {
        const std::lock_guard<std::mutex> hold(m_system.m_lock);
        if (m_closed || offset < 0)
            return Fail(FileError::Invalid);
        // A position past the end is kept: Read then returns 0, and WriteAll zero-fills the gap.
        m_pos = offset;
        return Succeed();
    }

    int64_t Tell() override
    {
        const std::lock_guard<std::mutex> hold(m_system.m_lock);
        if (m_closed)
            return Fail(FileError::Invalid), -1;
        return Succeed(), m_pos;
    }

    int64_t Size() override
    {
        const std::lock_guard<std::mutex> hold(m_system.m_lock);
        if (m_closed)
            return Fail(FileError::Invalid), -1;
        return Succeed(), static_cast<int64_t>(m_node->bytes.size());
    }

    bool Truncate(int64_t size) override
    {
        const std::lock_guard<std::mutex> hold(m_system.m_lock);
        if (m_closed || !m_write || size < 0)
            return Fail(FileError::Invalid);
        const auto old = static_cast<int64_t>(m_node->bytes.size());
        if (m_system.m_spaceLeft >= 0) {
            // A negative size - old gives space back: shrinking 10 bytes to 4 with 0 left leaves
            // 6.
            if (size - old > m_system.m_spaceLeft)
                return Fail(FileError::NoSpace);
            m_system.m_spaceLeft -= size - old;
        }
        m_node->bytes.resize(static_cast<size_t>(size), '\0');
        ++m_node->modifiedNs;
        return Succeed();
    }

    bool Flush() override
    {
        const std::lock_guard<std::mutex> hold(m_system.m_lock);
        if (m_closed)
            return Fail(FileError::Invalid);
        // Nothing is buffered, so a flush only reports the injected fault.
        return m_node->faults.failFlush ? Fail(FileError::Io) : Succeed();
    }

    bool Close() override
    {
        const std::lock_guard<std::mutex> hold(m_system.m_lock);
        if (m_closed)
            return Fail(FileError::Invalid);
        // The file is closed, and a temporary file unnamed, before the fault is reported, so even
        // a failing Close releases everything; a second Close fails with Invalid.
        Release();
        DropTemp();
        return m_node->faults.failClose ? Fail(FileError::Io) : Succeed();
    }

    bool Keep(const std::string& path, FileError& error) override
    {
        const std::lock_guard<std::mutex> hold(m_system.m_lock);
        FileError why = FileError::None;
        // Only a temporary file that is not yet kept or closed may be kept.
        if (m_closed || m_tempPath.empty())
            why = FileError::Invalid;
        else if (m_node->faults.failFlush || m_node->faults.failClose)
            why = FileError::Io;
        else if (m_system.ReplaceLocked(m_tempPath, path, why))
            m_tempPath.clear();
        // Whatever happened, the file ends closed, and after a failure DropTemp removes the
        // temporary name.
        Release();
        DropTemp();
        error = why;
        return why == FileError::None ? Succeed() : Fail(why);
    }

    FileError Error() const override { return m_error; }

private:
    // A temporary file that goes unkept takes its name with it.
    void DropTemp()
    {
        if (m_tempPath.empty())
            return;
        const auto found = m_system.m_nodes.find(m_tempPath);
        // Erases the entry only while the name still belongs to this node, so a node that
        // something else has since put at that name is kept.
        if (found != m_system.m_nodes.end() && found->second == m_node) {
            --m_node->links;
            m_system.m_nodes.erase(found);
        }
        m_tempPath.clear();
    }

    void Release()
    {
        // Close, Keep and the destructor can each reach here, and the lock is given back once.
        if (m_closed)
            return;
        m_closed = true;
        if (m_lock == FileLock::Shared)
            --m_node->sharedOpens;
        else if (m_lock == FileLock::Exclusive)
            m_node->exclusiveOpen = false;
    }
    // Records the error and returns false; the int64_t calls pair it with -1 through the comma
    // operator.
    bool Fail(FileError error)
    {
        m_error = error;
        return false;
    }
    bool Succeed()
    {
        m_error = FileError::None;
        return true;
    }

    MemoryFileSystem& m_system;
    std::shared_ptr<Node> m_node;
    bool m_write;
    FileLock m_lock;
    std::string m_tempPath; // a temporary file's name until it is kept or dropped
    // True only for temporary files.
    bool m_readable = false;
    bool m_closed = false;
    // May lie past the end of the bytes after a Seek.
    int64_t m_pos = 0;
    FileError m_error = FileError::None;
};

// The root is a folder under the empty key, which is the parent key of every top-level path,
// relative or absolute.
MemoryFileSystem::MemoryFileSystem()
{
    auto root = std::make_shared<Node>();
    root->kind = PathKind::Directory;
    root->mode = 0755;
    root->index = m_nextIndex++;
    m_nodes[std::string()] = root;
}

MemoryFileSystem::~MemoryFileSystem() = default;

void MemoryFileSystem::AddDir(const std::string& path)
{
    const std::string dir = Normal(path);
    if (dir.empty())
        return;
    // Makes the missing parents first by recursion, before taking the lock, since std::mutex is
    // not recursive and each level locks on its own. An existing entry is kept as it is, even a
    // plain file.
    AddDir(Parent(dir));
    const std::lock_guard<std::mutex> hold(m_lock);
    auto& node = m_nodes[dir];
    if (!node) {
        node = std::make_shared<Node>();
        node->kind = PathKind::Directory;
        node->mode = 0755;
        node->index = m_nextIndex++;
    }
}

// Puts a new regular 0644 file at path, making its folders first, and replaces whatever node held
// the name.
void MemoryFileSystem::AddFile(const std::string& path, const std::string& bytes)
{
    const std::string name = Normal(path);
    AddDir(Parent(name));
    const std::lock_guard<std::mutex> hold(m_lock);
    auto node = std::make_shared<Node>();
    node->bytes = bytes;
    node->index = m_nextIndex++;
    m_nodes[name] = node;
}

// The target is stored as written and normalized only when followed: Resolve looks it up as a key
// of its own, not relative to the link's folder.
void MemoryFileSystem::AddLink(const std::string& path, const std::string& target)
{
    const std::string name = Normal(path);
    AddDir(Parent(name));
    const std::lock_guard<std::mutex> hold(m_lock);
    auto node = std::make_shared<Node>();
    node->kind = PathKind::Link;
    node->target = target;
    node->mode = 0777;
    node->index = m_nextIndex++;
    m_nodes[name] = node;
}

// Does not follow a link at existing, so a hard link to a symbolic link shares the link node;
// folders are refused, and the parent of path is neither checked nor made.
bool MemoryFileSystem::AddHardLink(const std::string& existing, const std::string& path)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    auto node = Find(existing, false);
    if (!node || node->kind == PathKind::Directory)
        return false;
    ++node->links;
    m_nodes[Normal(path)] = node;
    return true;
}

// An empty file whose kind is then set to Other, so Open refuses it with NotRegular.
void MemoryFileSystem::AddSpecial(const std::string& path)
{
    AddFile(path, std::string());
    const std::lock_guard<std::mutex> hold(m_lock);
    m_nodes[Normal(path)]->kind = PathKind::Other;
}

// Follows only the last component: a link among the folders is not looked through, so with a link
// d to r, "d/f" stays "d/f". A link to itself comes back 8 times and then gives the NUL name.
std::string MemoryFileSystem::Resolve(const std::string& path) const
{
    std::string name = Normal(path);
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        const auto found = m_nodes.find(name);
        if (found == m_nodes.end() || found->second->kind != PathKind::Link)
            return name;
        name = Normal(found->second->target);
    }
    return std::string(1, '\0'); // a loop: names nothing
}

// With followLinks false the name is looked up as written (normalized), so a link is found as
// itself.
std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::Find(const std::string& path, bool followLinks) const
{
    const auto found = m_nodes.find(followLinks ? Resolve(path) : Normal(path));
    return found == m_nodes.end() ? nullptr : found->second;
}

// An empty result also stands for a missing path, a folder or a link loop; Exists tells these
// apart from an empty file.
std::string MemoryFileSystem::Contents(const std::string& path) const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto node = Find(path, true);
    return node && node->kind == PathKind::Regular ? node->bytes : std::string();
}

// Does not follow links, so a dangling link counts as existing.
bool MemoryFileSystem::Exists(const std::string& path) const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return Find(path, false) != nullptr;
}

// Every name but the root's: a hard-linked node appears once per name, and a temporary file under
// its TempFileName.
std::vector<std::string> MemoryFileSystem::Paths() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> paths;
    for (const auto& entry : m_nodes) {
        if (!entry.first.empty())
            paths.push_back(entry.first);
    }
    return paths;
}

// Follows links to the node and ignores a missing path. Each Read, Flush, Close and Keep reads the
// node's faults at the time of the call, so the change reaches files that are already open.
void MemoryFileSystem::SetFaults(const std::string& path, const Faults& faults)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    if (const auto node = Find(path, true))
        node->faults = faults;
}

// Copied into each temporary file when CreateTemp makes it, so files made earlier keep their own
// faults.
void MemoryFileSystem::SetTempFaults(const Faults& faults)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_tempFaults = faults;
}

void MemoryFileSystem::SetMode(const std::string& path, uint32_t mode)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    if (const auto node = Find(path, true))
        node->mode = mode;
}

uint32_t MemoryFileSystem::Mode(const std::string& path) const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto node = Find(path, true);
    // 0 when nothing is at path.
    return node ? node->mode : 0;
}

// A negative budget means no limit; growing writes and truncates of any file subtract from it, and
// shrinking truncates add to it.
void MemoryFileSystem::SetSpaceLeft(int64_t bytes)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_spaceLeft = bytes;
}

// Checks only the folders above name, not name itself: a folder that is present without the
// owner's search bit 0100 refuses, a missing one does not. "a/b/f" is unreachable when a has mode
// 0600.
bool MemoryFileSystem::Reachable(const std::string& name) const
{
    for (std::string folder = Parent(name); !folder.empty(); folder = Parent(folder)) {
        const auto found = m_nodes.find(folder);
        if (found != m_nodes.end() && found->second->kind == PathKind::Directory && (found->second->mode & 0100) == 0)
            return false;
    }
    return true;
}

// The parent, links followed, must be a folder (else NotFound) with the owner's write bit (else
// Denied), and the last component may be at most 255 bytes (else Invalid).
bool MemoryFileSystem::ParentWritable(const std::string& path, FileError& error) const
{
    const auto parent = Find(Parent(path), true);
    if (!parent || parent->kind != PathKind::Directory) {
        error = FileError::NotFound;
        return false;
    }
    if ((parent->mode & 0200) == 0) {
        error = FileError::Denied;
        return false;
    }
    // As Linux file systems, whose names are at most 255 bytes (ENAMETOOLONG).
    const size_t slash = path.rfind('/');
    if (path.size() - (slash == std::string::npos ? 0 : slash + 1) > kMaxNameBytes) {
        error = FileError::Invalid;
        return false;
    }
    return true;
}

std::unique_ptr<IFile> MemoryFileSystem::Open(const std::string& path, FileLock lock, bool write, bool create,
                                              bool exclusive, FileError& error)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    error = FileError::None;
    if (path.find('\0') != std::string::npos) {
        error = FileError::Invalid;
        return nullptr;
    }
    // CreateNew refuses anything at the name as written, even a dangling link, before links are
    // followed.
    if (exclusive && Find(path, false)) {
        error = FileError::Exists;
        return nullptr;
    }
    const std::string name = Resolve(path);
    // The folders of the path as written and those of the resolved target must both be searchable.
    if (!Reachable(Normal(path)) || !Reachable(name)) {
        error = FileError::Denied;
        return nullptr;
    }
    auto node = Find(name, false);
    if (!node) {
        if (!create) {
            error = FileError::NotFound;
            return nullptr;
        }
        // A missing file is made at the resolved name, so writing through a dangling link creates
        // its target.
        if (!ParentWritable(name, error))
            return nullptr;
        node = std::make_shared<Node>();
        node->index = m_nextIndex++;
        m_nodes[name] = node;
    }
    // A newly made node is regular and 0644, so it passes this check and the mode check below.
    if (node->kind != PathKind::Regular) {
        error = FileError::NotRegular;
        return nullptr;
    }
    if ((node->mode & (write ? 0200 : 0400)) == 0) {
        error = FileError::Denied;
        return nullptr;
    }
    // Unlocked opens neither check nor count locks, so they coexist with exclusive ones.
    if ((lock == FileLock::Shared && node->exclusiveOpen) ||
        (lock == FileLock::Exclusive && (node->exclusiveOpen || node->sharedOpens > 0))) {
        error = FileError::Locked;
        return nullptr;
    }
    if (lock == FileLock::Shared)
        ++node->sharedOpens;
    else if (lock == FileLock::Exclusive)
        node->exclusiveOpen = true;
    return std::make_unique<File>(*this, node, write, lock);
}

std::unique_ptr<IFile> MemoryFileSystem::OpenRead(const std::string& path, FileLock lock, FileError& error)
{
    return Open(path, lock, false, false, false, error);
}

std::unique_ptr<IFile> MemoryFileSystem::OpenWrite(const std::string& path, FileLock lock, bool create,
                                                   FileError& error)
{
    return Open(path, lock, true, create, false, error);
}

std::unique_ptr<IFile> MemoryFileSystem::CreateNew(const std::string& path, FileError& error)
{
    // The exclusive flag makes it fail with Exists when anything is at path.
    return Open(path, FileLock::Exclusive, true, true, true, error);
}

std::unique_ptr<ITempFile> MemoryFileSystem::CreateTemp(const std::string& folder, FileError& error)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    error = FileError::None;
    if (folder.find('\0') != std::string::npos) {
        error = FileError::Invalid;
        return nullptr;
    }
    const std::string dir = Resolve(folder);
    std::string name;
    // Draws names until one is free; the temporary file is an ordinary map entry, seen by ListDir,
    // Paths and Stat until it is kept or dropped.
    do
        name = dir.empty() ? TempFileName() : dir + "/" + TempFileName();
    while (m_nodes.count(name) != 0);
    // Checks the folder through the drawn name: a missing folder or a non-folder gives NotFound, a
    // write-protected one Denied.
    if (!ParentWritable(name, error))
        return nullptr;
    auto node = std::make_shared<Node>();
    node->index = m_nextIndex++;
    // Locked exclusively at once, matching the Exclusive lock that the temporary File holds and
    // gives back in Release.
    node->exclusiveOpen = true;
    node->faults = m_tempFaults;
    m_nodes[name] = node;
    return std::make_unique<File>(*this, node, name);
}

PathInfo MemoryFileSystem::Stat(const std::string& path, bool followLinks)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    PathInfo info;
    // A path whose folders may not be searched gives kind None with Denied before existence is
    // looked at.
    if (!Reachable(Normal(path)) || (followLinks && !Reachable(Resolve(path)))) {
        info.error = FileError::Denied;
        return info;
    }
    const auto node = Find(path, followLinks);
    if (!node) {
        info.error = FileError::NotFound;
        return info;
    }
    info.kind = node->kind;
    // A link's size is the length of its target text.
    info.size = node->kind == PathKind::Link ? static_cast<int64_t>(node->target.size())
                                             : static_cast<int64_t>(node->bytes.size());
    info.modifiedNs = node->modifiedNs;
    // The device is always 1, so identity rests on the node index alone and hard links compare
    // equal.
    info.id = FileId{1, node->index};
    info.links = node->links;
    return info;
}

bool MemoryFileSystem::MakeDir(const std::string& path, bool ownerOnly)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    const std::string name = Normal(path);
    // Anything already there, links followed, counts as success only when it is a folder; the root
    // is always there.
    if (const auto node = Find(name, true))
        return node->kind == PathKind::Directory;
    FileError error = FileError::None;
    if (name.empty() || !ParentWritable(name, error))
        return false;
    auto node = std::make_shared<Node>();
    node->kind = PathKind::Directory;
    node->mode = ownerOnly ? 0700 : 0755;
    node->index = m_nextIndex++;
    // Made at the resolved name, so a dangling link at path makes its target folder.
    m_nodes[Resolve(name)] = node;
    return true;
}

bool MemoryFileSystem::ListDir(const std::string& path, std::vector<std::string>& names, FileError& error)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    names.clear();
    error = FileError::None;
    const std::string dir = Resolve(path);
    const auto node = Find(dir, false);
    if (!Reachable(Normal(path)) || !Reachable(dir)) {
        error = FileError::Denied;
        return false;
    }
    if (!node || node->kind != PathKind::Directory) {
        error = node ? FileError::NotRegular : FileError::NotFound;
        return false;
    }
    // Listing needs both the owner's read and search bits (0500).
    if ((node->mode & 0500) != 0500) {
        error = FileError::Denied;
        return false;
    }
    // Scans every entry for direct children: with dir "a", "a/x" gives "x", while "a/y/z" is
    // skipped because its parent is "a/y".
    for (const auto& entry : m_nodes) {
        if (!entry.first.empty() && entry.first != dir && Parent(entry.first) == dir)
            names.push_back(entry.first.substr(dir.empty() ? 0 : dir.size() + 1));
    }
    return true;
}

bool MemoryFileSystem::Replace(const std::string& from, const std::string& to, FileError& error)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return ReplaceLocked(from, to, error);
}

// Expects the lock held, by Replace or by File::Keep; from is not followed, so a link moves as
// itself.
bool MemoryFileSystem::ReplaceLocked(const std::string& from, const std::string& to, FileError& error)
{
    error = FileError::None;
    const auto moving = Find(from, false);
    if (!moving) {
        error = FileError::NotFound;
        return false;
    }
    const std::string target = Normal(to);
    if (!ParentWritable(target, error))
        return false;
    // The old node is looked up through links for its kind and mode, but the name itself is
    // replaced, so a link at to is overwritten and its target left alone.
    const auto old = Find(target, true);
    if (old && old->kind == PathKind::Directory) {
        error = FileError::NotRegular;
        return false;
    }
    if (old)
        moving->mode = old->mode;
    // The replaced node loses one link; an open File on it keeps its bytes through its shared_ptr.
    if (const auto replaced = Find(target, false))
        --replaced->links;
    // The moving node keeps its link count, since it gains the name to as it loses the name from.
    m_nodes[target] = moving;
    m_nodes.erase(Normal(from));
    return true;
}

bool MemoryFileSystem::Remove(const std::string& path)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    const std::string name = Normal(path);
    const auto node = Find(name, false);
    FileError error = FileError::None;
    // Links are not followed, so a link itself is removed; folders are refused, and the parent
    // must be writable.
    if (!node || node->kind == PathKind::Directory || !ParentWritable(name, error))
        return false;
    // Files still open on the node keep using it through their shared_ptr after the name is gone.
    --node->links;
    m_nodes.erase(name);
    return true;
}

DirAccess MemoryFileSystem::CheckDir(const std::string& path)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    // Follows links; only the owner's write bit decides Writable, and a missing path or a
    // non-folder is Unusable.
    const auto node = Find(path, true);
    if (!node || node->kind != PathKind::Directory)
        return DirAccess::Unusable;
    return (node->mode & 0200) != 0 ? DirAccess::Writable : DirAccess::WriteProtected;
}
