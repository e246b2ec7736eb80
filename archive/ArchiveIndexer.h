#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "fileio/IFileSystem.h"

// Brings an archive up to date with recordings and folders: loads what is new or changed (several recordings at
// once, one per hardware thread, each loaded exactly as the command-line tool loads it with no filters: nothing
// created, the items after pruning), stores each wholly in one transaction from the calling thread alone (the
// recordings stored within the commit interval share one), and leaves unchanged recordings alone. A run killed at
// any moment leaves an archive that holds every recording committed so far; the next run does the rest.
//
// Folders are searched recursively for *.wav in any letter case, and the recordings read, through files. Symbolic
// links met while walking are not followed (a link to a recording would make it a second recording, a link to a
// folder could lead anywhere); a path given to Index is taken as given, a link followed.
//
// A recording that fails for a reason that may pass (locked by another program, no permission, a read error,
// vanished during the run) is named and fails the run, but nothing of it is stored: its stored items and state stay,
// and the next run tries it again. Only what the content itself says (not VORKEN, a damaged header) is stored.
class CArchiveIndexer {
public:
    // What a run tells, all on the thread that runs it.
    class IWatcher {
    public:
        virtual ~IWatcher() = default;
        // done of total recordings found are indexed (or needed nothing).
        virtual void Progress(std::size_t done, std::size_t total) = 0;
        // A message for the user, one line without its line end ("PATH: Not VORKEN file").
        virtual void Message(const std::string& text) = 0;
        // The recording at path is written, its transaction not yet committed.
        virtual void Writing(const std::string& /*path*/) {}
        // The recording at path is committed.
        virtual void Committed(const std::string& /*path*/) {}
        // Asked before each recording is stored: true stops the run there. The recordings stored so far are
        // committed and stay; nothing is marked missing by a stopped run; loads already begun finish first.
        virtual bool Cancelled() { return false; }
    };

    struct Counts {
        std::size_t m_found = 0;     // recordings under the paths
        std::size_t m_added = 0;     // new to the archive
        std::size_t m_replaced = 0;  // changed since the last run: items replaced
        std::size_t m_unchanged = 0; // same size and modification time: skipped
        std::size_t m_moved = 0;     // found under a new path with the same size and content: items kept
        std::size_t m_missing = 0;   // newly marked missing
        std::size_t m_failed = 0;    // loads that stopped with a message or a read error, stored or not
        bool m_cancelled = false;    // the watcher stopped the run before every recording was stored
    };

    // How long a transaction stays open for more recordings, at most, by default.
    static constexpr std::chrono::milliseconds kCommitInterval{250};

    // archive, files and watcher must outlive the indexer. workers: loading threads, 0 for one per hardware thread.
    CArchiveIndexer(CArchive& archive, IWatcher& watcher, IFileSystem& files = IFileSystem::Native(),
                    std::size_t workers = 0);

    // Indexes the recordings and folders at paths (relative paths are taken from the working folder). Recordings
    // in the archive that lie under one of paths and are no longer there are marked missing, unless they turn up
    // under another path with the same size and the same whole content: then they keep their items under the new
    // path. A folder that cannot be read or entered is named ("PATH: can not read the folder: REASON") and nothing
    // under it is marked missing. Returns false when a path was not found, a folder could not be read, a recording
    // could not be loaded whole, the archive could not be written (the run stops then) or the watcher cancelled
    // the run (GetCounts().m_cancelled).
    bool Index(const std::vector<std::string>& paths);
    // Removes the recording at path, or every recording under the folder path, with their items. Returns false
    // when none lies there or the archive could not be written. removed counts them.
    bool Forget(const std::string& path, std::size_t& removed);
    // Removes every recording marked missing, with its items, but those under a folder the last Index of this
    // indexer could not read: they may well be there. Returns false when the archive could not be read or written.
    bool PurgeMissing(std::size_t& removed);

    // Recordings stored within interval of the first in a transaction share it; 0 gives each its own.
    void SetCommitInterval(std::chrono::milliseconds interval);

    const Counts& GetCounts() const { return m_counts; }

    // path made absolute against the working folder, with "." and ".." parts resolved by name and "/" as the
    // separator, without a trailing "/".
    static std::string AbsolutePath(const std::string& path);
    // Whether path is folder or lies under it.
    static bool IsUnder(const std::string& path, const std::string& folder);
    // The hash of the whole content of the file at path, as the archive keeps it. ok is false (and the hash 0)
    // when it could not be read.
    static uint64_t ContentHash(const std::string& path, IFileSystem& files, bool& ok);

private:
    struct Found {
        std::string m_path;
        PathInfo m_info;
    };
    struct Job;
    struct Loaded;
    struct Run;

    // The steps of Index, in order. What is there now under paths: the recordings found, by path, once each; what
    // is not there or cannot be read is named.
    void ListPaths(const std::vector<std::string>& paths, Run& run);
    // What the archive knew, and which of its recordings are gone from their paths. False when the archive could
    // not be read.
    bool FindGone(Run& run);
    // The recordings to load: new or changed ones. Unchanged ones are counted and skipped (and no longer missing).
    // False when the archive could not be written.
    bool SkipUnchanged(Run& run);
    // Loads on the loading threads and stores each recording, from this thread alone, as its load finishes; the
    // recordings finished within the commit interval share a transaction. False when the archive could not be
    // written; the recordings committed so far stay.
    bool LoadAndStore(Run& run);
    // Marks missing what is gone from under the paths and did not turn up elsewhere. False when the archive could
    // not be written.
    bool MarkMissing(Run& run);

    // The parts of LoadAndStore. Load runs on any thread.
    Loaded Load(const Job& job);
    // Stores one load (a failure that may pass: nothing), committing when the interval is up or it is the last.
    // False when the archive could not be written: the open transaction is rolled back.
    bool Store(Run& run, const Loaded& loaded, bool last);
    // Opens a transaction unless one is open; false after telling why it could not.
    bool BeginTransaction(Run& run);
    // Commits the open transaction, if any, and tells the watcher of each recording in it; false after telling
    // why it could not (rolled back).
    bool CommitPending(Run& run);
    void Walk(const std::string& folder, std::vector<Found>& found, std::vector<FileId>& folders);
    // Names a folder that cannot be read or entered, and keeps it: nothing under it is missing.
    void Unreadable(const std::string& folder, FileError error);
    bool UnderUnreadable(const std::string& path) const;

    CArchive& m_archive;
    IWatcher& m_watcher;
    IFileSystem& m_files;
    std::size_t m_workers;
    std::chrono::milliseconds m_commitInterval = kCommitInterval;
    Counts m_counts;
    std::vector<std::string> m_unreadable; // folders the last Index could not read or enter
};
