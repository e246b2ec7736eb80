#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Loading threads that take numbered jobs from a queue: the jobs 0, 1, 2, ... in that order, each run once on
// whichever thread takes it. The pool knows nothing of what a job loads nor of the order its owner reports the
// results in: a job hands its result back under the pool's lock (Lock, Notify), and the owner waits for it there.
// A job may be held back until its owner has room for its result (mayStart), so the memory of a run does not grow
// with the number of jobs.
class CLoadPool {
public:
    struct Jobs {
        std::size_t m_count = 0;
        // Whether job i may start now; asked with the pool's lock held, again after every Notify, until it says
        // yes. Empty: every job may start at once.
        std::function<bool(std::size_t i)> m_mayStart;
        // Told, with the lock held, when a thread that took job i waits because mayStart said no. May be empty.
        std::function<void(std::size_t i)> m_waiting;
        // Runs job i, without the lock.
        std::function<void(std::size_t i)> m_run;
    };

    CLoadPool() = default;
    // Stops and joins.
    ~CLoadPool();
    CLoadPool(const CLoadPool&) = delete;
    CLoadPool& operator=(const CLoadPool&) = delete;

    // The number of loading threads for jobs jobs: workers, or one per hardware thread for 0, but no more than
    // there are jobs.
    static std::size_t ThreadCount(std::size_t workers, std::size_t jobs);

    // Starts threads threads that take jobs until every job is taken or Stop. Starts none when threads is below 2:
    // one thread gains nothing over the caller's own, which then runs the jobs itself. Returns the number of threads
    // started: fewer than asked (possibly none) when the system gives no more; the jobs are then shared among
    // those. Call once.
    std::size_t Start(std::size_t threads, Jobs jobs);
    // Whether any thread was started: false when the caller must run the jobs itself.
    bool Threaded() const { return !m_threads.empty(); }

    // The lock that guards whatever mayStart and the owner's results look at.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_lock); }
    // With guard (from Lock) held: waits until ready() is true.
    template <class Ready>
    void Wait(std::unique_lock<std::mutex>& guard, Ready ready)
    {
        m_changed.wait(guard, ready);
    }
    // With guard held: waits until woken or until deadline. Returns std::cv_status::timeout when the deadline
    // passed.
    std::cv_status WaitUntil(std::unique_lock<std::mutex>& guard, std::chrono::steady_clock::time_point deadline)
    {
        return m_changed.wait_until(guard, deadline);
    }
    // Wakes every thread that waits, in a Wait or for mayStart: call after a change they look at.
    void Notify() { m_changed.notify_all(); }

    // No job is taken from now on, and a thread held back by mayStart gives its job up. Jobs running finish.
    void Stop();
    // Waits until every thread has ended: after Stop, or once every job is taken and run.
    void Join();

private:
    void Work();

    std::mutex m_lock;
    std::condition_variable m_changed;
    Jobs m_jobs;
    std::size_t m_next = 0; // under m_lock: the next job to take
    bool m_stop = false;    // under m_lock
    std::vector<std::thread> m_threads;
};
