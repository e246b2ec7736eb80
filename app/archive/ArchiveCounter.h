#pragma once

#include <string>

#include <QObject>

#include "app/archive/ArchiveJobThread.h"
#include "archive/ArchiveFilter.h"

// Counts the items of a search on a thread of its own, with its own read-only connection to the archive, so that a
// window shows the first rows of a search at once and the count of a large result when it is ready. Only the latest
// request matters: a newer one interrupts a count still running, and Counted is emitted for the latest alone, on the
// thread of the object's event loop.
class CArchiveCounter : public QObject {
    Q_OBJECT
public:
    explicit CArchiveCounter(QObject* parent = nullptr);

    // Counts the items of the archive at path that pass filter, and all its items. generation names the request in
    // Counted.
    void Request(const std::string& path, const CArchiveFilter& filter, int generation);
    // Forgets a pending request and interrupts a running one: no Counted comes for them.
    void Cancel();

signals:
    // The count of request generation: found of all items; error is empty unless it could not be counted.
    void Counted(int generation, qint64 found, qint64 all, const QString& error);

private:
    // Last, so that the thread stops before anything it uses goes.
    CArchiveJobThread m_jobs;
};
