/*
 * Runs the upkeep on one thread of its own. Start launches Work, which sleeps on m_wake until the
 * next index run or channel-file check falls due, or until Stop or IndexNow wakes it. An index run
 * goes through IndexOnce, which builds an indexer over the archive that Open made and then raises
 * m_indexRuns for WaitIndexRuns. A channel check compares the file's Stat with the one remembered
 * and, on a change, hands a freshly read list to the ChannelsRead callback. m_mutex guards m_stop,
 * m_indexNow and m_indexRuns, which the worker shares with callers on other threads.
 */
#include "web/WebUpkeep.h"

#include <atomic>

#include "archive/ArchiveIndexer.h"
#include "lang/Messages.h"
#include "loglist/ChannelFile.h"

namespace {

// An index run's messages go to the user; its progress does not (it runs every minute, unattended). The run stops
// between recordings once the upkeep stops.
class Watcher : public CArchiveIndexer::IWatcher {
public:
    // Holds references only, so a watcher must not outlive the upkeep whose say, stop flag and
    // mutex it borrows; IndexOnce keeps it on its stack for a single run.
    Watcher(const CWebUpkeep::Say& say, const bool& stop, std::mutex& mutex) : m_say(say), m_stop(stop), m_mutex(mutex)
    {
    }
    void Progress(std::size_t, std::size_t) override {}
    void Message(const std::string& text) override { m_say(text); }
    // The lock is needed because Stop writes m_stop from another thread while the indexer polls
    // this between recordings.
    bool Cancelled() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stop;
    }

private:
    const CWebUpkeep::Say& m_say;
    const bool& m_stop;
    std::mutex& m_mutex;
};

// Two Stat results count as one file only when kind, size, modification time and id all match, so
// a file replaced by another of equal size and time still differs by its id.
bool SameFile(const PathInfo& a, const PathInfo& b)
{
    return a.kind == b.kind && a.size == b.size && a.modifiedNs == b.modifiedNs && a.id == b.id;
}

} // namespace

CWebUpkeep::CWebUpkeep(Options options, Say say, ChannelsRead channelsRead)
    : m_options(std::move(options)), m_say(std::move(say)), m_channelsRead(std::move(channelsRead))
{
    // Remembering the file's state at construction makes the first check find no change, so the
    // list read before the upkeep existed is not read a second time.
    if (!m_options.m_channels.empty())
        m_channelsSeen = m_options.m_files->Stat(m_options.m_channels, true);
}

CWebUpkeep::~CWebUpkeep()
{
    Stop();
}

bool CWebUpkeep::Open(std::string& error)
{
    // With no folders no archive is opened; Work then sees m_archive null and never indexes.
    if (m_options.m_folders.empty())
        return true;
    m_archive = CArchive::Open(m_options.m_archive, CArchive::Access::Index, error, *m_options.m_files, {},
                               [this](const std::string& notice) { m_say(notice); });
    return m_archive != nullptr;
}

void CWebUpkeep::Start()
{
    // A second Start while the thread exists does nothing.
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this] { Work(); });
}

void CWebUpkeep::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        // The archive lives as long as this object, so a run's statement can be interrupted at any moment.
        if (m_archive)
            m_archive->Interrupt();
    }
    m_wake.notify_all();
    // A later Stop finds the thread already joined and not joinable, so it returns at once.
    if (m_thread.joinable())
        m_thread.join();
}

void CWebUpkeep::IndexNow()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_indexNow = true;
    }
    m_wake.notify_all();
}

std::size_t CWebUpkeep::WaitIndexRuns(std::size_t after)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate ignores wakes that bring no new run, so a caller passing the count it last got
    // waits for the next run to end. Example: with after 3 it returns once the fourth run ends, or
    // at stop with the count reached so far.
    m_wake.wait(lock, [&] { return m_indexRuns > after || m_stop; });
    return m_indexRuns;
}

std::shared_ptr<const CChannelList> CWebUpkeep::LoadChannels(IFileSystem& files, const std::string& path,
                                                             const Say& say)
{
    auto list = std::make_shared<CChannelList>(LoadChannelList(files, path, true));
    for (const ChannelProblem& problem : list->Problems())
        say(ChannelProblemText(path, problem));
    return list;
}

void CWebUpkeep::Work()
{
    using Clock = std::chrono::steady_clock;
    // nextIndex starts at now, so the first pass indexes at once; the first channel check waits
    // one m_channelsEvery.
    Clock::time_point nextIndex = Clock::now();
    Clock::time_point nextChannels = Clock::now() + m_options.m_channelsEvery;
    const bool indexing = m_archive != nullptr;
    const bool watching = !m_options.m_channels.empty();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // With neither indexing nor watching, until stays at max and the thread waits only for
            // Stop or IndexNow.
            Clock::time_point until = Clock::time_point::max();
            if (indexing)
                until = nextIndex;
            if (watching)
                until = std::min(until, nextChannels);
            m_wake.wait_until(lock, until, [&] { return m_stop || m_indexNow || Clock::now() >= until; });
            if (m_stop)
                return;
            if (m_indexNow) {
                // IndexNow pulls the next run forward to now; when there is no archive it only
                // wakes the loop.
                nextIndex = Clock::now();
                m_indexNow = false;
            }
        }
        // The work runs with the lock released, so Stop, IndexNow and WaitIndexRuns never wait for
        // a long run; Stop reaches a run through the watcher and Interrupt.
        if (indexing && Clock::now() >= nextIndex) {
            IndexOnce();
            // The next run is timed from the end of this one, so a run that takes longer than
            // m_indexEvery is followed by the next one without a backlog.
            nextIndex = Clock::now() + m_options.m_indexEvery;
        }
        if (watching && Clock::now() >= nextChannels) {
            if (ChannelsChanged()) {
                m_channelsRead(LoadChannels(*m_options.m_files, m_options.m_channels, m_say));
                m_say(Text(Msg::WebChannelsRead, {m_options.m_channels}));
            }
            nextChannels = Clock::now() + m_options.m_channelsEvery;
        }
    }
}

void CWebUpkeep::IndexOnce()
{
    Watcher watcher(m_say, m_stop, m_mutex);
    CArchiveIndexer indexer(*m_archive, watcher, *m_options.m_files);
    indexer.Index(m_options.m_folders);
    const CArchiveIndexer::Counts& counts = indexer.GetCounts();
    // A run that found nothing new says nothing: it runs every minute.
    if (counts.m_added + counts.m_replaced + counts.m_moved + counts.m_missing + counts.m_failed > 0)
        m_say(Text(Msg::WebIndexed, {m_options.m_archive, std::to_string(counts.m_found),
                                     std::to_string(counts.m_added), std::to_string(counts.m_replaced),
                                     std::to_string(counts.m_unchanged), std::to_string(counts.m_moved),
                                     std::to_string(counts.m_missing), std::to_string(counts.m_failed)}));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A run cut short by Stop still counts, and the notify wakes WaitIndexRuns.
        ++m_indexRuns;
    }
    m_wake.notify_all();
}

bool CWebUpkeep::ChannelsChanged()
{
    const PathInfo now = m_options.m_files->Stat(m_options.m_channels, true);
    if (SameFile(now, m_channelsSeen))
        return false;
    // The remembered state is replaced only on a change, so each change is reported once.
    m_channelsSeen = now;
    return true;
}
