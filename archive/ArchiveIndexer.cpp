#include "archive/ArchiveIndexer.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "archive/HashingFileSystem.h"
#include "decode/Console.h"
#include "lang/Messages.h"
#include "load/FreshLoad.h"
#include "load/LoadPool.h"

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
#ifdef _WIN32
    // Paths are UTF-8 everywhere here; Windows reads a narrow file name in its own code page instead.
    const std::filesystem::path given(std::u8string(path.begin(), path.end()));
#else
    const std::filesystem::path given(path);
#endif
    std::filesystem::path absolute = std::filesystem::absolute(given, error);
    if (error)
        absolute = given;
#ifdef _WIN32
    const std::u8string normal = absolute.lexically_normal().generic_u8string();
    std::string text(normal.begin(), normal.end());
#else
    std::string text = absolute.lexically_normal().generic_string();
#endif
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
    m_watcher.Message(Text(Msg::FolderCanNotRead, {folder, FileErrorText(error)}));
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

// What Index gives a loading thread: a recording to load, and whether the archive holds it already.
struct CArchiveIndexer::Job {
    std::string m_path;
    PathInfo m_info;
    bool m_replace = false;
};

// What a loading thread hands back: the load and the hash of the recording's whole content.
struct CArchiveIndexer::Loaded {
    Job m_job;
    uint64_t m_hash = 0;
    LoadedRecording m_loaded;
};

// What the steps of one Index run share.
struct CArchiveIndexer::Run {
    bool m_ok = true;
    std::string m_error;
    std::vector<std::string> m_roots; // the paths given, absolute
    std::vector<Found> m_found;       // the recordings under them, by path, once each
    std::size_t m_done = 0;           // of m_found: indexed or needing nothing

    // What the archive knew.
    std::vector<CArchive::Recording> m_known;
    // Recordings whose file is gone: under this run's paths they are marked missing, and any of them may turn up
    // under a new path (then taken out: null).
    std::vector<const CArchive::Recording*> m_gone;
    // The sizes of gone recordings; a new recording of one of these sizes may be one of them, moved.
    std::set<int64_t> m_goneSizes;
    // Sizes for which a new recording failed for a passing reason: a gone recording of that size may be that one,
    // so it is not marked missing by this run.
    std::set<int64_t> m_undecidedSizes;

    std::vector<Job> m_jobs; // the recordings to load

    // The open transaction: what it stored, told to the watcher once it commits.
    enum class Stored { Added, Replaced, Moved };
    struct Pending {
        std::string m_path;
        Stored m_stored = Stored::Added;
        bool m_failed = false;
    };
    std::vector<Pending> m_pending;
    Clock::time_point m_began;
};

bool CArchiveIndexer::Index(const std::vector<std::string>& paths)
{
    m_counts = Counts();
    m_unreadable.clear();
    Run run;
    ListPaths(paths, run);
    if (!FindGone(run) || !SkipUnchanged(run))
        return false;
    m_watcher.Progress(run.m_done, run.m_found.size());
    if (!LoadAndStore(run) || m_counts.m_cancelled)
        return false;
    if (!MarkMissing(run))
        return false;
    return run.m_ok;
}

void CArchiveIndexer::ListPaths(const std::vector<std::string>& paths, Run& run)
{
    std::vector<FileId> folders;
    for (const std::string& given : paths) {
        const std::string root = AbsolutePath(given);
        run.m_roots.push_back(root);
        const PathInfo info = m_files.Stat(root, true);
        if (info.kind == PathKind::Directory) {
            if (std::find(folders.begin(), folders.end(), info.id) == folders.end()) {
                folders.push_back(info.id);
                Walk(root, run.m_found, folders);
            }
        } else if (info.kind == PathKind::Regular) {
            run.m_found.push_back({root, info});
        } else if (info.kind == PathKind::None && info.error == FileError::NotFound) {
            m_watcher.Message(Text(Msg::NoSuchFileOrFolder, {given}));
            run.m_ok = false;
        } else if (info.kind == PathKind::None) {
            // Something may be there that this user may not look at: nothing under it is taken as gone.
            Unreadable(root, info.error);
        } else {
            m_watcher.Message(Text(Msg::NotRecordingOrFolder, {given}));
            run.m_ok = false;
        }
    }
    std::vector<Found>& found = run.m_found;
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.m_path < b.m_path; });
    found.erase(
        std::unique(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.m_path == b.m_path; }),
        found.end());
    m_counts.m_found = found.size();
    if (!m_unreadable.empty())
        run.m_ok = false;
}

bool CArchiveIndexer::FindGone(Run& run)
{
    if (!m_archive.Recordings(run.m_known, run.m_error)) {
        m_watcher.Message(run.m_error);
        return false;
    }
    std::set<std::string> present;
    for (const Found& f : run.m_found)
        present.insert(f.m_path);
    // Only a path where nothing is counts: one that cannot be looked at may still be there.
    for (const CArchive::Recording& recording : run.m_known) {
        if (present.count(recording.m_path) != 0)
            continue;
        const PathInfo info = m_files.Stat(recording.m_path, false);
        if (info.kind == PathKind::None && info.error == FileError::NotFound)
            run.m_gone.push_back(&recording);
    }
    for (const CArchive::Recording* recording : run.m_gone)
        run.m_goneSizes.insert(recording->m_size);
    return true;
}

bool CArchiveIndexer::SkipUnchanged(Run& run)
{
    std::map<std::string, const CArchive::Recording*> byPath;
    for (const CArchive::Recording& recording : run.m_known)
        byPath[recording.m_path] = &recording;
    for (const Found& f : run.m_found) {
        const auto at = byPath.find(f.m_path);
        if (at != byPath.end()) {
            const CArchive::Recording& recording = *at->second;
            if (recording.m_size == f.m_info.size && recording.m_modifiedNs == f.m_info.modifiedNs) {
                if (recording.m_missing && !m_archive.SetMissing(recording.m_id, false, run.m_error)) {
                    m_watcher.Message(run.m_error);
                    return false;
                }
                ++m_counts.m_unchanged;
                ++run.m_done;
                continue;
            }
            run.m_jobs.push_back({f.m_path, f.m_info, true});
            continue;
        }
        // New here. Whether it is a recording that vanished elsewhere, moved, is told once it is loaded and its
        // whole content hashed.
        run.m_jobs.push_back({f.m_path, f.m_info, false});
    }
    return true;
}

CArchiveIndexer::Loaded CArchiveIndexer::Load(const Job& job)
{
    Loaded result;
    result.m_job = job;
    // The content is hashed as the load reads it; only what the load left (what follows the data, or all of a
    // file refused early) is read once more, so that no byte is read twice.
    CHashingFileSystem hashing(m_files, job.m_path);
    Console quiet;
    result.m_loaded = LoadQuietly(job.m_path, quiet, CLogLoader::Probe::MustExist, hashing);
    if (!Passing(result.m_loaded.m_fileError) && !hashing.Whole(result.m_hash)) {
        // The rest could not be read: a read error like any other, which may pass.
        result.m_loaded.m_fileError = FileError::Io;
        result.m_loaded.m_messages.push_back(Text(Msg::ReadError, {job.m_path}));
    }
    return result;
}

bool CArchiveIndexer::LoadAndStore(Run& run)
{
    // The loads, on their own threads; the results come back here, the one writer, in the order they finish. A
    // few loads per thread may wait (enough for the loads to go on while a commit waits for the disk), so the
    // memory of a run does not grow with the number of recordings.
    const std::size_t threads = CLoadPool::ThreadCount(m_workers, run.m_jobs.size());
    const std::size_t window = 8 * std::max<std::size_t>(threads, 1);
    std::deque<Loaded> results;
    CLoadPool pool;
    CLoadPool::Jobs jobs;
    jobs.m_count = run.m_jobs.size();
    jobs.m_mayStart = [&](std::size_t) { return results.size() < window; };
    jobs.m_run = [&](std::size_t i) {
        Loaded result = Load(run.m_jobs[i]);
        const std::unique_lock<std::mutex> guard = pool.Lock();
        results.push_back(std::move(result));
        pool.Notify();
    };
    pool.Start(threads, std::move(jobs));

    // The writer: this thread alone. Recordings stored within m_commitInterval of each other share a transaction
    // (each recording wholly in one): a commit costs more than a recording's rows, and a run killed in the middle
    // loses at most that much work, which the next run does again.
    bool written = true;
    for (std::size_t stored = 0; stored < run.m_jobs.size() && written; ++stored) {
        if (m_watcher.Cancelled()) {
            m_counts.m_cancelled = true;
            break;
        }
        Loaded result;
        if (!pool.Threaded()) {
            // Loading on this thread: no transaction stays open while a recording loads.
            if (!(written = CommitPending(run)))
                break;
            result = Load(run.m_jobs[stored]);
        } else {
            std::unique_lock<std::mutex> guard = pool.Lock();
            // An open transaction is committed when its time is up, even while the next load goes on.
            while (results.empty() && !run.m_pending.empty()) {
                if (pool.WaitUntil(guard, run.m_began + m_commitInterval) == std::cv_status::timeout &&
                    results.empty()) {
                    guard.unlock();
                    written = CommitPending(run);
                    guard.lock();
                }
            }
            if (!written)
                break;
            pool.Wait(guard, [&]() { return !results.empty(); });
            result = std::move(results.front());
            results.pop_front();
            pool.Notify();
        }
        written = Store(run, result, stored + 1 == run.m_jobs.size());
    }
    // A cancelled run keeps the recordings it has stored.
    if (written)
        written = CommitPending(run);
    pool.Stop();
    pool.Join();
    return written;
}

bool CArchiveIndexer::Store(Run& run, const Loaded& result, bool last)
{
    const LoadedRecording& loaded = result.m_loaded;
    const Job& job = result.m_job;
    if (Passing(loaded.m_fileError)) {
        // Nothing stored: what the archive holds of the recording (or that it holds nothing) stays, and its
        // stored size and time make the next run try it again.
        for (const std::string& message : loaded.m_messages)
            m_watcher.Message(MessageLine(job.m_path, message));
        m_watcher.Message(Text(Msg::NotIndexedThisTime, {job.m_path, FileErrorText(loaded.m_fileError)}));
        if (!job.m_replace)
            run.m_undecidedSizes.insert(job.m_info.size);
        ++m_counts.m_failed;
        run.m_ok = false;
        m_watcher.Progress(++run.m_done, run.m_found.size());
        return true;
    }
    // New here, with the size and the whole content of a recording that vanished elsewhere: it moved, and its
    // items go with it. A match is taken out of gone.
    const CArchive::Recording* moved = nullptr;
    if (!job.m_replace && run.m_goneSizes.count(job.m_info.size) != 0) {
        const auto same = std::find_if(run.m_gone.begin(), run.m_gone.end(), [&](const CArchive::Recording* r) {
            return r != nullptr && r->m_size == job.m_info.size && r->m_contentHash == result.m_hash;
        });
        if (same != run.m_gone.end()) {
            moved = *same;
            *same = nullptr;
        }
    }
    if (moved != nullptr) {
        if (!BeginTransaction(run))
            return false;
        if (!m_archive.Move(moved->m_id, job.m_path, job.m_info.size, job.m_info.modifiedNs, run.m_error)) {
            m_watcher.Message(run.m_error);
            m_archive.Abandon();
            run.m_pending.clear();
            return false;
        }
        run.m_pending.push_back({job.m_path, Run::Stored::Moved, false});
        if (Clock::now() - run.m_began >= m_commitInterval || last)
            return CommitPending(run);
        return true;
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
    if (!BeginTransaction(run))
        return false;
    if (!m_archive.Put(recording, loaded.m_ok ? loaded.m_allLogs : kNone, run.m_error)) {
        m_watcher.Message(run.m_error);
        run.m_pending.clear();
        return false;
    }
    m_watcher.Writing(recording.m_path);
    run.m_pending.push_back({recording.m_path, job.m_replace ? Run::Stored::Replaced : Run::Stored::Added,
                             recording.m_state != CArchive::LoadState::Loaded});
    if (Clock::now() - run.m_began >= m_commitInterval || last)
        return CommitPending(run);
    return true;
}

bool CArchiveIndexer::BeginTransaction(Run& run)
{
    if (!run.m_pending.empty())
        return true;
    if (!m_archive.Begin(run.m_error)) {
        m_watcher.Message(run.m_error);
        return false;
    }
    run.m_began = Clock::now();
    return true;
}

bool CArchiveIndexer::CommitPending(Run& run)
{
    if (run.m_pending.empty())
        return true;
    if (!m_archive.Commit(run.m_error)) {
        m_watcher.Message(run.m_error);
        run.m_pending.clear();
        return false;
    }
    // The watcher hears of each recording once it is committed.
    for (const Run::Pending& p : run.m_pending) {
        if (p.m_stored != Run::Stored::Moved)
            m_watcher.Committed(p.m_path);
        if (p.m_failed) {
            ++m_counts.m_failed;
            run.m_ok = false;
        }
        ++(p.m_stored == Run::Stored::Moved      ? m_counts.m_moved
           : p.m_stored == Run::Stored::Replaced ? m_counts.m_replaced
                                                 : m_counts.m_added);
        m_watcher.Progress(++run.m_done, run.m_found.size());
    }
    run.m_pending.clear();
    return true;
}

bool CArchiveIndexer::MarkMissing(Run& run)
{
    // Gone from under this run's paths, and not moved: missing. Their items stay searchable. Not while a new
    // recording that may be this one, moved, could not be read, nor under a folder that could not be read.
    for (const CArchive::Recording* recording : run.m_gone) {
        if (recording == nullptr || recording->m_missing || run.m_undecidedSizes.count(recording->m_size) != 0 ||
            UnderUnreadable(recording->m_path))
            continue;
        const bool under = std::any_of(run.m_roots.begin(), run.m_roots.end(),
                                       [&](const std::string& root) { return IsUnder(recording->m_path, root); });
        if (!under)
            continue;
        if (!m_archive.SetMissing(recording->m_id, true, run.m_error)) {
            m_watcher.Message(run.m_error);
            return false;
        }
        ++m_counts.m_missing;
    }
    return true;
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
        m_watcher.Message(Text(Msg::NothingOfArchiveThere, {path}));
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
