/*
 * Counts a search's matches and the archive's whole item count in a background job, then posts the
 * result to the object's thread, where it is emitted as Counted. The generation is checked before
 * posting and again on delivery, so a request that has since been superseded neither posts nor
 * emits.
 */
#include "app/archive/ArchiveCounter.h"

#include "archive/Archive.h"
#include "archive/ArchiveQuery.h"

CArchiveCounter::CArchiveCounter(QObject* parent)
    : QObject(parent),
      m_jobs([this](CArchive* archive, const CArchiveFilter& filter, int generation, std::string& error) {
          int64_t found = 0;
          int64_t all = 0;
          // The && chain stops at the first failure: with no archive, or a failed filter count,
          // ItemCount is not called and error keeps the first message.
          const bool counted = archive != nullptr && CArchiveQuery::Count(*archive, filter, found, error) &&
                               archive->ItemCount(all, error);
          if (!counted)
              found = -1;
          // A superseded job returns without posting anything.
          if (!m_jobs.Wanted(generation))
              return counted;
          const QString text = QString::fromUtf8(error.data(), static_cast<qsizetype>(error.size()));
          // Delivered on the object's own thread; dropped with the object should it be gone by then, or should a
          // newer request have come meanwhile.
          QMetaObject::invokeMethod(
              this,
              [this, generation, found, all, text] {
                  if (m_jobs.Wanted(generation))
                      emit Counted(generation, found, all, text);
              },
              Qt::QueuedConnection);
          return counted;
      })
{
}

void CArchiveCounter::Request(const std::string& path, const CArchiveFilter& filter, int generation)
{
    m_jobs.Request(path, filter, generation);
}

void CArchiveCounter::Cancel()
{
    m_jobs.Cancel();
}
