#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "archive/ContentHash.h"
#include "fileio/ForwardingFileSystem.h"

// A file seam that passes everything to another and hashes one recording's content as a load reads it, so that
// indexing reads no byte twice: the bytes a load reads in order from the start go through the hash, and Whole then
// reads only what the load left (the rest of a file whose data chunk ends early, or all of one refused early).
class CHashingFileSystem : public CForwardingFileSystem {
public:
    // inner must outlive this; path is the recording whose reads are hashed.
    CHashingFileSystem(IFileSystem& inner, std::string path);

    // The hash of the recording's whole content: what a load read from the start, in order, and the rest read here
    // to the end of the file; called once, after the load. Returns false (hash 0) when the rest could not be opened
    // or read.
    bool Whole(uint64_t& hash);

    std::unique_ptr<IFile> OpenRead(const std::string& path, FileLock lock, FileError& error) override;

    // What one open file of the recording hashed; kept by the file and handed back when it goes.
    struct Reading {
        CContentHash m_hash;
        bool m_valid = true; // false once the file was written through
    };
    void Keep(Reading reading);

private:
    std::string m_path;
    std::mutex m_lock;
    std::unique_ptr<CContentHash> m_best;
};
