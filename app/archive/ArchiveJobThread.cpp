#include "app/archive/ArchiveJobThread.h"

#include <memory>
#include <utility>

#include "archive/Archive.h"

CArchiveJobThread::CArchiveJobThread(Work work) : m_work(std::move(work))
{
    m_thread = std::thread([this] { Run(); });
}

CArchiveJobThread::~CArchiveJobThread()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
        m_pending.reset();
        InterruptRunning();
    }
    m_wake.notify_all();
    m_thread.join();
}

void CArchiveJobThread::InterruptRunning()
{
    if (m_running != nullptr)
        m_running->Interrupt();
}

void CArchiveJobThread::Request(const std::string& path, const CArchiveFilter& filter, int generation)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_pending = Job{path, filter, generation};
        m_latest = generation;
        // The work over an older search is of no use any more: the year's can take a while.
        InterruptRunning();
    }
    m_wake.notify_all();
}

void CArchiveJobThread::Cancel()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_pending.reset();
    // No generation is ever this: whatever runs now is of no use.
    m_latest = -1;
    InterruptRunning();
}

bool CArchiveJobThread::Wanted(int generation)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return !m_stop && m_latest == generation;
}

void CArchiveJobThread::Run()
{
    std::unique_ptr<CArchive> archive;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait(guard, [this] { return m_stop || m_pending.has_value(); });
            if (m_stop)
                return;
            job = std::move(*m_pending);
            m_pending.reset();
        }
        std::string error;
        // Read-only: a count or a summary never makes an archive.
        if (!archive || archive->Path() != job.m_path) {
            archive.reset();
            archive = CArchive::Open(job.m_path, CArchive::Access::Search, error);
        }
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (m_stop || m_latest != job.m_generation)
                continue;
            m_running = archive.get();
        }
        const bool done = m_work(archive.get(), job.m_filter, job.m_generation, error);
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_running = nullptr;
        }
        // An interrupted statement leaves the connection as it was; a failed one may not: start afresh.
        if (!done)
            archive.reset();
    }
}
