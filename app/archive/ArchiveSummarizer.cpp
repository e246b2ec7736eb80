/*
 * Each request runs as a job on CArchiveJobThread: the job works out the summary rows, checks
 * whether its generation is still wanted, and posts the rows to the object's own thread, where
 * Summarized is emitted only if that generation is still wanted at delivery.
 */
#include "app/archive/ArchiveSummarizer.h"

#include <utility>

#include "archive/Archive.h"
#include "archive/ArchiveQuery.h"

CArchiveSummarizer::CArchiveSummarizer(QObject* parent)
    : QObject(parent),
      m_jobs([this](CArchive* archive, const CArchiveFilter& filter, int generation, std::string& error) {
          SummaryRows rows;
          CActivitySummary summary;
          // A null archive gives no rows and made false, without calling Summary.
          const bool made = archive != nullptr && CArchiveQuery::Summary(*archive, filter, summary, error);
          if (made)
              rows = summary.Rows();
          if (m_onWorkedOut)
              m_onWorkedOut(generation);
          // Wanted is checked twice: here to skip posting a stale result, and again on delivery,
          // since a newer request may come while the call waits in the queue.
          if (!m_jobs.Wanted(generation))
              return made;
          const QString text = QString::fromUtf8(error.data(), static_cast<qsizetype>(error.size()));
          // Delivered on the object's own thread; dropped with the object should it be gone by then, or should a
          // newer request have come meanwhile.
          QMetaObject::invokeMethod(
              this,
              [this, generation, rows = std::move(rows), text] {
                  if (m_jobs.Wanted(generation))
                      emit Summarized(generation, rows, text);
              },
              Qt::QueuedConnection);
          return made;
      })
{
}

void CArchiveSummarizer::Request(const std::string& path, const CArchiveFilter& filter, int generation)
{
    m_jobs.Request(path, filter, generation);
}

void CArchiveSummarizer::Cancel()
{
    m_jobs.Cancel();
}
