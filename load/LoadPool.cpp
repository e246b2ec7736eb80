/*
 * Runs numbered jobs on a few threads. Start launches the workers. Each Work loop takes the next
 * index under the lock, waits while mayStart says no, and runs the job without the lock. Stop and
 * Join end the workers.
 */
#include "load/LoadPool.h"

#include <algorithm>
#include <system_error>
#include <utility>

CLoadPool::~CLoadPool()
{
    Stop();
    Join();
}

std::size_t CLoadPool::ThreadCount(std::size_t workers, std::size_t jobs)
{
    // hardware_concurrency may report 0, so at least one thread is wanted. For example, 8 workers
    // and 3 jobs give 3 threads.
    const std::size_t wanted = workers != 0 ? workers : std::max(1u, std::thread::hardware_concurrency());
    return std::min(wanted, jobs);
}

std::size_t CLoadPool::Start(std::size_t threads, Jobs jobs)
{
    m_jobs = std::move(jobs);
    // Below 2 threads none start. If a thread fails to start, the ones already running share all
    // the jobs.
    for (std::size_t t = 0; threads > 1 && t < threads; ++t) {
        try {
            m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;
        }
    }
    return m_threads.size();
}

void CLoadPool::Stop()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
}

void CLoadPool::Join()
{
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

void CLoadPool::Work()
{
    for (;;) {
        std::size_t i = 0;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            if (m_stop || m_next >= m_jobs.m_count)
                return;
            i = m_next++;
            if (m_jobs.m_mayStart && !m_jobs.m_mayStart(i)) {
                if (m_jobs.m_waiting)
                    m_jobs.m_waiting(i);
                // Job i is already taken, so a held-back thread keeps it until mayStart allows it
                // or Stop.
                m_changed.wait(guard, [&]() { return m_stop || m_jobs.m_mayStart(i); });
                if (m_stop)
                    return;
            }
        }
        m_jobs.m_run(i);
    }
}
