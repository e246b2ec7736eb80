#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "archive/HeadHash.h"
#include "fileio/ForwardingFileSystem.h"

// A file seam that passes everything to another and hashes the first MiB of one recording as a load reads it, so
// indexing reads no byte twice. The hash counts only when the load read that MiB (or the whole shorter file) from
// the start in order; otherwise the indexer reads it itself.
class CHashingFileSystem : public CForwardingFileSystem {
public:
    // inner must outlive this; path is the recording whose reads are hashed.
    CHashingFileSystem(IFileSystem& inner, std::string path);

    // Whether the first MiB (or all of a shorter file, as its size says) went through the hash; the hash then.
    bool Complete(uint64_t& hash) const;

    std::unique_ptr<IFile> OpenRead(const std::string& path, FileLock lock, FileError& error) override;

    // What one open file of the recording saw; kept by the file and handed back when it goes.
    struct Reading {
        CHeadHash m_hash;
        int64_t m_size = -1;
        bool m_inOrder = true;
    };
    void Keep(const Reading& reading);

private:
    std::string m_path;
    mutable std::mutex m_lock;
    bool m_complete = false;
    uint64_t m_hash = 0;
};
