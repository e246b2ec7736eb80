#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/ClipExporter.h"
#include "cli/CheckedOutput.h"
#include "cli/CliOptions.h"
#include "load/LogLoader.h"
#include "decode/LogItem.h"
#include "fileio/IFileSystem.h"
#include "loglist/ShownLogs.h"

// Runs kolvane-cli's batch: loads every recording (several at once, each on its own frame reader, decoder and
// trace), then reports them in input order, so the output bytes equal those of a serial run.
class CBatchRunner {
public:
    // One recording after its load: the trace and messages as they came, and the load's state.
    struct Loaded {
        bool m_ok = false;
        std::string m_report;
        std::string m_wavPath;
        std::string m_csvPath;
        LogList m_allLogs;
        LogIndexList m_shownLogs;  // indices into m_allLogs
        bool m_incomplete = false; // reading failed before the end of the recording

        // The shown items, read through m_allLogs.
        ShownLogs Shown() const { return {m_allLogs, m_shownLogs}; }
    };

    // What a test may learn of a run as it goes, and where it may hold a load back. Loading is called on a loading
    // thread before it loads and may block; Finished and Waiting are called with the runner's lock held and must
    // return at once without calling the runner. None is called when the recordings are loaded in turn.
    class IWatcher {
    public:
        virtual ~IWatcher() = default;
        // A loading thread is about to load recording index.
        virtual void Loading(std::size_t index) = 0;
        // Recording index is loaded; held is the number of finished loads not yet reported, this one included.
        virtual void Finished(std::size_t index, std::size_t held) = 0;
        // A loading thread waits before it loads recording index, because the window of loads ahead of the
        // report is full.
        virtual void Waiting(std::size_t index) = 0;
    };

    // Loads not yet reported, per loading thread: a loading thread waits before it starts one beyond that window.
    static constexpr std::size_t kWindowPerWorker = 2;

    // options, watcher when given, and files must outlive the runner. workers is the number of loading threads, 0
    // for one per hardware thread; with one (or one recording) every recording is loaded and reported in turn on the
    // thread that runs the batch. Recordings are read and exports and clips written through files.
    explicit CBatchRunner(const CCliOptions& options, std::size_t workers = 0, IWatcher* watcher = nullptr,
                          IFileSystem& files = IFileSystem::Native());

    // Loads and reports every recording: tables or CSV text to out, trace and messages to err. Returns the exit
    // status: 2 with a usage error line on err, before anything is read or written, when two outputs of the run
    // (the exports, --clip's clip, --clips' list) are one file (OutputClash); 1 when a recording could not be
    // loaded, a file asked for could not be written or cut, or out could not be written (told on err), else 0. out
    // is flushed after every recording and left open.
    int Run(CCheckedOutput& out, std::FILE* err);
    // Run with out checked, as above.
    int Run(std::FILE* out, std::FILE* err);

    // Loads path with a fresh reader, decoder and console and the filter of options; safe to call from several
    // threads at once. Never creates the recording. m_ok is false after any load message. When spill is given, a
    // report that grows large is handed to it between blocks, to be written out and emptied; m_report then holds
    // only what came after. readAhead as for CLogLoader.
    static Loaded LoadRecording(const std::string& path, const CCliOptions& options,
                                const std::function<void(std::string&)>& spill = {},
                                IFileSystem& files = IFileSystem::Native(),
                                CLogLoader::ReadAhead readAhead = CLogLoader::ReadAhead::Off);

    // Why two outputs of the run would be one file, naming both ("b.csv (the export of b.wav) and b.csv (the clip
    // of --clip) are one file: ..."); empty when every output has a file of its own. Outputs are one file when their
    // paths are the same, when both exist and are the same file, or when neither exists and they have one name in
    // one folder. Exports of one recording named twice are the same export and do not count.
    std::string OutputClash() const;

private:
    // The part of a recording's work that must follow input order: its output, its CSV file and its clip. Returns
    // false when something failed.
    bool Report(const Loaded& loaded, CCheckedOutput& out, std::string& messages) const;
    bool WriteCsv(const Loaded& loaded, std::string& messages) const;
    bool CutClip(const Loaded& loaded, std::string& messages) const;
    // --clips: every shown row into the folder, each clip written added to the clip list.
    bool ExportClips(const Loaded& loaded, std::string& messages) const;
    // --clips: the clip list, after every recording. Returns false after a message when it could not be written.
    bool WriteClipList(std::string& messages) const;
    // Whether path names one of the recordings of this run.
    bool IsRecording(const std::string& path) const;

    const CCliOptions& m_options;
    std::size_t m_workers;
    IWatcher* m_watcher;
    IFileSystem& m_files;
    // --clips: the export of this run, which keeps the clip list across the recordings.
    mutable std::unique_ptr<CClipExporter> m_clipExporter;
    // Device and inode of every recording that exists, taken once per run.
    std::vector<FileId> m_recordingIds;
};
