/*
 * Hashes a recording's content while a load reads it. OpenRead wraps only files opened at the
 * recording's path. Each wrapped file keeps a Reading whose hash grows only with reads that
 * continue the run from offset 0. When the file goes, it hands the Reading to Keep, which keeps
 * the longest valid one under the mutex. Whole then takes that hash and reads the file from where
 * the hash stopped to the end. Whole therefore belongs after the load's files are closed.
 */
#include "archive/HashingFileSystem.h"

#include <utility>

namespace {

// An open file of the recording: every call goes to the real one; the bytes read where the hashed run from the
// start ends go through the hash as well, so reads elsewhere (a seek to a later chunk) leave the run as it was.
class HashingFile : public IFile {
public:
    HashingFile(std::unique_ptr<IFile> inner, CHashingFileSystem& owner) : m_inner(std::move(inner)), m_owner(owner) {}
    // The hash is handed back even if it is empty or invalid; Keep sorts that out.
    ~HashingFile() override { m_owner.Keep(std::move(m_reading)); }

    int64_t Read(void* buffer, size_t count) override
    {
        const int64_t at = m_position;
        const int64_t got = m_inner->Read(buffer, count);
        if (got > 0) {
            m_position += got;
            // A read is hashed only when it starts where the hash stopped. For example, with 4096
            // bytes hashed, a 100-byte read at 4096 makes 4196. A read at 8000 after a seek is
            // skipped, and a later read back at 4196 continues the run.
            if (at >= 0 && static_cast<uint64_t>(at) == m_reading.m_hash.Size())
                m_reading.m_hash.Add(buffer, static_cast<size_t>(got));
        }
        return got;
    }
    bool WriteAll(const void* buffer, size_t count) override
    {
        // Written bytes may differ from what was hashed, so the whole Reading is given up.
        m_reading.m_valid = false;
        return m_inner->WriteAll(buffer, count);
    }
    bool Seek(int64_t offset) override
    {
        const bool ok = m_inner->Seek(offset);
        // After a failed seek the position is taken from the real file. A negative Tell stops
        // hashing through the at >= 0 test.
        m_position = ok ? offset : m_inner->Tell();
        return ok;
    }
    int64_t Tell() override { return m_inner->Tell(); }
    int64_t Size() override { return m_inner->Size(); }
    bool Truncate(int64_t size) override
    {
        m_reading.m_valid = false;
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

void CHashingFileSystem::Keep(Reading reading)
{
    // An invalid or empty hash offers nothing to build on.
    if (!reading.m_valid || reading.m_hash.Size() == 0)
        return;
    const std::lock_guard<std::mutex> guard(m_lock);
    // Only a strictly longer hash replaces the kept one, so of two equal ones the first stays.
    if (!m_best || reading.m_hash.Size() > m_best->Size())
        m_best = std::make_unique<CContentHash>(std::move(reading.m_hash));
}

bool CHashingFileSystem::Whole(uint64_t& hash)
{
    hash = 0;
    std::unique_ptr<CContentHash> best;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // The kept hash is taken out. With none kept, Whole hashes the whole file from the start.
        best = std::move(m_best);
    }
    if (!best)
        best = std::make_unique<CContentHash>();
    FileError error = FileError::None;
    std::unique_ptr<IFile> file = Inner().OpenRead(m_path, FileLock::Shared, error);
    // Reading resumes at the end of the hashed bytes, so no byte is hashed twice.
    if (!file || !file->Seek(static_cast<int64_t>(best->Size())))
        return false;
    unsigned char block[65536];
    for (;;) {
        const int64_t got = file->Read(block, sizeof block);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        best->Add(block, static_cast<size_t>(got));
    }
    hash = best->Value();
    return true;
}

std::unique_ptr<IFile> CHashingFileSystem::OpenRead(const std::string& path, FileLock lock, FileError& error)
{
    std::unique_ptr<IFile> file = Inner().OpenRead(path, lock, error);
    if (!file || path != m_path)
        return file;
    return std::make_unique<HashingFile>(std::move(file), *this);
}
