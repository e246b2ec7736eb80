#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "archive/ArchiveFilter.h"

class CArchive;

// Runs one kind of work over a search of an archive (a count, a summary) on a thread of its own, with its own
// read-only connection, kept while the archive stays the same, so the window that asks stays responsive however large
// the search. Only the latest request matters: a newer one, or Cancel, interrupts the work still running through the
// connection's Interrupt, and a request superseded before its work starts is dropped.
class CArchiveJobThread {
public:
    // Runs on the thread for each request still wanted when it would start: archive is the connection, null when the
    // archive could not be opened (error then says why); generation names the request. Returns false when the work
    // failed or was interrupted: the connection is then opened afresh for the next request. It may ask Wanted.
    using Work =
        std::function<bool(CArchive* archive, const CArchiveFilter& filter, int generation, std::string& error)>;

    // Starts the thread. work runs on it alone; what it uses must outlive this object.
    explicit CArchiveJobThread(Work work);
    // Interrupts the work that runs and waits for the thread.
    ~CArchiveJobThread();
    CArchiveJobThread(const CArchiveJobThread&) = delete;
    CArchiveJobThread& operator=(const CArchiveJobThread&) = delete;

    // Asks for the work over the items of the archive at path that pass filter; an older request is dropped or
    // interrupted.
    void Request(const std::string& path, const CArchiveFilter& filter, int generation);
    // Forgets a pending request and interrupts a running one: neither is wanted any more.
    void Cancel();
    // Whether generation is the latest request and the thread is not stopping: the work's result is still of use.
    bool Wanted(int generation);

private:
    struct Job {
        std::string m_path;
        CArchiveFilter m_filter;
        int m_generation = 0;
    };
    void Run();
    // Interrupts the work that runs; under m_lock.
    void InterruptRunning();

    Work m_work;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<Job> m_pending;  // under m_lock
    CArchive* m_running = nullptr; // under m_lock: the connection of the work that runs
    int m_latest = 0;              // under m_lock: the generation that still matters
    bool m_stop = false;           // under m_lock
    std::thread m_thread;
};
