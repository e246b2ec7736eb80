/*
 * Runs CArchiveIndexer for one folder on a worker thread and brings what it reports back to the
 * job object's own thread. Start joins any earlier thread, opens the archive for indexing and runs
 * the indexer with a Watcher that queues Progress signals and collects messages, then posts
 * Finished with the text Summary builds from the counts and messages. m_running is set by Start
 * and cleared only inside the queued Finished call, so a second Start is refused until that call
 * has run. The destructor sets m_cancelled and joins, so a running indexer sees Cancelled and the
 * thread ends before the job is gone.
 */
#include "app/archive/ArchiveIndexJob.h"

#include <memory>
#include <vector>

#include "app/common/QtText.h"
#include "archive/Archive.h"
#include "loglist/NamesList.h"

namespace {

// A list of lines in a message shows at most this many, then how many more there are.
constexpr std::size_t kLinesShown = 10;

} // namespace

// Passes the run's progress to the window's thread and keeps its messages for the end.
class CArchiveIndexJob::Watcher : public CArchiveIndexer::IWatcher {
public:
    explicit Watcher(CArchiveIndexJob& job) : m_job(job) {}

    // Called on the worker thread: the signal is emitted from a queued call so receivers get it on
    // the job object's thread; done and total are copied into it.
    void Progress(std::size_t done, std::size_t total) override
    {
        CArchiveIndexJob* job = &m_job;
        QMetaObject::invokeMethod(
            job, [job, done, total] { emit job->Progress(done, total); }, Qt::QueuedConnection);
    }
    void Message(const std::string& text) override { m_messages.push_back(text); }
    // The count is of commits seen by this Watcher, so the number passed to m_onCommitted starts
    // at 1 for each run; the callback runs on the worker thread.
    void Committed(const std::string& /*path*/) override
    {
        ++m_committed;
        if (m_job.m_onCommitted)
            m_job.m_onCommitted(m_committed);
    }
    // m_cancelled is atomic because Cancel and the destructor set it from another thread while the
    // indexer polls it here.
    bool Cancelled() override { return m_job.m_cancelled; }

    std::vector<std::string> m_messages;

private:
    CArchiveIndexJob& m_job;
    std::size_t m_committed = 0;
};

CArchiveIndexJob::CArchiveIndexJob(IFileSystem& files, QObject* parent) : QObject(parent), m_files(files)
{
}

CArchiveIndexJob::~CArchiveIndexJob()
{
    m_cancelled = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool CArchiveIndexJob::Start(const std::string& archivePath, const std::string& folder)
{
    if (m_running)
        return false;
    // A run whose Finished call has already cleared m_running may still be ending its thread; it
    // is joined here because assigning to a joinable std::thread terminates the program.
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_cancelled = false;
    m_thread = std::thread([this, archivePath, folder] {
        Watcher watcher(*this);
        std::string error;
        CArchiveIndexer::Counts counts;
        bool ok = false;
        // An archive of an earlier build is upgraded first; the window says so with the run's other messages.
        std::unique_ptr<CArchive> archive =
            CArchive::Open(archivePath, CArchive::Access::Index, error, m_files, {},
                           [&watcher](const std::string& notice) { watcher.m_messages.push_back(notice); });
        if (archive) {
            CArchiveIndexer indexer(*archive, watcher, m_files);
            indexer.SetCommitInterval(m_commitInterval);
            ok = indexer.Index({folder});
            counts = indexer.GetCounts();
        } else {
            watcher.m_messages.push_back(error);
        }
        // The indexing connection is closed before the end message is built and Finished is
        // posted.
        archive.reset();
        // error is only filled by a failed Open, so opened is false exactly then, and the text is
        // the messages alone, the first being that error.
        const std::string text = Summary(folder, error.empty(), counts, watcher.m_messages);
        const QString summary = FromBytes(text);
        QMetaObject::invokeMethod(
            this,
            [this, ok, summary] {
                m_running = false;
                emit Finished(ok, summary);
            },
            Qt::QueuedConnection);
    });
    return true;
}

std::string CArchiveIndexJob::Summary(const std::string& folder, bool opened, const CArchiveIndexer::Counts& counts,
                                      const std::vector<std::string>& messages)
{
    std::string text;
    if (opened) {
        text = ToBytes(tr("%1: %2 recording(s): %3 added, %4 changed, %5 unchanged, %6 moved, %7 newly missing, %8 "
                          "failed to load")
                           .arg(FromBytes(folder))
                           .arg(counts.m_found)
                           .arg(counts.m_added)
                           .arg(counts.m_replaced)
                           .arg(counts.m_unchanged)
                           .arg(counts.m_moved)
                           .arg(counts.m_missing)
                           .arg(counts.m_failed));
        // The cancelled note is only added after the counts line, that is when the archive was
        // opened.
        if (counts.m_cancelled)
            text += "\n" + ToBytes(tr("Cancelled: the recordings indexed so far stay in the archive; Add folder... "
                                      "again does the rest."));
    }
    const std::string lines = NamesList(messages, kLinesShown, "");
    // The lines follow the counts; without counts the first line starts the text.
    text += text.empty() && !lines.empty() ? lines.substr(1) : lines;
    return text;
}
