#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include <QObject>
#include <QString>
#include <QStringList>

#include "archive/ArchiveIndexer.h"
#include "fileio/IFileSystem.h"

// An index run of the archive window's "Add folder...": CArchiveIndexer on a thread of its own, with its own
// connection to the archive (made when missing), so that the window stays responsive, and searches go on, while it
// runs. What the run tells arrives as signals on the thread of the object's event loop.
class CArchiveIndexJob : public QObject {
    Q_OBJECT
public:
    // files is where the recordings are read; it must outlive the job.
    explicit CArchiveIndexJob(IFileSystem& files, QObject* parent = nullptr);
    // Cancels a running run and waits for it.
    ~CArchiveIndexJob() override;

    // Indexes folder into the archive at archivePath. Returns false when a run is still going.
    bool Start(const std::string& archivePath, const std::string& folder);
    // Asks the run to stop before the next recording is stored; what was stored stays.
    void Cancel() { m_cancelled = true; }
    bool Running() const { return m_running; }

    // The end message of a run over folder: what the run counted, what it said, and whether it was cancelled.
    static std::string Summary(const std::string& folder, bool opened, const CArchiveIndexer::Counts& counts,
                               const std::vector<std::string>& messages);

    // Runs on the job's thread after each recording is committed, with the number committed so far; tests use it to
    // cancel at a known point.
    std::function<void(std::size_t committed)> m_onCommitted;
    // How long a transaction of the run stays open for more recordings (see CArchiveIndexer::SetCommitInterval).
    std::chrono::milliseconds m_commitInterval = CArchiveIndexer::kCommitInterval;

signals:
    void Progress(qulonglong done, qulonglong total);
    // The run has ended: ok when everything found was indexed; summary is its end message.
    void Finished(bool ok, const QString& summary);

private:
    class Watcher;

    IFileSystem& m_files;
    std::atomic<bool> m_cancelled{false};
    bool m_running = false;
    std::thread m_thread;
};
