/*
 * Answers the /api/ requests. Handle dispatches on the exact path to one method of State, which
 * reads the parameters, borrows a read-only archive connection through CLease and builds a JSON,
 * CSV or audio answer. CPool bounds the connections open and those held by downloads, and makes a
 * taker wait a bounded time for one to come free; a lease gives its connection back when
 * destroyed. The CSV download keeps its lease in the streaming closure until the last rows are
 * read. The channel list can be replaced at any time under its own mutex, and clips are cut once
 * into a CClipCache and served as files.
 */
#include "web/api/WebApi.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "archive/Archive.h"
#include "archive/ArchiveClipCheck.h"
#include "archive/ArchiveCsv.h"
#include "archive/ArchiveQuery.h"
#include "audio/ClipExporter.h"
#include "decode/TextNumber.h"
#include "lang/Messages.h"
#include "lang/Version.h"
#include "loglist/ActivitySummary.h"
#include "loglist/ChannelList.h"
#include "loglist/FilterText.h"
#include "web/api/ClipCache.h"
#include "web/api/JsonWriter.h"
#include "web/api/WebCursor.h"
#include "web/api/WebDay.h"
#include "web/api/WebParams.h"

namespace {

// A search page's rows.
constexpr int64_t kMaxLimit = 500;
constexpr int64_t kDefaultLimit = 100;
// Rows read per piece of a CSV download.
constexpr std::size_t kCsvPage = 2000;
// The longest clip served, in seconds.
constexpr double kMaxClipSeconds = 3600.0;
// What the clip cache keeps.
constexpr std::size_t kMaxClips = 64;
// 512 shifted left by 20 bits: 536870912 bytes.
constexpr int64_t kMaxClipBytes = int64_t{512} << 20;

// The file name of a path, without its folders: all an answer may say of where a file is.
std::string FileName(const std::string& path)
{
    // Both slash kinds count, so "C:\logs\a.wav" and "/logs/a.wav" both give "a.wav"; a path
    // ending in a slash gives an empty name.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The read-only connections to the archive, shared by the calls and by the downloads that outlive them.
class CPool {
public:
    CPool(std::string path, IFileSystem& files, int waitMs) : m_path(std::move(path)), m_files(files), m_waitMs(waitMs)
    {
    }

    // A connection of its own, for a download when download; null with error ("PATH: ...") when the archive cannot
    // be opened, and with busy set (error empty) when none came free in time or downloads have all theirs.
    std::unique_ptr<CArchive> Take(bool download, std::string& error, bool& busy)
    {
        busy = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The download bound is checked before any wait, so a download over it is told busy at
            // once.
            if (download && m_downloads >= CWebApi::kMaxDownloads) {
                busy = true;
                return nullptr;
            }
            // The predicate is tested before sleeping, so with a connection idle or a slot under
            // kMaxConnections there is no wait; after m_waitMs with neither, the caller is told
            // busy.
            if (!m_freed.wait_for(lock, std::chrono::milliseconds(m_waitMs),
                                  [this] { return !m_idle.empty() || m_open < CWebApi::kMaxConnections; })) {
                busy = true;
                return nullptr;
            }
            // The download is counted while the lock is still held, so a concurrent download
            // already sees it.
            m_downloads += download ? 1 : 0;
            if (!m_idle.empty()) {
                std::unique_ptr<CArchive> archive = std::move(m_idle.back());
                m_idle.pop_back();
                return archive;
            }
            // The slot is reserved under the lock but the archive is opened outside it, so a slow
            // open does not hold up other takers.
            ++m_open;
        }
        std::unique_ptr<CArchive> archive = CArchive::Open(m_path, CArchive::Access::Search, error, m_files);
        if (!archive) {
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_open;
            m_downloads -= download ? 1 : 0;
            // A failed open gives back its slot and its download count and wakes one waiter, which
            // may then try itself.
            m_freed.notify_one();
        }
        return archive;
    }
    // Connections given back stay idle for reuse and are not closed while the pool lives, so
    // m_open counts those in use and those idle.
    void Give(std::unique_ptr<CArchive> archive, bool download)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_idle.push_back(std::move(archive));
        m_downloads -= download ? 1 : 0;
        m_freed.notify_one();
    }

private:
    const std::string m_path;
    IFileSystem& m_files;
    const int m_waitMs;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<std::unique_ptr<CArchive>> m_idle;
    std::size_t m_open = 0;
    std::size_t m_downloads = 0;
};

// One connection taken from the pool for as long as the object lives.
class CLease {
public:
    // The pool is held by shared_ptr so that a download's lease can outlive the call that made it
    // and still give its connection back.
    explicit CLease(std::shared_ptr<CPool> pool, bool download = false) : m_pool(std::move(pool)), m_download(download)
    {
        m_archive = m_pool->Take(download, m_error, m_busy);
    }
    ~CLease()
    {
        // A lease that got no connection gives nothing back, so its failed Take leaves the counts
        // untouched.
        if (m_archive)
            m_pool->Give(std::move(m_archive), m_download);
    }
    CLease(const CLease&) = delete;
    CLease& operator=(const CLease&) = delete;

    CArchive* Archive() const { return m_archive.get(); }
    const std::string& Error() const { return m_error; }
    bool Busy() const { return m_busy; }

private:
    std::shared_ptr<CPool> m_pool;
    bool m_download;
    std::unique_ptr<CArchive> m_archive;
    std::string m_error;
    bool m_busy = false;
};

// Sets only status and body; every other field stays as WebResponse makes it.
WebResponse Json(int status, std::string body)
{
    WebResponse response;
    response.m_status = status;
    response.m_body = std::move(body);
    return response;
}

// The body is {"error":"TEXT"}, with the text escaped by the writer.
WebResponse Error(int status, const std::string& text)
{
    CJsonWriter json;
    json.BeginObject();
    json.Key("error");
    json.String(text);
    json.EndObject();
    return Json(status, json.Take());
}

// The Audio Length of item in seconds (NaN when it is no number).
double ClipSeconds(const LogItem& item)
{
    return ReadNumber(item[LogAudioLength]);
}

std::string RowId(const ArchiveRow& row)
{
    // Example: recording 12, row 7 gives "12-7", which ReadRowId reads back.
    return std::to_string(row.m_recordingId) + "-" + std::to_string(row.m_row);
}

// Reads "REC-ROW".
bool ReadRowId(const std::string& text, int64_t& recording, int64_t& row)
{
    const std::size_t dash = text.find('-');
    // The first dash splits; at most 18 digits on each side keeps both values within int64, since
    // 18 nines fit. "-7", "12-" and "1-2-3" fail, the last on the dash among the digits.
    if (dash == std::string::npos || dash == 0 || dash + 1 == text.size() || dash > 18 || text.size() - dash > 19)
        return false;
    const auto whole = [](std::string_view digits, int64_t& value) {
        value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        return true;
    };
    return whole(std::string_view(text).substr(0, dash), recording) &&
           whole(std::string_view(text).substr(dash + 1), row);
}

} // namespace

struct CWebApi::State {
    Options m_options;
    std::shared_ptr<CPool> m_pool;
    std::string m_fileName;
    std::mutex m_channelsMutex;
    std::shared_ptr<const CChannelList> m_channels;
    std::unique_ptr<CClipCache> m_clips;

    // The channel list as a search reads it: none when it names nothing, as kolvane-cli uses it.
    std::shared_ptr<const CChannelList> Channels()
    {
        std::lock_guard<std::mutex> lock(m_channelsMutex);
        // An empty list is handed out as null, so callers test only for null.
        return m_channels && !m_channels->Empty() ? m_channels : nullptr;
    }
    // An archive failure as an answer: its path replaced by the archive's file name.
    WebResponse Failed(const WebRequest& request, std::string error) const
    {
        const std::string& path = m_options.m_archive;
        // Each occurrence of the full archive path becomes its file name, so no folder reaches the
        // browser; the empty-path guard matters because finding an empty string matches at every
        // position. Example: "/data/a.db: locked" becomes "a.db: locked", then the prefix goes,
        // leaving "locked".
        for (std::size_t at = path.empty() ? std::string::npos : error.find(path); at != std::string::npos;
             at = error.find(path, at))
            error.replace(at, path.size(), m_fileName);
        const std::string prefix = m_fileName + ": ";
        if (error.rfind(prefix, 0) == 0)
            error.erase(0, prefix.size());
        return Error(500, TextIn(request.m_language, Msg::WebArchiveFailed, {m_fileName, error}));
    }

    // The answer when lease got no connection.
    WebResponse NoConnection(const WebRequest& request, const CLease& lease) const
    {
        // Busy means no connection came free in time, so the answer is 503; otherwise opening
        // failed and the archive error follows.
        if (lease.Busy())
            return Error(503, TextIn(request.m_language, Msg::WebBusy));
        return Failed(request, lease.Error());
    }

    WebResponse Info(const WebRequest& request);
    WebResponse Search(const WebRequest& request);
    WebResponse Count(const WebRequest& request);
    WebResponse Summary(const WebRequest& request);
    WebResponse Export(const WebRequest& request);
    WebResponse Day(const WebRequest& request);
    WebResponse ClipOf(const WebRequest& request);
};

// The pool is made here, but no connection is opened and the clip folder is not prepared until
// Open.
CWebApi::CWebApi(Options options) : m_state(std::make_unique<State>())
{
    m_state->m_options = std::move(options);
    m_state->m_pool =
        std::make_shared<CPool>(m_state->m_options.m_archive, *m_state->m_options.m_files, m_state->m_options.m_waitMs);
    m_state->m_fileName = FileName(m_state->m_options.m_archive);
    // The starting list comes from the options; SetChannels replaces it later.
    m_state->m_channels = m_state->m_options.m_channels;
    m_state->m_clips = std::make_unique<CClipCache>(m_state->m_options.m_clipFolder, kMaxClips, kMaxClipBytes,
                                                    *m_state->m_options.m_files);
}

CWebApi::~CWebApi() = default;

bool CWebApi::Open(std::string& error)
{
    // One connection is opened to prove the archive can be read; the lease then leaves it idle in
    // the pool for the first request.
    CLease lease(m_state->m_pool);
    if (lease.Archive() == nullptr) {
        error = lease.Error();
        return false;
    }
    if (!m_state->m_clips->Prepare()) {
        error = Text(Msg::CanNotMakeFolder, {m_state->m_options.m_clipFolder});
        return false;
    }
    return true;
}

void CWebApi::SetChannels(std::shared_ptr<const CChannelList> channels)
{
    std::lock_guard<std::mutex> lock(m_state->m_channelsMutex);
    // Readers copy the shared_ptr under this lock, so a request already running keeps the list it
    // started with.
    m_state->m_channels = std::move(channels);
}

WebResponse CWebApi::Handle(const WebRequest& request)
{
    // Paths must match exactly: "/api/info/" or "/api/search?x" (the query is not part of m_path
    // here) go to the 404 below unless already split off.
    const std::string& path = request.m_path;
    if (path == "/api/info")
        return m_state->Info(request);
    if (path == "/api/search")
        return m_state->Search(request);
    if (path == "/api/count")
        return m_state->Count(request);
    if (path == "/api/summary")
        return m_state->Summary(request);
    if (path == "/api/export.csv")
        return m_state->Export(request);
    if (path == "/api/day")
        return m_state->Day(request);
    if (path == "/api/clip")
        return m_state->ClipOf(request);
    return Error(404, TextIn(request.m_language, Msg::WebNotFound, {path}));
}

WebResponse CWebApi::State::Info(const WebRequest& request)
{
    CLease lease(m_pool);
    CArchive* archive = lease.Archive();
    if (archive == nullptr)
        return NoConnection(request, lease);
    std::string error;
    std::vector<CArchive::Recording> recordings;
    int64_t items = 0;
    std::string first;
    std::string last;
    // Short-circuit stops at the first failure, leaving that failure's text in error.
    if (!archive->Recordings(recordings, error) || !archive->ItemCount(items, error) ||
        !archive->StartSpan(first, last, error))
        return Failed(request, error);
    const std::shared_ptr<const CChannelList> channels = Channels();
    CJsonWriter json;
    json.BeginObject();
    json.Key("version");
    json.String(KolvaneVersion());
    json.Key("archive");
    json.String(m_fileName);
    json.Key("recordings");
    json.Number(static_cast<int64_t>(recordings.size()));
    json.Key("items");
    json.Number(items);
    json.Key("modes");
    json.BeginArray();
    for (const std::string_view caption : ModeCaptions())
        json.String(caption);
    json.EndArray();
    json.Key("channels");
    // true only when a non-empty list is in use; the groups array below is empty otherwise.
    json.Bool(channels != nullptr);
    json.Key("groups");
    json.BeginArray();
    if (channels != nullptr) {
        for (const std::string& group : channels->Groups())
            json.String(group);
    }
    json.EndArray();
    json.Key("first");
    json.String(first);
    json.Key("last");
    json.String(last);
    json.EndObject();
    return Json(200, json.Take());
}

WebResponse CWebApi::State::Search(const WebRequest& request)
{
    const std::shared_ptr<const CChannelList> channels = Channels();
    CArchiveFilter filter;
    // The text from ReadFilter is returned as it is with 400.
    std::string error = web_params::ReadFilter(request, channels, filter);
    int64_t limit = 0;
    if (error.empty())
        error = web_params::ReadNumber(request, "limit", 1, kMaxLimit, kDefaultLimit, limit);
    if (!error.empty())
        return Error(400, error);
    // Parameters are checked before a connection is taken, so a bad request never waits on the
    // pool.
    CLease lease(m_pool);
    CArchive* archive = lease.Archive();
    if (archive == nullptr)
        return NoConnection(request, lease);
    std::unique_ptr<ArchiveKey> after;
    // The cursor names the recording by id; it is mapped back to the path that ArchiveKey orders
    // by, and a recording no longer in the archive makes the cursor bad (400).
    if (const std::string* text = web_params::Find(request, "after")) {
        WebCursor cursor;
        CArchive::Recording recording;
        bool found = false;
        if (!WebCursor::Decode(*text, cursor))
            return Error(400, TextIn(request.m_language, Msg::WebBadCursor));
        if (!archive->FindRecording(cursor.m_recordingId, recording, found, error))
            return Failed(request, error);
        if (!found)
            return Error(400, TextIn(request.m_language, Msg::WebBadCursor));
        after = std::make_unique<ArchiveKey>(ArchiveKey{cursor.m_start, recording.m_path, cursor.m_row});
    }
    std::vector<ArchiveRow> rows;
    {
        CArchiveQuery query(*archive, filter, after.get());
        // One row more than asked tells whether another page exists without counting. Example:
        // limit 100, 101 rows come back, more is true and the list is cut to 100.
        query.Fetch(static_cast<std::size_t>(limit) + 1, rows);
        if (!query.Ok())
            return Failed(request, query.Error());
    }
    const bool more = rows.size() > static_cast<std::size_t>(limit);
    if (more)
        rows.resize(static_cast<std::size_t>(limit));

    // Each row's recording file is checked on the disk for whether a clip can still be cut from
    // it.
    CArchiveClipCheck check(*m_options.m_files);
    const CChannelList* list = channels.get();
    CJsonWriter json;
    json.BeginObject();
    json.Key("rows");
    json.BeginArray();
    for (const ArchiveRow& row : rows) {
        const LogItem& item = row.m_item;
        json.BeginObject();
        json.Key("id");
        json.String(RowId(row));
        json.Key("file");
        json.String(FileName(row.m_recording));
        json.Key("row");
        json.Number(row.m_row);
        const std::pair<const char*, LogField> fields[] = {{"start", LogStart},
                                                           {"end", LogEnd},
                                                           {"frequency", LogFrequency},
                                                           {"level", LogLevel},
                                                           {"mode", LogMode},
                                                           {"information", LogInformation},
                                                           {"audioStart", LogAudioStart},
                                                           {"audioLength", LogAudioLength}};
        for (const auto& [key, field] : fields) {
            json.Key(key);
            json.String(item[field]);
        }
        // -1 means no rule matched; name and group are then empty strings.
        const int rule = list != nullptr ? list->FindRule(item) : -1;
        json.Key("name");
        json.String(rule >= 0 ? list->NameOf(rule) : std::string());
        json.Key("group");
        json.String(rule >= 0 ? list->GroupOf(rule) : std::string());
        std::string reason;
        bool first = false;
        const ArchiveClipSource source = check.Check(row, reason, first);
        json.Key("clip");
        // Any source other than Cuttable or Missing is reported as "changed".
        json.String(source == ArchiveClipSource::Cuttable  ? "ok"
                    : source == ArchiveClipSource::Missing ? "missing"
                                                           : "changed");
        if (source != ArchiveClipSource::Cuttable) {
            json.Key("reason");
            json.String(TextIn(request.m_language,
                               source == ArchiveClipSource::Missing ? Msg::ClipSourceMissing : Msg::ClipSourceChanged));
        }
        json.EndObject();
    }
    json.EndArray();
    json.Key("next");
    if (more)
        json.String(WebCursor{rows.back().m_item[LogStart], rows.back().m_recordingId, rows.back().m_row}.Encode());
    else
        json.Null();
    json.EndObject();
    return Json(200, json.Take());
}

WebResponse CWebApi::State::Count(const WebRequest& request)
{
    CArchiveFilter filter;
    std::string error = web_params::ReadFilter(request, Channels(), filter);
    if (!error.empty())
        return Error(400, error);
    CLease lease(m_pool);
    CArchive* archive = lease.Archive();
    if (archive == nullptr)
        return NoConnection(request, lease);
    int64_t count = 0;
    int64_t total = 0;
    // The total counts every item, so the page can show count out of total.
    if (!CArchiveQuery::Count(*archive, filter, count, error) || !archive->ItemCount(total, error))
        return Failed(request, error);
    CJsonWriter json;
    json.BeginObject();
    json.Key("count");
    json.Number(count);
    json.Key("total");
    json.Number(total);
    json.EndObject();
    return Json(200, json.Take());
}

WebResponse CWebApi::State::Summary(const WebRequest& request)
{
    const std::shared_ptr<const CChannelList> channels = Channels();
    CArchiveFilter filter;
    std::string error = web_params::ReadFilter(request, channels, filter);
    if (!error.empty())
        return Error(400, error);
    const std::string* by = web_params::Find(request, "by");
    const std::string* format = web_params::Find(request, "format");
    // "by" takes only "group" and "format" only "csv" or "json"; absent, the answer is ungrouped
    // JSON.
    if (by != nullptr && *by != "group")
        return Error(400, TextIn(request.m_language, Msg::WebBadChoice, {"by", "group", *by}));
    if (format != nullptr && *format != "csv" && *format != "json")
        return Error(400, TextIn(request.m_language, Msg::WebBadChoice, {"format", "csv, json", *format}));
    const bool byGroup = by != nullptr;
    const bool csv = format != nullptr && *format == "csv";

    CActivitySummary summary;
    {
        // The lease ends with this block, so the connection is back in the pool before rows are
        // shaped and written.
        CLease lease(m_pool);
        CArchive* archive = lease.Archive();
        if (archive == nullptr)
            return NoConnection(request, lease);
        if (!CArchiveQuery::Summary(*archive, filter, summary, error))
            return Failed(request, error);
    }
    const bool names = m_options.m_namesColumns;
    std::vector<CActivitySummary::Row> rows = summary.Rows();
    // Names are applied before grouping, since ByGroup works from the group each row was given.
    if (channels != nullptr)
        CActivitySummary::ApplyNames(rows, *channels);
    if (byGroup)
        rows = CActivitySummary::ByGroup(rows);
    if (csv) {
        WebResponse response;
        response.m_contentType = "text/csv; charset=utf-8";
        response.m_body = byGroup ? CActivitySummary::GroupCsvText(rows) : summary.CsvText(names, channels.get());
        return response;
    }

    CJsonWriter json;
    json.BeginObject();
    json.Key("columns");
    json.BeginArray();
    if (byGroup) {
        for (const char* title : CActivitySummary::kGroupColumnTitles)
            json.String(title);
    } else {
        for (const char* title : CActivitySummary::kColumnTitles)
            json.String(title);
        if (names) {
            json.String("Name");
            json.String("Group");
        }
    }
    json.EndArray();
    json.Key("rows");
    json.BeginArray();
    for (const CActivitySummary::Row& row : rows) {
        json.BeginArray();
        if (byGroup) {
            json.String(row.m_group);
            json.Number(row.m_channels);
        } else {
            json.String(row.m_frequency);
            json.String(row.m_mode);
            json.String(row.m_information);
        }
        json.Number(row.m_count);
        // The airtime comes as text already shaped as a JSON number, so it goes in as is.
        json.NumberText(CActivitySummary::AirtimeText(row.m_airtimeMs));
        json.String(row.m_first);
        json.String(row.m_last);
        json.Number(row.m_levelMin);
        json.Number(row.m_levelMax);
        // The name and group cells are added only where the column titles above added them,
        // keeping every row as wide as the titles.
        if (!byGroup && names) {
            json.String(row.m_name);
            json.String(row.m_group);
        }
        json.EndArray();
    }
    json.EndArray();
    json.EndObject();
    return Json(200, json.Take());
}

WebResponse CWebApi::State::Export(const WebRequest& request)
{
    const std::shared_ptr<const CChannelList> channels = Channels();
    CArchiveFilter filter;
    const std::string error = web_params::ReadFilter(request, channels, filter);
    if (!error.empty())
        return Error(400, error);
    // The download reads on after this call returns: the connection, the query and the list go with it, and the
    // connection goes back to the pool as soon as the last rows are read.
    struct Download {
        std::unique_ptr<CLease> m_lease;
        std::unique_ptr<CArchiveQuery> m_query;
        CArchiveFilter m_filter;
        std::shared_ptr<const CChannelList> m_channels;
        bool m_names = false;
        bool m_header = true;
        std::vector<ArchiveRow> m_rows;
    };
    auto download = std::make_shared<Download>();
    // A download lease counts toward kMaxDownloads; over it, or with no connection free in time,
    // the answer is 503.
    download->m_lease = std::make_unique<CLease>(m_pool, true);
    if (download->m_lease->Archive() == nullptr)
        return NoConnection(request, *download->m_lease);
    // The filter and list are copied into the download, so what the query was built from lives
    // with it beyond this call.
    download->m_filter = filter;
    download->m_channels = channels;
    download->m_names = m_options.m_namesColumns;
    download->m_query = std::make_unique<CArchiveQuery>(*download->m_lease->Archive(), download->m_filter);
    if (!download->m_query->Ok())
        return Failed(request, download->m_query->Error());

    WebResponse response;
    response.m_contentType = "text/csv; charset=utf-8";
    response.m_headers.emplace_back("Content-Disposition", "attachment; filename=\"kolvane-search.csv\"");
    // Called again and again while the answer is sent: the first call adds the header, each call
    // appends up to kCsvPage rows, and true asks for another call.
    response.m_stream = [download](std::string& chunk) {
        if (download->m_header) {
            chunk += ArchiveCsvHeader(download->m_names);
            download->m_header = false;
        }
        if (!download->m_query)
            return false;
        download->m_rows.clear();
        download->m_query->Fetch(kCsvPage, download->m_rows);
        for (const ArchiveRow& row : download->m_rows)
            AppendArchiveCsvRow(chunk, row, download->m_names, download->m_channels.get());
        // A read that fails halfway ends the download short; the CSV so far stays as it is.
        if (!download->m_query->AtEnd())
            return true;
        // Query and lease are dropped as soon as the rows end, returning the connection before the
        // last chunk is sent; any further call returns false at once.
        download->m_query.reset();
        download->m_lease.reset();
        return false;
    };
    return response;
}

WebResponse CWebApi::State::Day(const WebRequest& request)
{
    const std::shared_ptr<const CChannelList> channels = Channels();
    CArchiveFilter filter;
    std::string error = web_params::ReadFilter(request, channels, filter);
    if (!error.empty())
        return Error(400, error);
    const std::string* date = web_params::Find(request, "date");
    // The date is required and must pass IsDay before a connection is taken.
    if (date == nullptr)
        return Error(400, TextIn(request.m_language, Msg::WebNeedsParameter, {"date"}));
    if (!web_params::IsDay(*date))
        return Error(400, TextIn(request.m_language, Msg::WebBadDate, {*date}));
    CLease lease(m_pool);
    CArchive* archive = lease.Archive();
    if (archive == nullptr)
        return NoConnection(request, lease);
    std::string body;
    if (!DayJson(*archive, *date, filter, body, error))
        return Failed(request, error);
    return Json(200, std::move(body));
}

WebResponse CWebApi::State::ClipOf(const WebRequest& request)
{
    const Language language = request.m_language;
    const std::string* id = web_params::Find(request, "id");
    if (id == nullptr)
        return Error(400, TextIn(language, Msg::WebNeedsParameter, {"id"}));
    int64_t recordingId = 0;
    int64_t rowNumber = 0;
    // A malformed id is 400, while a well-formed id matching no row is 404 below.
    if (!ReadRowId(*id, recordingId, rowNumber))
        return Error(400, TextIn(language, Msg::WebBadId, {*id}));
    ArchiveRow row;
    {
        // The lease ends with this block, so cutting the clip holds no archive connection.
        CLease lease(m_pool);
        CArchive* archive = lease.Archive();
        if (archive == nullptr)
            return NoConnection(request, lease);
        bool found = false;
        std::string error;
        if (!CArchiveQuery::FindRow(*archive, recordingId, rowNumber, row, found, error))
            return Failed(request, error);
        if (!found)
            return Error(404, TextIn(language, Msg::WebNoSuchItem, {*id}));
    }
    std::string reason;
    // A recording file that is missing or no longer matches the archive is 409, naming only its
    // file name.
    const ArchiveClipSource source = CheckClipSource(row, *m_options.m_files, reason);
    if (source != ArchiveClipSource::Cuttable)
        return Error(409, TextIn(language, Msg::WebClipSource,
                                 {FileName(row.m_recording),
                                  TextIn(language, source == ArchiveClipSource::Missing ? Msg::ClipSourceMissing
                                                                                        : Msg::ClipSourceChanged)}));
    const double seconds = ClipSeconds(row.m_item);
    // A length that is no number skips the bound. Example: 3600.5 seconds is over and is reported
    // as "3600.500".
    if (std::isfinite(seconds) && seconds > kMaxClipSeconds) {
        char length[32];
        std::snprintf(length, sizeof length, "%.3f", seconds);
        return Error(413, TextIn(language, Msg::WebClipTooLong, {length}));
    }
    // A recording changed and indexed again keeps its id: its size and time tell its clips apart.
    const std::string key = RowId(row) + "/" + std::to_string(row.m_size) + "/" + std::to_string(row.m_modifiedNs);
    IFileSystem& files = *m_options.m_files;
    // The lambda captures row and files by reference; Get calls it before it returns, while both
    // still exist.
    std::shared_ptr<const CClipCache::Clip> clip = m_clips->Get(key, [&](const std::string& path) {
        return CClipExporter::CutItem(
            row.m_recording, row.m_item, path, [](const std::string&) {}, files);
    });
    if (!clip)
        return Error(500, TextIn(language, Msg::WebClipFailed, {*id}));
    WebResponse response;
    response.m_contentType = "audio/wav";
    response.m_file = clip->Path();
    // m_hold keeps the clip alive while the file is sent, so the cache letting it go cannot remove
    // the file under its sender.
    response.m_hold = clip;
    return response;
}
