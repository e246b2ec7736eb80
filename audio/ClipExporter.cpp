#include "audio/ClipExporter.h"

#include <algorithm>
#include <utility>

#include "audio/ClipCutter.h"
#include "decode/TextNumber.h"
#include "fileio/WholeFile.h"
#include "loglist/ClipList.h"
#include "loglist/CsvWriter.h"

CClipExporter::CClipExporter(std::string folder, bool force, IFileSystem& files)
    : m_folder(std::move(folder)), m_force(force), m_files(files)
{
}

void CClipExporter::Protect(const std::string& path)
{
    if (std::find(m_protectedPaths.begin(), m_protectedPaths.end(), path) != m_protectedPaths.end())
        return;
    m_protectedPaths.push_back(path);
    const PathInfo info = m_files.Stat(path, true);
    if (info.kind != PathKind::None)
        m_protectedIds.push_back(info.id);
}

bool CClipExporter::IsProtected(const std::string& path) const
{
    if (std::find(m_protectedPaths.begin(), m_protectedPaths.end(), path) != m_protectedPaths.end())
        return true;
    const PathInfo info = m_files.Stat(path, true);
    return info.kind != PathKind::None &&
           std::find(m_protectedIds.begin(), m_protectedIds.end(), info.id) != m_protectedIds.end();
}

std::string CClipExporter::ClipPath(const Entry& entry) const
{
    return m_folder + "/" + ClipFileName(entry.m_recordingPath, entry.m_row, entry.m_item);
}

std::string CClipExporter::ClipListPath() const
{
    return m_folder + "/clips.csv";
}

std::vector<std::string> CClipExporter::ExistingFiles(const std::vector<Entry>& entries) const
{
    std::vector<std::string> existing;
    for (const Entry& entry : entries) {
        const std::string clip = ClipPath(entry);
        if (m_files.Stat(clip, false).kind != PathKind::None)
            existing.push_back(clip);
    }
    if (ExportExists(ClipListPath(), m_files))
        existing.push_back(ClipListPath());
    return existing;
}

CClipExporter::Outcome CClipExporter::Export(const std::vector<Entry>& entries, const Progress& progress)
{
    Outcome outcome;
    const auto fail = [&outcome](std::string text) {
        outcome.m_notices.push_back({Notice::Kind::Failed, std::move(text)});
        outcome.m_ok = false;
    };
    if (!m_folderReady) {
        if (!m_files.MakeDir(m_folder, false)) {
            fail(m_folder + ": can not make the folder");
            return outcome;
        }
        m_folderReady = true;
        // Temporary files an earlier export left when it was killed.
        RemoveLeftovers(m_folder, m_files);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (progress && !progress(i, entries.size())) {
            outcome.m_cancelled = true;
            break;
        }
        const Entry& entry = entries[i];
        Protect(entry.m_recordingPath);
        const std::string name = ClipFileName(entry.m_recordingPath, entry.m_row, entry.m_item);
        const std::string clip = m_folder + "/" + name;
        if (IsProtected(clip)) {
            fail(clip + ": is a recording; not overwritten");
            continue;
        }
        if (!m_force && m_files.Stat(clip, false).kind != PathKind::None) {
            outcome.m_notices.push_back({Notice::Kind::LeftAlone, clip});
            continue;
        }
        if (!CutItem(entry.m_recordingPath, entry.m_item, clip, fail, m_files))
            continue;
        m_listLines += ClipListLine(name, entry.m_item);
        ++outcome.m_written;
    }
    return outcome;
}

CClipExporter::Outcome CClipExporter::WriteClipList()
{
    Outcome outcome;
    if (!m_folderReady)
        return outcome;
    const std::string path = ClipListPath();
    if (!m_force && ExportExists(path, m_files)) {
        outcome.m_notices.push_back({Notice::Kind::LeftAlone, path});
        return outcome;
    }
    // A recording may be named *.csv; forced or not, the list never takes its place.
    if (IsProtected(path)) {
        outcome.m_notices.push_back({Notice::Kind::Failed, path + ": is a recording; not overwritten"});
        outcome.m_ok = false;
        return outcome;
    }
    const CsvResult result = WriteTextFile(path, ClipListText(), m_files);
    if (result != CsvResult::Success) {
        outcome.m_notices.push_back({Notice::Kind::Failed, CsvResultMessage(result, path)});
        outcome.m_ok = false;
        return outcome;
    }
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
    bool told = false;
    const bool cut = CutWav(
        recordingPath, clip, ClipStartSeconds(item), ReadNumber(item[LogAudioLength]),
        [&](const std::string& text) {
            tell(text);
            told = true;
        },
        files);
    if (!cut && !told)
        tell(clip + ": can not cut the clip");
    return cut;
}
