#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "app/archive/ArchiveJobThread.h"
#include "archive/ArchiveFilter.h"
#include "loglist/ActivitySummary.h"

using SummaryRows = std::vector<CActivitySummary::Row>;

// Works out the activity summary of a search (CArchiveQuery::Summary) on a thread of its own, with its own
// read-only connection to the archive, so that the window that asked stays responsive however large the search.
// Only the latest request matters: a newer one, or Cancel, interrupts a summary still running, and Summarized is
// emitted for the latest alone, on the thread of the object's event loop.
class CArchiveSummarizer : public QObject {
    Q_OBJECT
public:
    explicit CArchiveSummarizer(QObject* parent = nullptr);

    // Summarises the items of the archive at path that pass filter. generation names the request in Summarized.
    void Request(const std::string& path, const CArchiveFilter& filter, int generation);
    // Forgets a pending request and interrupts a running one: no Summarized comes for them.
    void Cancel();

    // Runs on the summarizer's thread when a summary has been worked out (or has failed), before it is known whether
    // it is still wanted; tests hold it there to change the search meanwhile.
    std::function<void(int generation)> m_onWorkedOut;

signals:
    // The summary of request generation, in the summary's order; error is empty unless it could not be made (rows
    // are then empty).
    void Summarized(int generation, const SummaryRows& rows, const QString& error);

private:
    // Last, so that the thread stops before anything it uses goes.
    CArchiveJobThread m_jobs;
};
