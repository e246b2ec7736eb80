#include "archive/HashingFileSystem.h"

#include <algorithm>
#include <utility>

namespace {

// An open file of the recording: every call goes to the real one; bytes read in order from the start go through
// the hash as well.
class HashingFile : public IFile {
public:
    HashingFile(std::unique_ptr<IFile> inner, CHashingFileSystem& owner) : m_inner(std::move(inner)), m_owner(owner)
    {
        m_reading.m_size = m_inner->Size();
    }
    ~HashingFile() override { m_owner.Keep(m_reading); }

    int64_t Read(void* buffer, size_t count) override
    {
        const int64_t at = m_position;
        const int64_t got = m_inner->Read(buffer, count);
        if (got > 0) {
            m_position += got;
            if (m_reading.m_inOrder && at == static_cast<int64_t>(m_reading.m_hash.Size()))
                m_reading.m_hash.Add(buffer, static_cast<size_t>(got));
            else if (at < static_cast<int64_t>(CHeadHash::kHeadBytes))
                m_reading.m_inOrder = false;
        }
        return got;
    }
    bool WriteAll(const void* buffer, size_t count) override
    {
        m_reading.m_inOrder = false;
        return m_inner->WriteAll(buffer, count);
    }
    bool Seek(int64_t offset) override
    {
        const bool ok = m_inner->Seek(offset);
        m_position = ok ? offset : m_inner->Tell();
        return ok;
    }
    int64_t Tell() override { return m_inner->Tell(); }
    int64_t Size() override { return m_inner->Size(); }
    bool Truncate(int64_t size) override
    {
        m_reading.m_inOrder = false;
        return m_inner->Truncate(size);
    }
    bool Flush() override { return m_inner->Flush(); }
    bool Close() override { return m_inner->Close(); }
    FileError Error() const override { return m_inner->Error(); }

private:
    std::unique_ptr<IFile> m_inner;
    CHashingFileSystem& m_owner;
    CHashingFileSystem::Reading m_reading;
    int64_t m_position = 0;
};

} // namespace

CHashingFileSystem::CHashingFileSystem(IFileSystem& inner, std::string path)
    : CForwardingFileSystem(inner), m_path(std::move(path))
{
}

bool CHashingFileSystem::Complete(uint64_t& hash) const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    hash = m_hash;
    return m_complete;
}

void CHashingFileSystem::Keep(const Reading& reading)
{
    const std::size_t wanted =
        reading.m_size < 0 ? CHeadHash::kHeadBytes
                           : std::min<std::size_t>(CHeadHash::kHeadBytes, static_cast<std::size_t>(reading.m_size));
    if (!reading.m_inOrder || reading.m_size < 0 || reading.m_hash.Size() < wanted)
        return;
    const std::lock_guard<std::mutex> guard(m_lock);
    m_complete = true;
    m_hash = reading.m_hash.Value();
}

std::unique_ptr<IFile> CHashingFileSystem::OpenRead(const std::string& path, FileLock lock, FileError& error)
{
    std::unique_ptr<IFile> file = Inner().OpenRead(path, lock, error);
    if (!file || path != m_path)
        return file;
    return std::make_unique<HashingFile>(std::move(file), *this);
}
