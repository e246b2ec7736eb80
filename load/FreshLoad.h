#pragma once

#include <string>
#include <vector>

#include "decode/Console.h"
#include "decode/LogItem.h"
#include "load/ILoadView.h"
#include "load/LogLoader.h"
#include "loglist/ShownLogs.h"

// A load with a frame reader, a record decoder and a load driver of its own, as the command-line tool runs one per
// recording on its worker threads: nothing of an earlier load, and nothing of another thread's, reaches this one.
// Returns what CLogLoader::LoadLogFile returns. console receives the trace and must not be shared with a load on
// another thread. readAhead as for CLogLoader.
bool LoadFresh(const std::string& path, ILoadView& view, LoadTarget target, Console& console, CLogLoader::Probe probe,
               IFileSystem& files = IFileSystem::Native(),
               CLogLoader::ReadAhead readAhead = CLogLoader::ReadAhead::Off);

// What a load without a window leaves.
struct LoadedRecording {
    bool m_ok = false;
    std::string m_wavPath;
    std::string m_csvPath;
    LogList m_allLogs;
    LogIndexList m_shownLogs;  // indices into m_allLogs
    bool m_incomplete = false; // reading failed before the end: the lists hold what came before
    // The failure of the file that stopped the load or cut it short, as LoadTarget::m_fileError tells it; None when
    // the content decided.
    FileError m_fileError = FileError::None;
    std::vector<std::string> m_messages;

    // The shown items, read through m_allLogs.
    ShownLogs Shown() const { return {m_allLogs, m_shownLogs}; }
};

// LoadFresh through a CQuietLoadView: every item shown, the messages kept.
LoadedRecording LoadQuietly(const std::string& path, Console& console, CLogLoader::Probe probe,
                            IFileSystem& files = IFileSystem::Native(),
                            CLogLoader::ReadAhead readAhead = CLogLoader::ReadAhead::Off);
