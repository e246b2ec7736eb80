#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/Archive.h"
#include "fileio/IFileSystem.h"
#include "loglist/ChannelList.h"

// What kolvane-web does beside answering requests, on a thread of its own: indexes the folders of --index into the
// archive at start and then every minute (the indexer kolvane-cli --index runs, on a connection of its own), and
// reads the channel list of --channels again whenever the file changes.
class CWebUpkeep {
public:
    struct Options {
        std::string m_archive;
        std::vector<std::string> m_folders; // to index; none: no index runs
        std::string m_channels;             // the channel list; empty: none
        IFileSystem* m_files = &IFileSystem::Native();
        std::chrono::milliseconds m_indexEvery{60000};
        std::chrono::milliseconds m_channelsEvery{2000};
    };
    // Called on the upkeep's thread: a line for the user (standard error), and a channel list read again.
    using Say = std::function<void(const std::string& line)>;
    using ChannelsRead = std::function<void(std::shared_ptr<const CChannelList> channels)>;

    CWebUpkeep(Options options, Say say, ChannelsRead channelsRead);
    // Stops the thread (see Stop).
    ~CWebUpkeep();
    CWebUpkeep(const CWebUpkeep&) = delete;
    CWebUpkeep& operator=(const CWebUpkeep&) = delete;

    // Opens the archive for index runs when there are folders, making it when missing, so that it can be served
    // from the start. Returns false with error set ("PATH: ...") when it cannot be opened.
    bool Open(std::string& error);
    // Starts the thread: the first index run at once.
    void Start();
    // Ends the thread soon: an index run is stopped between recordings (those stored stay) and its statement
    // interrupted. Safe to call more than once and before Start.
    void Stop();
    // Asks for an index run now rather than at the next minute.
    void IndexNow();
    // How many index runs have ended; Waits until more than after have, or the thread stopped. Returns the count.
    std::size_t WaitIndexRuns(std::size_t after);

    // Reads the channel list at path; its problems go to say, one line each ("PATH, line N: ...").
    static std::shared_ptr<const CChannelList> LoadChannels(IFileSystem& files, const std::string& path,
                                                            const Say& say);

private:
    void Work();
    void IndexOnce();
    bool ChannelsChanged();

    Options m_options;
    Say m_say;
    ChannelsRead m_channelsRead;
    std::unique_ptr<CArchive> m_archive;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_indexNow = false;
    std::size_t m_indexRuns = 0;
    PathInfo m_channelsSeen;
};
