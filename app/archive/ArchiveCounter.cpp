#include "app/archive/ArchiveCounter.h"

#include <memory>

#include "archive/Archive.h"
#include "archive/ArchiveQuery.h"

CArchiveCounter::CArchiveCounter(QObject* parent) : QObject(parent)
{
    m_thread = std::thread([this] { Run(); });
}

CArchiveCounter::~CArchiveCounter()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
        m_pending.reset();
        if (m_running != nullptr)
            m_running->Interrupt();
    }
    m_wake.notify_all();
    m_thread.join();
}

void CArchiveCounter::Request(const std::string& path, const CArchiveFilter& filter, int generation)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_pending = Job{path, filter, generation};
        m_latest = generation;
        // A count of an older search is of no use any more.
        if (m_running != nullptr)
            m_running->Interrupt();
    }
    m_wake.notify_all();
}

void CArchiveCounter::Cancel()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_pending.reset();
    // No generation is ever this: whatever runs now is of no use.
    m_latest = -1;
    if (m_running != nullptr)
        m_running->Interrupt();
}

void CArchiveCounter::Run()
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
        // A connection of its own, kept while the archive stays the same. Read-only: a count never makes an archive.
        if (!archive || archive->Path() != job.m_path) {
            archive.reset();
            archive = CArchive::Open(job.m_path, CArchive::Access::Search, error);
        }
        int64_t found = 0;
        int64_t all = 0;
        if (archive) {
            {
                const std::lock_guard<std::mutex> guard(m_lock);
                if (m_stop || m_latest != job.m_generation)
                    continue;
                m_running = archive.get();
            }
            const bool counted =
                CArchiveQuery::Count(*archive, job.m_filter, found, error) && archive->ItemCount(all, error);
            {
                const std::lock_guard<std::mutex> guard(m_lock);
                m_running = nullptr;
            }
            if (!counted) {
                found = -1;
                // An interrupted statement leaves the connection as it was; a failed one may not: start afresh.
                archive.reset();
            }
        } else {
            found = -1;
        }
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (m_stop || m_latest != job.m_generation)
                continue;
        }
        const QString text = QString::fromUtf8(error.data(), static_cast<qsizetype>(error.size()));
        const int generation = job.m_generation;
        // Delivered on the object's own thread; dropped with the object should it be gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, generation, found, all, text] {
                {
                    const std::lock_guard<std::mutex> guard(m_lock);
                    if (m_latest != generation)
                        return;
                }
                emit Counted(generation, found, all, text);
            },
            Qt::QueuedConnection);
    }
}
