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
#include "archive/HeadHash.h"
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

uint64_t CArchiveIndexer::HeadHash(const std::string& path, IFileSystem& files, bool& ok)
{
    ok = false;
    FileError error = FileError::None;
    std::unique_ptr<IFile> file = files.OpenRead(path, FileLock::Shared, error);
    if (!file)
        return 0;
    CHeadHash hash;
    unsigned char block[65536];
    while (hash.Size() < CHeadHash::kHeadBytes) {
        bool failed = false;
        const std::size_t want = std::min(sizeof block, CHeadHash::kHeadBytes - hash.Size());
        const std::size_t got = ReadFull(*file, block, want, failed);
        if (failed)
            return 0;
        hash.Add(block, got);
        if (got < want)
            break;
    }
    ok = true;
    return hash.Value();
}

void CArchiveIndexer::Walk(const std::string& folder, std::vector<Found>& found, std::vector<FileId>& folders)
{
    std::vector<std::string> names;
    if (!m_files.ListDir(folder, names)) {
        m_watcher.Message(folder + ": can not read the folder");
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        const PathInfo info = m_files.Stat(path, true);
        if (info.kind == PathKind::Directory) {
            // A folder reached twice (through a link) is searched once, so a link to a folder above cannot loop.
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
        } else if (info.kind == PathKind::None) {
            m_watcher.Message(given + ": no such file or folder");
            ok = false;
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
    // under a new path.
    std::vector<const CArchive::Recording*> gone;
    for (const CArchive::Recording& recording : known) {
        if (present.count(recording.m_path) == 0 && m_files.Stat(recording.m_path, true).kind == PathKind::None)
            gone.push_back(&recording);
    }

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
        // New here: a recording that vanished elsewhere with the same size and first MiB has moved.
        // The file is hashed only when one of them has its size; a match is taken out of gone.
        const auto sameSize = [&](const CArchive::Recording* r) { return r != nullptr && r->m_size == f.m_info.size; };
        const CArchive::Recording* moved = nullptr;
        if (std::any_of(gone.begin(), gone.end(), sameSize)) {
            bool hashed = false;
            const uint64_t hash = HeadHash(f.m_path, m_files, hashed);
            const auto same = std::find_if(gone.begin(), gone.end(), [&](const CArchive::Recording* r) {
                return hashed && sameSize(r) && r->m_headHash == hash;
            });
            if (same != gone.end()) {
                moved = *same;
                *same = nullptr;
            }
        }
        if (moved != nullptr) {
            if (!m_archive.Move(moved->m_id, f.m_path, f.m_info.size, f.m_info.modifiedNs, error)) {
                m_watcher.Message(error);
                return false;
            }
            ++m_counts.m_moved;
            ++done;
            continue;
        }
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
        // The first MiB is hashed as the load reads it; only a load that stopped early leaves it to be read again.
        CHashingFileSystem hashing(m_files, job.m_path);
        Console quiet;
        result.m_loaded = LoadQuietly(job.m_path, quiet, CLogLoader::Probe::MustExist, hashing);
        if (!hashing.Complete(result.m_hash)) {
            bool hashed = false;
            result.m_hash = HeadHash(job.m_path, m_files, hashed);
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
    struct Pending {
        std::string m_path;
        bool m_replace = false;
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
            m_watcher.Committed(p.m_path);
            if (p.m_failed) {
                ++m_counts.m_failed;
                ok = false;
            }
            ++(p.m_replace ? m_counts.m_replaced : m_counts.m_added);
            m_watcher.Progress(++done, found.size());
        }
        pending.clear();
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
        CArchive::Recording recording;
        recording.m_path = result.m_job.m_path;
        recording.m_size = result.m_job.m_info.size;
        recording.m_modifiedNs = result.m_job.m_info.modifiedNs;
        recording.m_headHash = result.m_hash;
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
        if (pending.empty()) {
            if (!m_archive.Begin(error)) {
                m_watcher.Message(error);
                written = false;
                break;
            }
            began = Clock::now();
        }
        if (!m_archive.Put(recording, loaded.m_ok ? loaded.m_allLogs : kNone, error)) {
            m_watcher.Message(error);
            pending.clear();
            written = false;
            break;
        }
        m_watcher.Writing(recording.m_path);
        pending.push_back({recording.m_path, result.m_job.m_replace, recording.m_state != CArchive::LoadState::Loaded});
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

    // Gone from under this run's paths, and not moved: missing. Their items stay searchable.
    for (const CArchive::Recording* recording : gone) {
        if (recording == nullptr || recording->m_missing)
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
        if (!recording.m_missing)
            continue;
        if (!m_archive.Remove(recording.m_id, error)) {
            m_watcher.Message(error);
            return false;
        }
        ++removed;
    }
    return true;
}
