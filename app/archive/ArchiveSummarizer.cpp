#include "app/archive/ArchiveSummarizer.h"

#include <memory>

#include "archive/Archive.h"
#include "archive/ArchiveQuery.h"

CArchiveSummarizer::CArchiveSummarizer(QObject* parent) : QObject(parent)
{
    m_thread = std::thread([this] { Run(); });
}

CArchiveSummarizer::~CArchiveSummarizer()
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

void CArchiveSummarizer::Request(const std::string& path, const CArchiveFilter& filter, int generation)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_pending = Job{path, filter, generation};
        m_latest = generation;
        // A summary of an older search is of no use any more: the year's can take a while.
        if (m_running != nullptr)
            m_running->Interrupt();
    }
    m_wake.notify_all();
}

void CArchiveSummarizer::Cancel()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_pending.reset();
    // No generation is ever this: whatever runs now is of no use.
    m_latest = -1;
    if (m_running != nullptr)
        m_running->Interrupt();
}

void CArchiveSummarizer::Run()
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
        // A connection of its own, kept while the archive stays the same. Read-only: a summary never makes an
        // archive.
        if (!archive || archive->Path() != job.m_path) {
            archive.reset();
            archive = CArchive::Open(job.m_path, CArchive::Access::Search, error);
        }
        SummaryRows rows;
        if (archive) {
            {
                const std::lock_guard<std::mutex> guard(m_lock);
                if (!Wanted(job.m_generation))
                    continue;
                m_running = archive.get();
            }
            CActivitySummary summary;
            const bool made = CArchiveQuery::Summary(*archive, job.m_filter, summary, error);
            {
                const std::lock_guard<std::mutex> guard(m_lock);
                m_running = nullptr;
            }
            if (made) {
                rows = summary.Rows();
            } else {
                // An interrupted statement leaves the connection as it was; a failed one may not: start afresh.
                archive.reset();
            }
        }
        if (m_onWorkedOut)
            m_onWorkedOut(job.m_generation);
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (!Wanted(job.m_generation))
                continue;
        }
        const QString text = QString::fromUtf8(error.data(), static_cast<qsizetype>(error.size()));
        const int generation = job.m_generation;
        // Delivered on the object's own thread; dropped with the object should it be gone by then, or should a newer
        // request have come meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, generation, rows = std::move(rows), text] {
                {
                    const std::lock_guard<std::mutex> guard(m_lock);
                    if (m_latest != generation)
                        return;
                }
                emit Summarized(generation, rows, text);
            },
            Qt::QueuedConnection);
    }
}
