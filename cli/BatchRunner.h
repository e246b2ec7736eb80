#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "cli/CheckedOutput.h"
#include "cli/CliOptions.h"
#include "decode/LogItem.h"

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
        LogList m_shownLogs;
    };

    // options must outlive the runner.
    explicit CBatchRunner(const CCliOptions& options);

    // Loads and reports every recording: tables or CSV text to out, trace and messages to err. Returns the exit
    // status: 1 when a recording could not be loaded, a file asked for could not be written or cut, or out could
    // not be written (told on err), else 0. out is flushed after every recording and left open.
    int Run(CCheckedOutput& out, std::FILE* err);
    // Run with out checked, as above.
    int Run(std::FILE* out, std::FILE* err);

    // Loads path with a fresh reader, decoder and console and the filter of options; safe to call from several
    // threads at once. Never creates the recording. m_ok is false after any load message. When spill is given, a
    // report that grows large is handed to it between blocks, to be written out and emptied; m_report then holds
    // only what came after.
    static Loaded LoadRecording(const std::string& path, const CCliOptions& options,
                                const std::function<void(std::string&)>& spill = {});

private:
    // The part of a recording's work that must follow input order: its output, its CSV file and its clip. Returns
    // false when something failed.
    bool Report(const Loaded& loaded, CCheckedOutput& out, std::string& messages) const;
    bool WriteCsv(const Loaded& loaded, std::string& messages) const;
    bool CutClip(const Loaded& loaded, std::string& messages) const;
    // Whether path names one of the recordings of this run.
    bool IsRecording(const std::string& path) const;

    const CCliOptions& m_options;
    // Device and inode of every recording that exists, taken once per run.
    std::vector<std::pair<dev_t, ino_t>> m_recordingIds;
};
