#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <QObject>

#include "archive/ArchiveFilter.h"

class CArchive;

// Counts the items of a search on a thread of its own, with its own read-only connection to the archive, so that a
// window shows the first rows of a search at once and the count of a large result when it is ready. Only the latest
// request matters: a newer one interrupts a count still running, and Counted is emitted for the latest alone, on the
// thread of the object's event loop.
class CArchiveCounter : public QObject {
    Q_OBJECT
public:
    explicit CArchiveCounter(QObject* parent = nullptr);
    // Interrupts a running count and waits for the thread.
    ~CArchiveCounter() override;

    // Counts the items of the archive at path that pass filter, and all its items. generation names the request in
    // Counted.
    void Request(const std::string& path, const CArchiveFilter& filter, int generation);
    // Forgets a pending request and interrupts a running one: no Counted comes for them.
    void Cancel();

signals:
    // The count of request generation: found of all items; error is empty unless it could not be counted.
    void Counted(int generation, qint64 found, qint64 all, const QString& error);

private:
    struct Job {
        std::string m_path;
        CArchiveFilter m_filter;
        int m_generation = 0;
    };
    void Run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<Job> m_pending;  // under m_lock
    CArchive* m_running = nullptr; // under m_lock: the connection of the count that runs
    int m_latest = 0;              // under m_lock: the generation that still matters
    bool m_stop = false;           // under m_lock
    std::thread m_thread;
};
