#include "cli/ArchiveCommand.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "archive/Archive.h"
#include "archive/ArchiveClipCheck.h"
#include "archive/ArchiveCsv.h"
#include "archive/ArchiveFilter.h"
#include "archive/ArchiveIndexer.h"
#include "archive/ArchiveQuery.h"
#include "audio/ClipExporter.h"
#include "cli/CliChannels.h"
#include "cli/LogTable.h"
#include "lang/Messages.h"
#include "loglist/ActivitySummary.h"
#include "loglist/ChannelList.h"
#include "loglist/CsvWriter.h"
#include "loglist/LogFilter.h"

namespace {

// Rows are fetched and written a page at a time, so a search of millions of items takes little memory.
constexpr std::size_t kPage = 2000;
constexpr std::string_view kGap = "  ";
constexpr int kTableColumns = kLogFieldCount + 3; // Recording, Row, the list's columns, Name

void WriteText(std::FILE* file, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

// One message line, its control bytes (a path's, an archive's text) shown as the table shows them.
void WriteMessage(std::FILE* file, const std::string& text)
{
    WriteText(file, PrintableText(text) + "\n");
}

// The index run's progress and messages on standard error: on a terminal one line redrawn in place, which a
// message first clears; elsewhere a line per step.
class ProgressLines : public CArchiveIndexer::IWatcher {
public:
    ProgressLines(std::FILE* err, bool redrawn) : m_err(err), m_redrawn(redrawn) {}
    ~ProgressLines() override { End(); }

    void Progress(std::size_t done, std::size_t total) override
    {
        const std::string line = Text(Msg::CliIndexProgress, {std::to_string(done), std::to_string(total)});
        if (m_redrawn) {
            WriteText(m_err, "\r" + line + "\x1b[K");
            m_open = true;
        } else {
            WriteText(m_err, line + "\n");
        }
    }
    void Message(const std::string& text) override
    {
        if (m_open)
            WriteText(m_err, "\r\x1b[K");
        WriteMessage(m_err, text);
        m_open = false;
    }
    // Ends a redrawn line, so what follows starts on a line of its own.
    void End()
    {
        if (m_open)
            WriteText(m_err, "\n");
        m_open = false;
    }

private:
    std::FILE* m_err;
    bool m_redrawn;
    bool m_open = false;
};

std::string Cell(const ArchiveRow& row, int column, const CChannelList* channels)
{
    if (column == 0)
        return PrintableText(row.m_recording);
    if (column == 1)
        return std::to_string(row.m_row);
    if (column == kTableColumns - 1)
        return channels != nullptr ? PrintableText(channels->NameOf(channels->FindRule(row.m_item))) : std::string();
    return PrintableText(row.m_item[static_cast<std::size_t>(kColumnOrder[column - 2])]);
}

std::string_view Title(int column)
{
    if (column == 0)
        return "Recording";
    if (column == 1)
        return "Row";
    if (column == kTableColumns - 1)
        return kNameTitle;
    return kColumnTitles[column - 2];
}

// One table row: every column but the last padded to its width (Row to the right), columns parted by two blanks;
// a row without a name ends after its Information, as a recording's table does.
void AppendTableRow(std::string& out, const std::array<std::string, kTableColumns>& cells,
                    const std::array<std::size_t, kTableColumns>& widths)
{
    const int columns = cells[kTableColumns - 1].empty() ? kTableColumns - 1 : kTableColumns;
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            out += kGap;
        const std::string& cell = cells[static_cast<std::size_t>(c)];
        const std::size_t width = widths[static_cast<std::size_t>(c)];
        const std::size_t pad = c + 1 < columns && width > cell.size() ? width - cell.size() : 0;
        if (c == 1)
            out.append(pad, ' ');
        out += cell;
        if (c != 1)
            out.append(pad, ' ');
    }
    out += '\n';
}

// The exporter's notices as kolvane-cli words them, one line each.
void WriteNotices(const CClipExporter::Outcome& outcome, std::FILE* err)
{
    for (const CClipExporter::Notice& notice : outcome.m_notices) {
        if (notice.m_kind == CClipExporter::Notice::Kind::LeftAlone)
            WriteMessage(err, Text(Msg::CliExistsLeftAlone, {notice.m_text}));
        else
            WriteMessage(err, notice.m_text);
    }
}

} // namespace

CArchiveCommand::CArchiveCommand(const CCliOptions& options, bool progressRedrawn, IFileSystem& files)
    : m_options(options), m_progressRedrawn(progressRedrawn), m_files(files)
{
}

bool CArchiveCommand::Wanted(const CCliOptions& options)
{
    return !options.m_indexArchive.empty() || !options.m_searchArchive.empty();
}

int CArchiveCommand::Run(CCheckedOutput& out, std::FILE* err)
{
    if (!m_options.m_indexArchive.empty())
        return Index(err);
    return Search(out, err);
}

int CArchiveCommand::Index(std::FILE* err)
{
    std::string error;
    std::unique_ptr<CArchive> archive =
        CArchive::Open(m_options.m_indexArchive, CArchive::Access::Index, error, m_files, {},
                       [err](const std::string& notice) { WriteMessage(err, notice); });
    if (!archive) {
        WriteMessage(err, error);
        return 1;
    }
    ProgressLines progress(err, m_progressRedrawn);
    CArchiveIndexer indexer(*archive, progress, m_files);
    bool ok = true;
    std::size_t removed = 0;
    for (const std::string& path : m_options.m_forget) {
        if (!indexer.Forget(path, removed))
            ok = false;
        else
            progress.Message(Text(Msg::CliForgot, {path, std::to_string(removed)}));
    }
    if (!m_options.m_recordings.empty()) {
        if (!indexer.Index(m_options.m_recordings))
            ok = false;
        progress.End();
        const CArchiveIndexer::Counts& counts = indexer.GetCounts();
        progress.Message(
            Text(Msg::CliIndexSummary,
                 {m_options.m_indexArchive, std::to_string(counts.m_found), std::to_string(counts.m_added),
                  std::to_string(counts.m_replaced), std::to_string(counts.m_unchanged), std::to_string(counts.m_moved),
                  std::to_string(counts.m_missing), std::to_string(counts.m_failed)}));
    }
    if (m_options.m_purgeMissing) {
        if (indexer.PurgeMissing(removed))
            progress.Message(Text(Msg::CliPurged, {m_options.m_indexArchive, std::to_string(removed)}));
        else
            ok = false;
    }
    return ok ? 0 : 1;
}

bool CArchiveCommand::ExportClips(CArchive& archive, const CArchiveFilter& filter, std::FILE* err)
{
    std::string error;
    std::vector<CArchive::Recording> recordings;
    if (!archive.Recordings(recordings, error)) {
        WriteMessage(err, error);
        return false;
    }
    // Whether each recording can still be cut: it is where it was indexed, as it was then. Told once each.
    CArchiveClipCheck check(m_files);
    bool ok = true;
    CClipExporter exporter(m_options.m_clipsDir, m_options.m_force, m_files);
    // Every recording of the archive, not only those with rows to cut, and the archive itself keep their places.
    exporter.ProtectArchive(archive.Path());
    for (const CArchive::Recording& recording : recordings)
        exporter.Protect(recording.m_path);
    CArchiveQuery query(archive, filter);
    std::vector<ArchiveRow> rows;
    while (!query.AtEnd()) {
        rows.clear();
        query.Fetch(kPage, rows);
        std::vector<CClipExporter::Entry> entries;
        for (const ArchiveRow& row : rows) {
            std::string reason;
            bool first = false;
            if (check.Check(row, reason, first) == ArchiveClipSource::Cuttable) {
                entries.push_back({row.m_recording, static_cast<std::size_t>(row.m_row), row.m_item});
                continue;
            }
            ok = false;
            if (first)
                WriteMessage(err, Text(Msg::CliClipsSkipped, {row.m_recording, reason}));
        }
        const CClipExporter::Outcome outcome = exporter.Export(entries);
        WriteNotices(outcome, err);
        if (!outcome.m_ok) {
            ok = false;
            // A folder that could not be made would be told again for every page.
            if (m_files.Stat(exporter.Folder(), true).kind != PathKind::Directory)
                break;
        }
    }
    if (!query.Ok()) {
        WriteMessage(err, archive.Path() + ": " + query.Error());
        ok = false;
    }
    const CClipExporter::Outcome list = exporter.WriteClipList();
    WriteNotices(list, err);
    return ok && list.m_ok;
}

int CArchiveCommand::Search(CCheckedOutput& out, std::FILE* err)
{
    const std::string& path = m_options.m_searchArchive;
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(path, CArchive::Access::Search, error, m_files);
    if (!archive) {
        WriteMessage(err, error);
        return 1;
    }
    CArchiveFilter filter;
    filter.m_filter = m_options.m_filter;
    filter.m_from = m_options.m_from;
    filter.m_to = m_options.m_to;
    const auto failed = [&](const std::string& why) {
        WriteMessage(err, why);
        return 1;
    };

    if (m_options.m_summary) {
        CActivitySummary summary;
        if (!CArchiveQuery::Summary(*archive, filter, summary, error))
            return failed(error);
        out.Write(SummaryCsv(summary, m_options));
        return out.Flush() ? 0 : 1;
    }

    int status = 0;
    if (m_options.m_format == CCliOptions::Format::Csv)
        status = WriteCsv(*archive, filter, out, err);
    else
        status = WriteTable(*archive, filter, out, err);
    if (!m_options.m_clipsDir.empty() && !ExportClips(*archive, filter, err))
        status = 1;
    return status;
}

int CArchiveCommand::WriteCsv(CArchive& archive, const CArchiveFilter& filter, CCheckedOutput& out, std::FILE* err)
{
    const auto failed = [&](const std::string& why) {
        WriteMessage(err, why);
        return 1;
    };
    std::vector<ArchiveRow> rows;
    CArchiveQuery query(archive, filter);
    // With --channels, Name and Group end every line; without it the bytes stay as they always were.
    const bool names = !m_options.m_channelsPath.empty();
    const CChannelList* channels = m_options.m_filter.m_channels;
    std::string text = ArchiveCsvHeader(names);
    while (!query.AtEnd() && !out.Failed()) {
        rows.clear();
        query.Fetch(kPage, rows);
        for (const ArchiveRow& row : rows)
            AppendArchiveCsvRow(text, row, names, channels);
        out.Write(text);
        text.clear();
    }
    out.Write(text);
    if (!query.Ok())
        return failed(archive.Path() + ": " + query.Error());
    return out.Flush() ? 0 : 1;
}

int CArchiveCommand::WriteTable(CArchive& archive, const CArchiveFilter& filter, CCheckedOutput& out, std::FILE* err)
{
    const auto failed = [&](const std::string& why) {
        WriteMessage(err, why);
        return 1;
    };
    std::string error;
    std::vector<ArchiveRow> rows;
    const CChannelList* channels = m_options.m_filter.m_channels;

    // The table: a first pass finds the columns' widths, a second writes the rows, so no more than a page of them
    // is ever held. Both read one snapshot only if no index run commits in between; a row that came meanwhile would
    // only be wider or narrower than its column.
    std::array<std::size_t, kTableColumns> widths{};
    for (int c = 0; c < kTableColumns; ++c)
        widths[static_cast<std::size_t>(c)] = Title(c).size();
    {
        CArchiveQuery query(archive, filter);
        while (!query.AtEnd()) {
            rows.clear();
            query.Fetch(kPage, rows);
            for (const ArchiveRow& row : rows) {
                for (int c = 0; c < kTableColumns; ++c)
                    widths[static_cast<std::size_t>(c)] =
                        std::max(widths[static_cast<std::size_t>(c)], Cell(row, c, channels).size());
            }
        }
        if (!query.Ok())
            return failed(archive.Path() + ": " + query.Error());
    }
    int64_t all = 0;
    if (!archive.ItemCount(all, error))
        return failed(error);

    std::array<std::string, kTableColumns> cells;
    for (int c = 0; c < kTableColumns; ++c)
        cells[static_cast<std::size_t>(c)] = Title(c);
    std::string text;
    AppendTableRow(text, cells, widths);
    CArchiveQuery query(archive, filter);
    std::size_t written = 0;
    while (!query.AtEnd() && !out.Failed()) {
        rows.clear();
        query.Fetch(kPage, rows);
        for (const ArchiveRow& row : rows) {
            for (int c = 0; c < kTableColumns; ++c)
                cells[static_cast<std::size_t>(c)] = Cell(row, c, channels);
            AppendTableRow(text, cells, widths);
        }
        written += rows.size();
        out.Write(text);
        text.clear();
    }
    if (!query.Ok())
        return failed(archive.Path() + ": " + query.Error());
    out.Write(CLogFilter::CountText(written, static_cast<std::size_t>(all)) + "\n");
    return out.Flush() ? 0 : 1;
}
