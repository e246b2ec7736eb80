#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "fileio/IFileSystem.h"

// The clips the browser asked for, kept cut in one folder for the next request of the same clip (a player asks for
// byte ranges of it again and again). At most a number of clips and of bytes are kept; the least recently asked for
// goes first. A clip's file is removed once the cache has let it go and no answer holds it any more, so a file that
// is being sent is never removed under its sender. Safe to use from many threads at once.
class CClipCache {
public:
    // A clip's file; removed when the last holder lets it go.
    class Clip {
    public:
        Clip(std::string path, int64_t bytes, IFileSystem& files)
            : m_path(std::move(path)), m_bytes(bytes), m_files(files)
        {
        }
        ~Clip() { m_files.Remove(m_path); }
        Clip(const Clip&) = delete;
        Clip& operator=(const Clip&) = delete;
        const std::string& Path() const { return m_path; }
        int64_t Bytes() const { return m_bytes; }

    private:
        std::string m_path;
        int64_t m_bytes;
        IFileSystem& m_files;
    };

    // files must outlive the cache and every clip it hands out.
    CClipCache(std::string folder, std::size_t maxClips, int64_t maxBytes, IFileSystem& files = IFileSystem::Native());
    ~CClipCache();
    CClipCache(const CClipCache&) = delete;
    CClipCache& operator=(const CClipCache&) = delete;

    // Makes the folder (owner-only) when it is missing, and removes the clips an earlier run left there. Returns
    // false when there is no folder to cut into.
    bool Prepare();

    // The clip kept under key, or else the one cut now: cut(path) writes a new file at path (in the folder) and
    // returns whether it did. Returns null when cut failed (then no file is kept).
    std::shared_ptr<const Clip> Get(const std::string& key, const std::function<bool(const std::string& path)>& cut);

    // What is kept now, for the tests.
    std::size_t Clips() const;
    int64_t Bytes() const;

private:
    struct Entry {
        std::string m_key;
        std::shared_ptr<const Clip> m_clip;
    };
    // Lets the least recently used go until the bounds hold. m_mutex held.
    void Trim();

    const std::string m_folder;
    const std::size_t m_maxClips;
    const int64_t m_maxBytes;
    IFileSystem& m_files;
    std::string m_prefix; // of this run's file names, so that two runs on one folder never meet
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    int64_t m_bytes = 0;
    uint64_t m_next = 0;
};
