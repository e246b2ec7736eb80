#include "archive/ArchiveIndexer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "decode/Console.h"
#include "archive/HashingFileSystem.h"
#include "load/FreshLoad.h"

namespace {

bool IsWavName(const std::string& name)
{
    if (name.size() <= 4)
        return false;
    const char* end = name.c_str() + name.size() - 4;
    return end[0] == '.' && (end[1] | 0x20) == 'w' && (end[2] | 0x20) == 'a' && (end[3] | 0x20) == 'v';
}

// The load's messages as the command-line tool shows them: each prefixed by the path unless it names it already.
std::string MessageLine(const std::string& path, const std::string& text)
{
    if (text.size() > path.size() && text.compare(0, path.size(), path) == 0 && text[path.size()] == ':')
        return text;
    return path + ": " + text;
}

// Whether a load's failure of the file may pass: the next run may find the recording unlocked, readable, back.
// What the content says (not VORKEN, a damaged header) and a path that is no plain file stay until it changes.
bool Passing(FileError error)
{
    return error != FileError::None && error != FileError::NotRegular && error != FileError::Invalid;
}

using Clock = std::chrono::steady_clock;

struct Job {
    std::string m_path;
    PathInfo m_info;
    bool m_replace = false;
};

struct Result {
    Job m_job;
    uint64_t m_hash = 0;
    LoadedRecording m_loaded;
};

} // namespace

CArchiveIndexer::CArchiveIndexer(CArchive& archive, IWatcher& watcher, IFileSystem& files, std::size_t workers)
    : m_archive(archive), m_watcher(watcher), m_files(files), m_workers(workers)
{
}

void CArchiveIndexer::SetCommitInterval(std::chrono::milliseconds interval)
{
    m_commitInterval = interval;
}

std::string CArchiveIndexer::AbsolutePath(const std::string& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        absolute = std::filesystem::path(path);
    std::string text = absolute.lexically_normal().generic_string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool CArchiveIndexer::IsUnder(const std::string& path, const std::string& folder)
{
    if (path == folder)
        return true;
    if (!folder.empty() && folder.back() == '/')
        return path.compare(0, folder.size(), folder) == 0;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

uint64_t CArchiveIndexer::ContentHash(const std::string& path, IFileSystem& files, bool& ok)
{
    uint64_t hash = 0;
    ok = CHashingFileSystem(files, path).Whole(hash);
    return hash;
}

void CArchiveIndexer::Unreadable(const std::string& folder, FileError error)
{
    m_watcher.Message(folder + ": can not read the folder: " + FileErrorText(error));
    m_unreadable.push_back(folder);
}

bool CArchiveIndexer::UnderUnreadable(const std::string& path) const
{
    return std::any_of(m_unreadable.begin(), m_unreadable.end(),
                       [&](const std::string& folder) { return IsUnder(path, folder); });
}

void CArchiveIndexer::Walk(const std::string& folder, std::vector<Found>& found, std::vector<FileId>& folders)
{
    std::vector<std::string> names;
    FileError error = FileError::None;
    if (!m_files.ListDir(folder, names, error)) {
        Unreadable(folder, error);
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        // Links are not followed: a link to a recording is not a second recording, and one to a folder leads out.
        const PathInfo info = m_files.Stat(path, false);
        if (info.kind == PathKind::None && info.error != FileError::NotFound) {
            // Listed but not to be looked at: the folder cannot be entered, so nothing in it can be told.
            Unreadable(folder, info.error);
            return;
        }
        if (info.kind == PathKind::Directory) {
            // A folder reached twice (given twice, or given and under another given one) is searched once.
            if (std::find(folders.begin(), folders.end(), info.id) != folders.end())
                continue;
            folders.push_back(info.id);
            Walk(path, found, folders);
        } else if (info.kind == PathKind::Regular && IsWavName(name)) {
            found.push_back({path, info});
        }
    }
}

bool CArchiveIndexer::Index(const std::vector<std::string>& paths)
{
    m_counts = Counts();
    m_unreadable.clear();
    bool ok = true;
    std::string error;

    // What is there now.
    std::vector<std::string> roots;
    std::vector<Found> found;
    std::vector<FileId> folders;
    for (const std::string& given : paths) {
        const std::string root = AbsolutePath(given);
        roots.push_back(root);
        const PathInfo info = m_files.Stat(root, true);
        if (info.kind == PathKind::Directory) {
            if (std::find(folders.begin(), folders.end(), info.id) == folders.end()) {
                folders.push_back(info.id);
                Walk(root, found, folders);
            }
        } else if (info.kind == PathKind::Regular) {
            found.push_back({root, info});
        } else if (info.kind == PathKind::None && info.error == FileError::NotFound) {
            m_watcher.Message(given + ": no such file or folder");
            ok = false;
        } else if (info.kind == PathKind::None) {
            // Something may be there that this user may not look at: nothing under it is taken as gone.
            Unreadable(root, info.error);
        } else {
            m_watcher.Message(given + ": not a recording or a folder");
            ok = false;
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.m_path < b.m_path; });
    found.erase(
        std::unique(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.m_path == b.m_path; }),
        found.end());
    m_counts.m_found = found.size();
    if (!m_unreadable.empty())
        ok = false;

    // What the archive knew.
    std::vector<CArchive::Recording> known;
    if (!m_archive.Recordings(known, error)) {
        m_watcher.Message(error);
        return false;
    }
    std::map<std::string, const CArchive::Recording*> byPath;
    for (const CArchive::Recording& recording : known)
        byPath[recording.m_path] = &recording;
    std::set<std::string> present;
    for (const Found& f : found)
        present.insert(f.m_path);
    // Recordings whose file is gone: under this run's paths they are marked missing, and any of them may turn up
    // under a new path. Only a path where nothing is counts: one that cannot be looked at may still be there.
    std::vector<const CArchive::Recording*> gone;
    for (const CArchive::Recording& recording : known) {
        if (present.count(recording.m_path) != 0)
            continue;
        const PathInfo info = m_files.Stat(recording.m_path, false);
        if (info.kind == PathKind::None && info.error == FileError::NotFound)
            gone.push_back(&recording);
    }
    // The sizes of gone recordings; a new recording of one of these sizes may be one of them, moved.
    std::set<int64_t> goneSizes;
    for (const CArchive::Recording* recording : gone)
        goneSizes.insert(recording->m_size);
    // Sizes for which a new recording failed for a passing reason: a gone recording of that size may be that one,
    // so it is not marked missing by this run.
    std::set<int64_t> undecidedSizes;

    std::size_t done = 0;
    std::vector<Job> jobs;
    for (const Found& f : found) {
        const auto at = byPath.find(f.m_path);
        if (at != byPath.end()) {
            const CArchive::Recording& recording = *at->second;
            if (recording.m_size == f.m_info.size && recording.m_modifiedNs == f.m_info.modifiedNs) {
                if (recording.m_missing && !m_archive.SetMissing(recording.m_id, false, error)) {
                    m_watcher.Message(error);
                    return false;
                }
                ++m_counts.m_unchanged;
                ++done;
                continue;
            }
            jobs.push_back({f.m_path, f.m_info, true});
            continue;
        }
        // New here. Whether it is a recording that vanished elsewhere, moved, is told once it is loaded and its
        // whole content hashed.
        jobs.push_back({f.m_path, f.m_info, false});
    }
    m_watcher.Progress(done, found.size());

    // The loads, on their own threads; the results come back here, the one writer, in the order they finish. A
    // few loads per thread may wait (enough for the loads to go on while a commit waits for the disk), so the
    // memory of a run does not grow with the number of recordings.
    const std::size_t wanted = m_workers != 0 ? m_workers : std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min(wanted, jobs.size());
    const std::size_t window = 8 * std::max<std::size_t>(threads, 1);
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Result> results;
    std::size_t next = 0;
    bool stop = false;
    const auto load = [&](const Job& job) {
        Result result;
        result.m_job = job;
        // The content is hashed as the load reads it; only what the load left (what follows the data, or all of a
        // file refused early) is read once more, so that no byte is read twice.
        CHashingFileSystem hashing(m_files, job.m_path);
        Console quiet;
        result.m_loaded = LoadQuietly(job.m_path, quiet, CLogLoader::Probe::MustExist, hashing);
        if (!Passing(result.m_loaded.m_fileError) && !hashing.Whole(result.m_hash)) {
            // The rest could not be read: a read error like any other, which may pass.
            result.m_loaded.m_fileError = FileError::Io;
            result.m_loaded.m_messages.push_back(job.m_path + ": read error");
        }
        return result;
    };
    const auto work = [&]() {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait(guard, [&]() { return stop || next >= jobs.size() || results.size() < window; });
                if (stop || next >= jobs.size())
                    return;
                i = next++;
            }
            Result result = load(jobs[i]);
            const std::lock_guard<std::mutex> guard(lock);
            results.push_back(std::move(result));
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 0; threads > 1 && t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }

    // The writer: this thread alone. Recordings stored within m_commitInterval of each other share a transaction
    // (each recording wholly in one): a commit costs more than a recording's rows, and a run killed in the middle
    // loses at most that much work, which the next run does again. The watcher hears of each recording once it is
    // committed.
    enum class Stored { Added, Replaced, Moved };
    struct Pending {
        std::string m_path;
        Stored m_stored = Stored::Added;
        bool m_failed = false;
    };
    std::vector<Pending> pending;
    Clock::time_point began;
    bool written = true;
    const auto commit = [&]() {
        if (pending.empty())
            return true;
        if (!m_archive.Commit(error)) {
            m_watcher.Message(error);
            pending.clear();
            return false;
        }
        for (const Pending& p : pending) {
            if (p.m_stored != Stored::Moved)
                m_watcher.Committed(p.m_path);
            if (p.m_failed) {
                ++m_counts.m_failed;
                ok = false;
            }
            ++(p.m_stored == Stored::Moved      ? m_counts.m_moved
               : p.m_stored == Stored::Replaced ? m_counts.m_replaced
                                                : m_counts.m_added);
            m_watcher.Progress(++done, found.size());
        }
        pending.clear();
        return true;
    };
    // Opens a transaction unless one is open; false after telling why it could not.
    const auto begin = [&]() {
        if (!pending.empty())
            return true;
        if (!m_archive.Begin(error)) {
            m_watcher.Message(error);
            return false;
        }
        began = Clock::now();
        return true;
    };
    for (std::size_t stored = 0; stored < jobs.size() && written; ++stored) {
        if (m_watcher.Cancelled()) {
            m_counts.m_cancelled = true;
            break;
        }
        Result result;
        if (workers.empty()) {
            // Loading on this thread: no transaction stays open while a recording loads.
            if (!(written = commit()))
                break;
            result = load(jobs[stored]);
        } else {
            std::unique_lock<std::mutex> guard(lock);
            // An open transaction is committed when its time is up, even while the next load goes on.
            while (results.empty() && !pending.empty()) {
                if (changed.wait_until(guard, began + m_commitInterval) == std::cv_status::timeout && results.empty()) {
                    guard.unlock();
                    written = commit();
                    guard.lock();
                }
            }
            if (!written)
                break;
            changed.wait(guard, [&]() { return !results.empty(); });
            result = std::move(results.front());
            results.pop_front();
            changed.notify_all();
        }
        const LoadedRecording& loaded = result.m_loaded;
        const Job& job = result.m_job;
        if (Passing(loaded.m_fileError)) {
            // Nothing stored: what the archive holds of the recording (or that it holds nothing) stays, and its
            // stored size and time make the next run try it again.
            for (const std::string& message : loaded.m_messages)
                m_watcher.Message(MessageLine(job.m_path, message));
            m_watcher.Message(job.m_path + ": not indexed this time (" + FileErrorText(loaded.m_fileError) +
                              "); the next run tries it again");
            if (!job.m_replace)
                undecidedSizes.insert(job.m_info.size);
            ++m_counts.m_failed;
            ok = false;
            m_watcher.Progress(++done, found.size());
            continue;
        }
        // New here, with the size and the whole content of a recording that vanished elsewhere: it moved, and its
        // items go with it. A match is taken out of gone.
        const CArchive::Recording* moved = nullptr;
        if (!job.m_replace && goneSizes.count(job.m_info.size) != 0) {
            const auto same = std::find_if(gone.begin(), gone.end(), [&](const CArchive::Recording* r) {
                return r != nullptr && r->m_size == job.m_info.size && r->m_contentHash == result.m_hash;
            });
            if (same != gone.end()) {
                moved = *same;
                *same = nullptr;
            }
        }
        if (moved != nullptr) {
            if (!(written = begin()))
                break;
            if (!m_archive.Move(moved->m_id, job.m_path, job.m_info.size, job.m_info.modifiedNs, error)) {
                m_watcher.Message(error);
                m_archive.Abandon();
                pending.clear();
                written = false;
                break;
            }
            pending.push_back({job.m_path, Stored::Moved, false});
            if (Clock::now() - began >= m_commitInterval || stored + 1 == jobs.size())
                written = commit();
            continue;
        }
        CArchive::Recording recording;
        recording.m_path = job.m_path;
        recording.m_size = job.m_info.size;
        recording.m_modifiedNs = job.m_info.modifiedNs;
        recording.m_contentHash = result.m_hash;
        recording.m_state = !loaded.m_ok          ? CArchive::LoadState::Failed
                            : loaded.m_incomplete ? CArchive::LoadState::Incomplete
                                                  : CArchive::LoadState::Loaded;
        for (const std::string& message : loaded.m_messages) {
            const std::string line = MessageLine(recording.m_path, message);
            if (!recording.m_message.empty())
                recording.m_message += '\n';
            recording.m_message += line;
            m_watcher.Message(line);
        }
        static const LogList kNone;
        if (!(written = begin()))
            break;
        if (!m_archive.Put(recording, loaded.m_ok ? loaded.m_allLogs : kNone, error)) {
            m_watcher.Message(error);
            pending.clear();
            written = false;
            break;
        }
        m_watcher.Writing(recording.m_path);
        pending.push_back({recording.m_path, job.m_replace ? Stored::Replaced : Stored::Added,
                           recording.m_state != CArchive::LoadState::Loaded});
        if (Clock::now() - began >= m_commitInterval || stored + 1 == jobs.size())
            written = commit();
    }
    // A cancelled run keeps the recordings it has stored.
    if (written)
        written = commit();
    {
        const std::lock_guard<std::mutex> guard(lock);
        stop = true;
        changed.notify_all();
    }
    for (std::thread& worker : workers)
        worker.join();
    if (!written || m_counts.m_cancelled)
        return false;

    // Gone from under this run's paths, and not moved: missing. Their items stay searchable. Not while a new
    // recording that may be this one, moved, could not be read, nor under a folder that could not be read.
    for (const CArchive::Recording* recording : gone) {
        if (recording == nullptr || recording->m_missing || undecidedSizes.count(recording->m_size) != 0 ||
            UnderUnreadable(recording->m_path))
            continue;
        const bool under = std::any_of(roots.begin(), roots.end(),
                                       [&](const std::string& root) { return IsUnder(recording->m_path, root); });
        if (!under)
            continue;
        if (!m_archive.SetMissing(recording->m_id, true, error)) {
            m_watcher.Message(error);
            return false;
        }
        ++m_counts.m_missing;
    }
    return ok;
}

bool CArchiveIndexer::Forget(const std::string& path, std::size_t& removed)
{
    removed = 0;
    std::string error;
    std::vector<CArchive::Recording> known;
    if (!m_archive.Recordings(known, error)) {
        m_watcher.Message(error);
        return false;
    }
    const std::string root = AbsolutePath(path);
    for (const CArchive::Recording& recording : known) {
        if (!IsUnder(recording.m_path, root))
            continue;
        if (!m_archive.Remove(recording.m_id, error)) {
            m_watcher.Message(error);
            return false;
        }
        ++removed;
    }
    if (removed == 0) {
        m_watcher.Message(path + ": no recording of the archive lies there");
        return false;
    }
    return true;
}

bool CArchiveIndexer::PurgeMissing(std::size_t& removed)
{
    removed = 0;
    std::string error;
    std::vector<CArchive::Recording> known;
    if (!m_archive.Recordings(known, error)) {
        m_watcher.Message(error);
        return false;
    }
    for (const CArchive::Recording& recording : known) {
        if (!recording.m_missing || UnderUnreadable(recording.m_path))
            continue;
        if (!m_archive.Remove(recording.m_id, error)) {
            m_watcher.Message(error);
            return false;
        }
        ++removed;
    }
    return true;
}
