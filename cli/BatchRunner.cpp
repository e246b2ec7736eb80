#include "cli/BatchRunner.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "load/FreshLoad.h"
#include "load/LoadPool.h"
#include "load/LogLoader.h"
#include "cli/CliChannels.h"
#include "cli/CliLoadView.h"
#include "cli/LogTable.h"
#include "decode/FrameReader.h"
#include "decode/RecordDecoder.h"
#include "fileio/IFileSystem.h"
#include "lang/Messages.h"
#include "loglist/ActivitySummary.h"
#include "loglist/ChannelList.h"
#include "loglist/CsvWriter.h"

namespace {

void WriteText(std::FILE* file, const std::string& text)
{
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), file);
}

// One message line: its paths and texts may hold control bytes, which are shown as the table shows them, so a
// file name cannot clear the terminal or forge a line of its own.
void AddMessage(std::string& messages, const std::string& text)
{
    messages += PrintableText(text);
    messages += '\n';
}

// The export's notices as kolvane-cli words them, one line each.
void AddNotices(const CClipExporter::Outcome& outcome, std::string& messages)
{
    for (const CClipExporter::Notice& notice : outcome.m_notices) {
        if (notice.m_kind == CClipExporter::Notice::Kind::LeftAlone)
            AddMessage(messages, Text(Msg::CliExistsLeftAlone, {notice.m_text}));
        else
            AddMessage(messages, notice.m_text);
    }
}

// The folder that holds path and the name in it; "." for a bare name.
std::pair<std::string, std::string> FolderAndName(const std::string& path)
{
#ifdef _WIN32
    const std::size_t slash = path.find_last_of("/\\");
#else
    const std::size_t slash = path.rfind('/');
#endif
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? path.substr(0, 1) : path.substr(0, slash), path.substr(slash + 1)};
}

// Whether writing a and b would write one file: the same path, the same file where both exist (a link counts as
// itself, since an output replaces the link, not its target), or the same name in the same folder where neither
// exists yet.
bool SameOutput(const std::string& a, const std::string& b, IFileSystem& files)
{
    if (a == b)
        return true;
    const PathInfo infoA = files.Stat(a, false);
    const PathInfo infoB = files.Stat(b, false);
    if (infoA.kind != PathKind::None || infoB.kind != PathKind::None)
        return infoA.kind != PathKind::None && infoB.kind != PathKind::None && infoA.id == infoB.id;
    const auto [folderA, nameA] = FolderAndName(a);
    const auto [folderB, nameB] = FolderAndName(b);
    if (nameA != nameB)
        return false;
    const PathInfo dirA = files.Stat(folderA, true);
    const PathInfo dirB = files.Stat(folderB, true);
    return dirA.kind == PathKind::Directory && dirB.kind == PathKind::Directory && dirA.id == dirB.id;
}

} // namespace

CBatchRunner::CBatchRunner(const CCliOptions& options, std::size_t workers, IWatcher* watcher, IFileSystem& files)
    : m_options(options), m_workers(workers), m_watcher(watcher), m_files(files)
{
}

CBatchRunner::Loaded CBatchRunner::LoadRecording(const std::string& path, const CCliOptions& options,
                                                 const std::function<void(std::string&)>& spill, IFileSystem& files,
                                                 CLogLoader::ReadAhead readAhead)
{
    Loaded loaded;
    Console console;
    if (options.m_trace)
        console.SetBuffer(&loaded.m_report);
    CCliLoadView view(path, loaded.m_report, options.m_filter, loaded.m_allLogs, loaded.m_shownLogs, console, spill);
    loaded.m_ok = LoadFresh(
        path, view,
        LoadTarget{loaded.m_wavPath, loaded.m_csvPath, loaded.m_allLogs, loaded.m_shownLogs, &loaded.m_incomplete},
        console, CLogLoader::Probe::MustExist, files, readAhead);
    if (loaded.m_wavPath.empty())
        loaded.m_wavPath = path;
    return loaded;
}

int CBatchRunner::Run(std::FILE* out, std::FILE* err)
{
    CCheckedOutput checked(out, err);
    return Run(checked, err);
}

std::string CBatchRunner::OutputClash() const
{
    struct Output {
        std::string m_path;
        std::string m_what;
        std::size_t m_recording; // the recording whose export it is; npos for the others
    };
    std::vector<Output> outputs;
    constexpr std::size_t kNone = std::string::npos;
    if (m_options.m_writeCsv) {
        for (std::size_t i = 0; i < m_options.m_recordings.size(); ++i) {
            const std::string& recording = m_options.m_recordings[i];
            outputs.push_back({CLogLoader::CsvPathFor(recording), Text(Msg::CliExportOf, {recording}), i});
        }
    }
    if (m_options.m_clipRow != 0)
        outputs.push_back({m_options.m_clipPath, Text(Msg::CliClipOfClip), kNone});
    if (!m_options.m_clipsDir.empty())
        outputs.push_back(
            {CClipExporter(m_options.m_clipsDir, false, m_files).ClipListPath(), Text(Msg::CliListOfClips), kNone});
    for (std::size_t a = 0; a < outputs.size(); ++a) {
        for (std::size_t b = a + 1; b < outputs.size(); ++b) {
            // A recording named twice exports the same list twice: nothing of the first is lost.
            const std::size_t recA = outputs[a].m_recording;
            const std::size_t recB = outputs[b].m_recording;
            if (recA != kNone && recB != kNone &&
                (m_options.m_recordings[recA] == m_options.m_recordings[recB] ||
                 SameOutput(m_options.m_recordings[recA], m_options.m_recordings[recB], m_files)))
                continue;
            if (SameOutput(outputs[a].m_path, outputs[b].m_path, m_files))
                return Text(Msg::CliOneFile,
                            {outputs[a].m_path, outputs[a].m_what, outputs[b].m_path, outputs[b].m_what});
        }
    }
    return {};
}

int CBatchRunner::Run(CCheckedOutput& out, std::FILE* err)
{
    // Before anything is read or written: a file this run writes is never replaced by another output of it.
    const std::string clash = OutputClash();
    if (!clash.empty()) {
        WriteText(err, CCliOptions::UsageErrorLine(clash));
        std::fflush(err);
        return 2;
    }
    const std::size_t count = m_options.m_recordings.size();
    m_recordingIds.clear();
    for (const std::string& recording : m_options.m_recordings) {
        const PathInfo info = m_files.Stat(recording, true);
        if (info.kind != PathKind::None)
            m_recordingIds.push_back(info.id);
    }
    m_clipExporter.reset();
    if (!m_options.m_clipsDir.empty()) {
        m_clipExporter = std::make_unique<CClipExporter>(m_options.m_clipsDir, m_options.m_force, m_files);
        for (const std::string& recording : m_options.m_recordings)
            m_clipExporter->Protect(recording);
    }

    // The reporting thread only waits and writes, so every hardware thread can decode. Without a second thread
    // each recording is loaded and reported in turn.
    const std::size_t threads = CLoadPool::ThreadCount(m_workers, count);
    // A lone recording (or a machine with cores to spare) reads ahead while it decodes; loads that already fill the
    // cores side by side do not each add a reader thread.
    const CLogLoader::ReadAhead readAhead = CLogLoader::ReadAheadFor(threads);
    // Finished loads wait for their turn in a window of fixed size, so the memory of a run does not grow with the
    // number of recordings: recording i is loaded only once every recording up to i - window is reported, and so
    // takes the slot i % window that the earlier one has left.
    const std::size_t window = std::max<std::size_t>(1, kWindowPerWorker * threads);
    std::vector<Loaded> results(window);
    std::vector<bool> done(window, false);
    std::size_t held = 0; // finished loads waiting in the window
    std::size_t head = 0; // the recording being reported; everything before it is written out
    CLoadPool pool;

    // A large report may be written before its load ends, but only once every recording before it is reported:
    // then nothing else writes to err until its load is done.
    const auto load = [&](std::size_t i) {
        const auto spill = [&, i](std::string& report) {
            {
                std::unique_lock<std::mutex> guard = pool.Lock();
                pool.Wait(guard, [&]() { return head == i; });
            }
            WriteText(err, report);
            std::fflush(err);
            report.clear();
        };
        return LoadRecording(m_options.m_recordings[i], m_options, spill, m_files, readAhead);
    };
    CLoadPool::Jobs jobs;
    jobs.m_count = count;
    // The recording being reported is always inside the window, so a load never waits for itself.
    jobs.m_mayStart = [&](std::size_t i) { return i < head + window; };
    if (m_watcher != nullptr)
        jobs.m_waiting = [this](std::size_t i) { m_watcher->Waiting(i); };
    jobs.m_run = [&](std::size_t i) {
        if (m_watcher != nullptr)
            m_watcher->Loading(i);
        Loaded loaded = load(i);
        const std::unique_lock<std::mutex> guard = pool.Lock();
        results[i % window] = std::move(loaded);
        done[i % window] = true;
        ++held;
        if (m_watcher != nullptr)
            m_watcher->Finished(i, held);
        pool.Notify();
    };
    pool.Start(threads, std::move(jobs));

    bool ok = true;
    bool tablePrinted = false;
    CActivitySummary summary;
    for (std::size_t i = 0; i < count; ++i) {
        Loaded loaded;
        {
            const std::unique_lock<std::mutex> guard = pool.Lock();
            head = i;
            pool.Notify();
        }
        if (!pool.Threaded()) {
            loaded = load(i);
        } else {
            std::unique_lock<std::mutex> guard = pool.Lock();
            pool.Wait(guard, [&]() { return done[i % window]; });
            loaded = std::move(results[i % window]);
            results[i % window] = Loaded();
            done[i % window] = false;
            --held;
        }
        std::string messages = std::move(loaded.m_report);
        if (m_options.m_summary) {
            // What a recording cut short by a read error showed still counts; the run fails all the same.
            if (loaded.m_ok)
                summary.Add(loaded.Shown());
            if (!loaded.m_ok || loaded.m_incomplete)
                ok = false;
            WriteText(err, messages);
            std::fflush(err);
            continue;
        }
        if (loaded.m_ok && m_options.m_format == CCliOptions::Format::Table) {
            if (tablePrinted)
                out.Write("\n");
            tablePrinted = true;
        }
        if (!loaded.m_ok || !Report(loaded, out, messages))
            ok = false;
        // Output that cannot be written fails the run; the files asked for are still written.
        out.Flush();
        WriteText(err, messages);
        std::fflush(err);
    }
    pool.Join();
    if (m_options.m_summary) {
        out.Write(SummaryCsv(summary, m_options));
        out.Flush();
    }
    if (!m_options.m_clipsDir.empty()) {
        std::string messages;
        if (!WriteClipList(messages))
            ok = false;
        WriteText(err, messages);
        std::fflush(err);
    }
    return ok && !out.Failed() ? 0 : 1;
}

bool CBatchRunner::Report(const Loaded& loaded, CCheckedOutput& out, std::string& messages) const
{
    if (m_options.m_format == CCliOptions::Format::Csv) {
        // In pieces: the text of a long recording never needs to be held whole.
        CsvPieces(loaded.Shown(), [&out](std::string_view piece) { out.Write(piece); });
    } else {
        out.Write(PrintableText(loaded.m_wavPath) + "\n");
        out.Write(FormatLogTable(loaded.Shown(), loaded.m_allLogs.size(), m_options.m_filter.m_channels));
    }
    // A list cut short by a read error is printed, but it is not the recording's log: no export is made from it
    // (it could replace a whole one) and the run fails.
    bool ok = !loaded.m_incomplete;
    if (m_options.m_writeCsv && !loaded.m_incomplete && !WriteCsv(loaded, messages))
        ok = false;
    if (m_options.m_clipRow != 0 && !CutClip(loaded, messages))
        ok = false;
    if (!m_options.m_clipsDir.empty() && !ExportClips(loaded, messages))
        ok = false;
    return ok;
}

bool CBatchRunner::WriteCsv(const Loaded& loaded, std::string& messages) const
{
    const std::string& csv = loaded.m_csvPath;
    if (loaded.m_shownLogs.empty()) {
        AddMessage(messages, Text(Msg::CliNoData, {loaded.m_wavPath}));
        return true;
    }
    // A recording named *.csv is its own export path; another recording of the run may be one too.
    if (IsRecording(csv)) {
        AddMessage(messages, Text(Msg::IsRecordingNotWritten, {csv}));
        return false;
    }
    if (!m_options.m_force && ExportExists(csv, m_files)) {
        AddMessage(messages, Text(Msg::CliExistsLeftAlone, {csv}));
        return true;
    }
    const CsvResult result = WriteCsvFile(csv, loaded.Shown(), m_files);
    if (result == CsvResult::Success)
        return true;
    AddMessage(messages, CsvResultMessage(result, csv));
    return false;
}

bool CBatchRunner::CutClip(const Loaded& loaded, std::string& messages) const
{
    const std::size_t rows = loaded.m_shownLogs.size();
    if (static_cast<unsigned long>(m_options.m_clipRow) > rows) {
        AddMessage(messages, Text(Msg::CliNoRowToClip,
                                  {loaded.m_wavPath, std::to_string(m_options.m_clipRow), std::to_string(rows)}));
        return false;
    }
    // Forced or not, a clip never takes the place of a recording, of this run or any other.
    if (IsRecording(m_options.m_clipPath) || CClipExporter::IsReceiverRecording(m_options.m_clipPath, m_files)) {
        AddMessage(messages, Text(Msg::IsRecordingNotWritten, {m_options.m_clipPath}));
        return false;
    }
    return CClipExporter::CutItem(
        loaded.m_wavPath, loaded.Shown()[static_cast<std::size_t>(m_options.m_clipRow) - 1], m_options.m_clipPath,
        [&messages](const std::string& text) { AddMessage(messages, text); }, m_files);
}

bool CBatchRunner::ExportClips(const Loaded& loaded, std::string& messages) const
{
    std::vector<CClipExporter::Entry> entries;
    entries.reserve(loaded.m_shownLogs.size());
    for (std::size_t row = 1; row <= loaded.m_shownLogs.size(); ++row)
        entries.push_back({loaded.m_wavPath, row, loaded.Shown()[row - 1]});
    const CClipExporter::Outcome outcome = m_clipExporter->Export(entries);
    AddNotices(outcome, messages);
    return outcome.m_ok;
}

bool CBatchRunner::WriteClipList(std::string& messages) const
{
    const CClipExporter::Outcome outcome = m_clipExporter->WriteClipList();
    AddNotices(outcome, messages);
    return outcome.m_ok;
}

bool CBatchRunner::IsRecording(const std::string& path) const
{
    for (const std::string& recording : m_options.m_recordings) {
        if (path == recording)
            return true;
    }
    const PathInfo info = m_files.Stat(path, true);
    return info.kind != PathKind::None &&
           std::find(m_recordingIds.begin(), m_recordingIds.end(), info.id) != m_recordingIds.end();
}
