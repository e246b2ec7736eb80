/*
 * Cuts log items into clip files in one folder and keeps the clips.csv list there up to date.
 * Export names each entry with TakeName, unique within the run against m_takenNames, and refuses
 * any target that Guarded ties to a recording or the archive. It then cuts the clip through
 * CutItem and adds a line to m_listLines for each clip written whole. WriteClipList later merges
 * those lines with the rows of the list already on disk. ClipPaths and ExistingFiles name on a
 * copy of m_takenNames, so they predict Export without changing its state. WriteClipList does
 * nothing until an Export has made the folder.
 */
#include "audio/ClipExporter.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

#include "audio/ClipCutter.h"
#include "decode/ClipStart.h"
#include "audio/Sound.h"
#include "decode/FrameReader.h"
#include "decode/TextNumber.h"
#include "fileio/WholeFile.h"
#include "loglist/ClipList.h"
#include "loglist/CsvWriter.h"

namespace {

// Clip names are compared as a file system that ignores letter case would: two names it takes for one file are one
// name.
std::string Folded(std::string name)
{
    // Each byte is lowered on its own, cast to unsigned char first because std::tolower accepts
    // only unsigned char values or EOF; "Clip-2.WAV" becomes "clip-2.wav".
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The whole text of the file at path. Returns false when it could not be read.
bool ReadText(const std::string& path, std::string& text, IFileSystem& files)
{
    text.clear();
    FileError error = FileError::None;
    const std::unique_ptr<IFile> file = files.OpenRead(path, FileLock::Shared, error);
    if (!file)
        return false;
    char buffer[64 * 1024];
    for (;;) {
        // Reads until Read gives 0 (end, true) or a negative count (false); after a failure text
        // keeps a partial read, which callers ignore because they check the result.
        const int64_t got = file->Read(buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

CClipExporter::CClipExporter(std::string folder, bool force, IFileSystem& files)
    : m_folder(std::move(folder)), m_force(force), m_files(files)
{
}

void CClipExporter::Protect(const std::string& path)
{
    AddGuard(path, Msg::IsRecordingNotWritten);
}

void CClipExporter::ProtectArchive(const std::string& path)
{
    // SQLite keeps the archive's journal and shared memory beside it under these names.
    for (const char* suffix : {"", "-wal", "-shm"})
        AddGuard(path + suffix, Msg::IsArchiveNotWritten);
}

void CClipExporter::AddGuard(const std::string& path, Msg refusal)
{
    // A path guarded already keeps its first refusal, so a recording later passed to
    // ProtectArchive is still reported as a recording.
    if (!m_guardedPaths.emplace(path, refusal).second)
        return;
    // The identity is taken now: a file that appears at path later is guarded by its path alone,
    // and a missing path gets no identity entry.
    const PathInfo info = m_files.Stat(path, true);
    if (info.kind != PathKind::None)
        m_guardedIds.emplace(std::make_pair(info.id.device, info.id.index), refusal);
}

// Checks from cheapest to dearest: the exact path, then the file's identity (another name of a
// protected file), then the recording signature read from the file itself.
std::optional<Msg> CClipExporter::Guarded(const std::string& path) const
{
    const auto byPath = m_guardedPaths.find(path);
    if (byPath != m_guardedPaths.end())
        return byPath->second;
    const PathInfo info = m_files.Stat(path, true);
    if (info.kind == PathKind::None)
        return std::nullopt;
    const auto byId = m_guardedIds.find(std::make_pair(info.id.device, info.id.index));
    if (byId != m_guardedIds.end())
        return byId->second;
    // A file never protected is still refused when its first samples carry the signature.
    if (IsReceiverRecording(path, m_files))
        return Msg::IsRecordingNotWritten;
    return std::nullopt;
}

// The case-folded name is what must be unique, but the name returned keeps its case: with
// "Clip.wav" taken, "clip.wav" becomes "clip-2.wav", then "clip-3.wav". The number goes before the
// last dot, so "a.b.wav" becomes "a.b-2.wav", and "a" with no dot becomes "a-2".
std::string CClipExporter::TakeName(const std::string& name, std::set<std::string>& taken)
{
    if (taken.insert(Folded(name)).second)
        return name;
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    for (std::size_t n = 2;; ++n) {
        std::string candidate = stem + "-" + std::to_string(n) + extension;
        if (taken.insert(Folded(candidate)).second)
            return candidate;
    }
}

std::string CClipExporter::ClipPath(const Entry& entry) const
{
    return m_folder + "/" + ClipFileName(entry.m_recordingPath, entry.m_row, entry.m_item);
}

std::vector<std::string> CClipExporter::ClipPaths(const std::vector<Entry>& entries) const
{
    // A copy, so the prediction does not use up names; entries still clash with names earlier
    // Exports gave and with each other.
    std::set<std::string> taken = m_takenNames;
    std::vector<std::string> paths;
    paths.reserve(entries.size());
    for (const Entry& entry : entries)
        paths.push_back(m_folder + "/" +
                        TakeName(ClipFileName(entry.m_recordingPath, entry.m_row, entry.m_item), taken));
    return paths;
}

std::string CClipExporter::ClipListPath() const
{
    return m_folder + "/clips.csv";
}

std::vector<std::string> CClipExporter::ExistingFiles(const std::vector<Entry>& entries) const
{
    std::vector<std::string> existing;
    for (const std::string& clip : ClipPaths(entries)) {
        // Guarded paths are left out because Export fails on them instead of leaving them alone.
        if (m_files.Stat(clip, false).kind != PathKind::None && !Guarded(clip))
            existing.push_back(clip);
    }
    const std::string list = ClipListPath();
    // An earlier list that reads and parses as a clip list is merged, not left alone, so it counts
    // only when it cannot be read or is not a clip list.
    if (ExportExists(list, m_files) && !Guarded(list)) {
        std::string text;
        std::vector<ClipListRow> rows;
        std::vector<std::size_t> damaged;
        if (!ReadText(list, text, m_files) || !ReadClipList(text, rows, damaged))
            existing.push_back(list);
    }
    return existing;
}

CClipExporter::Outcome CClipExporter::Export(const std::vector<Entry>& entries, const Progress& progress)
{
    Outcome outcome;
    // Records a Failed notice and clears m_ok; the loop goes on with the next entry.
    const auto fail = [&outcome](std::string text) {
        outcome.m_notices.push_back({Notice::Kind::Failed, std::move(text)});
        outcome.m_ok = false;
    };
    // The folder is made, and killed exports' temporary files are removed, once per exporter; a
    // failed MakeDir leaves m_folderReady false, so the next Export tries again.
    if (!m_folderReady) {
        if (!m_files.MakeDir(m_folder, false)) {
            fail(Text(Msg::CanNotMakeFolder, {m_folder}));
            return outcome;
        }
        m_folderReady = true;
        // Temporary files an earlier export left when it was killed.
        RemoveLeftovers(m_folder, m_files);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Asked with i entries done: returning false stops before entry i is begun, so no clip is
        // left half-written.
        if (progress && !progress(i, entries.size())) {
            outcome.m_cancelled = true;
            break;
        }
        const Entry& entry = entries[i];
        // Protected before its clip is named, so the recording can never be its own clip's target,
        // even under another name of the same file.
        Protect(entry.m_recordingPath);
        // Taken whatever becomes of this clip: the name stays this entry's, so the same run twice names alike.
        const std::string name = TakeName(ClipFileName(entry.m_recordingPath, entry.m_row, entry.m_item), m_takenNames);
        const std::string clip = m_folder + "/" + name;
        // Checked before the existence test, so a recording at the target is a failure rather than
        // a file left alone, forced or not.
        if (const std::optional<Msg> refusal = Guarded(clip)) {
            fail(Text(*refusal, {clip}));
            continue;
        }
        if (!m_force && m_files.Stat(clip, false).kind != PathKind::None) {
            outcome.m_notices.push_back({Notice::Kind::LeftAlone, clip});
            continue;
        }
        // CutItem has already told fail exactly one message.
        if (!CutItem(entry.m_recordingPath, entry.m_item, clip, fail, m_files))
            continue;
        // WriteClipList drops the earlier list's rows under these names, since the fresh lines
        // below replace them.
        m_writtenNames.insert(Folded(name));
        m_listLines += ClipListLine(name, entry.m_item);
        ++outcome.m_written;
    }
    return outcome;
}

CClipExporter::Outcome CClipExporter::WriteClipList()
{
    Outcome outcome;
    // Returns an empty outcome (m_ok true, nothing written) when no Export has made the folder.
    if (!m_folderReady)
        return outcome;
    const std::string path = ClipListPath();
    const auto fail = [&outcome](std::string text) {
        outcome.m_notices.push_back({Notice::Kind::Failed, std::move(text)});
        outcome.m_ok = false;
        // Returns a copy of outcome so each failure path can end with return fail(...).
        return outcome;
    };
    // A recording may be named *.csv, and so may the archive; forced or not, the list never takes their place.
    if (const std::optional<Msg> refusal = Guarded(path))
        return fail(Text(*refusal, {path}));
    std::string text = ClipListHeader();
    if (ExportExists(path, m_files)) {
        std::string earlier;
        const bool read = ReadText(path, earlier, m_files);
        std::vector<ClipListRow> rows;
        std::vector<std::size_t> damaged;
        if (read && ReadClipList(earlier, rows, damaged)) {
            for (const std::size_t line : damaged)
                outcome.m_notices.push_back(
                    {Notice::Kind::Note, Text(Msg::ClipListLineDamaged, {path, std::to_string(line)})});
            // A row stays while its clip does, once: a clip this run wrote has its new row below.
            std::set<std::string> listed = m_writtenNames;
            for (const ClipListRow& row : rows) {
                // A row stays only while its clip is a regular file in the folder, and only once
                // by folded name: rows "a.wav" and "A.wav" keep the first, and a row for a clip
                // this run wrote is dropped because listed starts with m_writtenNames.
                if (m_files.Stat(m_folder + "/" + row.m_clip, true).kind == PathKind::Regular &&
                    listed.insert(Folded(row.m_clip)).second)
                    text += row.m_line;
            }
        } else if (!m_force) {
            // Without force, an unreadable regular file is a failure; a readable file that is not
            // a clip list, or anything that is not a regular file, is left alone. With force,
            // execution falls through and the file is replaced by the header and this run's lines
            // only.
            if (!read && m_files.Stat(path, true).kind == PathKind::Regular)
                return fail(Text(Msg::CanNotReadLeftAlone, {path}));
            outcome.m_notices.push_back({Notice::Kind::LeftAlone, path});
            return outcome;
        }
    }
    // This run's lines come last, in the order Export wrote them.
    text += m_listLines;
    const CsvResult result = WriteTextFile(path, text, m_files);
    if (result != CsvResult::Success)
        return fail(CsvResultMessage(result, path));
    outcome.m_written = 1;
    return outcome;
}

std::string CClipExporter::ClipListText() const
{
    return ClipListHeader() + m_listLines;
}

bool CClipExporter::CutItem(const std::string& recordingPath, const LogItem& item, const std::string& clip,
                            const std::function<void(const std::string&)>& tell, IFileSystem& files)
{
    // Records whether CutWav sent its own message, so tell gets exactly one message: CutWav's own
    // or the general CanNotCut.
    bool told = false;
    const bool cut = CutWav(
        recordingPath, clip, ClipStartSeconds(item), ReadNumber(item[LogAudioLength]),
        [&](const std::string& text) {
            tell(text);
            told = true;
        },
        files);
    if (!cut && !told)
        tell(Text(Msg::CanNotCut, {clip}));
    return cut;
}

bool CClipExporter::IsReceiverRecording(const std::string& path, IFileSystem& files)
{
    // A missing path, a folder or any other non-regular file is never a recording.
    if (files.Stat(path, true).kind != PathKind::Regular)
        return false;
    CSound sound(files);
    int channels = 0;
    int bits = 0;
    int rate = 0;
    int64_t size = 0;
    if (!sound.OpenRead(path, channels, bits, rate, size))
        return false;
    // Zero-filled, so a short read leaves no undefined values in the array; ReadMono's result goes
    // to CheckSignature with the samples.
    int16_t samples[kSignatureSamples] = {};
    return CheckSignature(samples, sound.ReadMono(samples, kSignatureSamples));
}
