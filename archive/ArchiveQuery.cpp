#include "archive/ArchiveQuery.h"

#include <sqlite3.h>

#include <functional>

#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStatement.h"
#include "loglist/ActivitySummary.h"
#include "loglist/ChannelList.h"

// How a search reads the archive. The item table is in Start order, and item_channel holds each channel's items in
// Start order. A search with no channel condition (mode, frequency text, information text, name, group) reads the items of its
// time range in order. One with a channel condition matches the channel dictionary once (a few thousand rows) and
// then either reads the range in order, keeping the items of matching channels, or reads the matching channels'
// items through item_channel and sorts them: whichever reads fewer rows, by the counts the archive keeps. Counts and
// summaries without a level filter add up the per-channel-day sums of the days that lie wholly in the range, and
// read the items of at most two days at its ends.

namespace {

constexpr int64_t kRowMask = (int64_t{1} << 32) - 1;
// The rows a view asks for first: a search for a view reads its plan for this many.
constexpr double kFirstRows = 200.0;
// What a row read through item_channel costs against one read in order: a look-up in the item table, and a sort.
constexpr double kChannelRowCost = 3.0;

// SQL text with ?1, ?2, ... for its values, and the binding of those values to a statement.
class CSqlValues {
public:
    std::string Add(std::function<void(CArchiveStatement&, int)> value)
    {
        m_values.push_back(std::move(value));
        std::string name(1, '?');
        name += std::to_string(m_values.size());
        return name;
    }
    std::string Blob(std::string text)
    {
        return Add([text = std::move(text)](CArchiveStatement& s, int i) { s.BindBlob(i, text); });
    }
    std::string Text(std::string text)
    {
        return Add([text = std::move(text)](CArchiveStatement& s, int i) { s.BindText(i, text); });
    }
    std::string Int(int64_t value)
    {
        return Add([value](CArchiveStatement& s, int i) { s.BindInt(i, value); });
    }
    std::string Double(double value)
    {
        return Add([value](CArchiveStatement& s, int i) { s.BindDouble(i, value); });
    }
    std::size_t Size() const { return m_values.size(); }
    void Bind(CArchiveStatement& statement) const
    {
        for (std::size_t i = 0; i < m_values.size(); ++i)
            m_values[i](statement, static_cast<int>(i + 1));
    }

private:
    std::vector<std::function<void(CArchiveStatement&, int)>> m_values;
};

bool RestrictsNames(const CArchiveFilter& filter)
{
    return !filter.m_filter.m_nameFilter.empty() || filter.m_filter.m_group.has_value();
}

bool RestrictsChannels(const CArchiveFilter& filter)
{
    return filter.ModeMask() != (uint32_t{1} << 10) - 1 || !filter.m_filter.m_infoFilter.empty() ||
           !filter.m_filter.m_freqFilter.empty() || RestrictsNames(filter);
}

bool RestrictsLevel(const CArchiveFilter& filter)
{
    return !filter.m_filter.m_levelAll;
}

// The conditions on the channel table (as alias) that filter's modes and texts make; empty when they restrict
// nothing.
std::string ChannelCondition(const CArchiveFilter& filter, const std::string& alias, CSqlValues& values)
{
    std::string where;
    const uint32_t modes = filter.ModeMask();
    if (modes != (uint32_t{1} << 10) - 1)
        where += " AND ((" + values.Int(modes) + " >> " + alias + ".mode_no) & 1)";
    const CLogFilter& list = filter.m_filter;
    if (!list.m_infoFilter.empty())
        where += " AND instr(" + alias + ".information, " + values.Blob(list.m_infoFilter) + ") > 0";
    if (!list.m_freqFilter.empty())
        where += " AND instr(" + alias + ".frequency, " + values.Blob(list.m_freqFilter) + ") > 0";
    // The channels the names keep, found before the search (FindNamedChannels), as one bound JSON array that SQLite's
    // json_each reads (its JSON functions are built in from 3.38, and in Debian's builds before); a search that has
    // not found them keeps none rather than all.
    if (RestrictsNames(filter))
        where += filter.m_namedChannels ? " AND " + alias + ".id IN (SELECT value FROM json_each(" +
                                              values.Text(*filter.m_namedChannels) + "))"
                                        : std::string(" AND 0");
    return where;
}

// " AND column IN (the matching channels)", or nothing when filter restricts no channel.
std::string ChannelIn(const CArchiveFilter& filter, const std::string& column, CSqlValues& values)
{
    if (!RestrictsChannels(filter))
        return {};
    return " AND " + column + " IN (SELECT c2.id FROM channel c2 WHERE 1" + ChannelCondition(filter, "c2", values) +
           ")";
}

// The conditions of the time range and the level on the item table i.
std::string ItemCondition(const CArchiveFilter& filter, CSqlValues& values)
{
    std::string where;
    const CLogFilter& list = filter.m_filter;
    if (RestrictsLevel(filter)) {
        where += " AND i.level_value >= " + values.Double(list.m_levelL);
        where += " AND i.level_value <= " + values.Double(list.m_levelH);
    }
    if (!filter.m_from.empty())
        where += " AND i.start_text >= " + values.Blob(filter.m_from);
    if (!filter.m_to.empty()) {
        // Every Start text that begins with To counts as up to To: below the smallest text above all of them,
        // which also lets the range be read from the table's order. The prefix test makes it exact for any bytes.
        const std::string after = CArchiveFilter::AfterPrefix(filter.m_to);
        if (!after.empty())
            where += " AND i.start_text < " + values.Blob(after);
        where += " AND substr(i.start_text, 1, " + values.Int(static_cast<int64_t>(filter.m_to.size())) +
                 ") <= " + values.Blob(filter.m_to);
    }
    return where;
}

// Only the items of one day (DayOf their Start).
std::string OnlyDay(const std::string& day, CSqlValues& values)
{
    const std::string name = values.Blob(day);
    std::string where = " AND i.start_text >= " + name + " AND substr(i.start_text, 1, 10) = " + name;
    const std::string after = CArchiveFilter::AfterPrefix(day);
    if (!after.empty())
        where += " AND i.start_text < " + values.Blob(after);
    return where;
}

// The days of the range whose items all lie in it, as conditions on a day column. A bound finer than a day leaves
// its own day out (EdgeDays).
std::string WholeDays(const CArchiveFilter& filter, const std::string& column, CSqlValues& values)
{
    std::string where;
    // A day at or above From holds only Start texts at or above it; a day below it and not its first ten bytes
    // holds none.
    if (!filter.m_from.empty())
        where += " AND " + column + " >= " + values.Blob(filter.m_from);
    if (!filter.m_to.empty()) {
        if (filter.m_to.size() <= 10)
            where += " AND substr(" + column + ", 1, " + values.Int(static_cast<int64_t>(filter.m_to.size())) +
                     ") <= " + values.Blob(filter.m_to);
        else
            where += " AND " + column + " < " + values.Blob(filter.m_to.substr(0, 10));
    }
    return where;
}

// The days that lie partly in the range: those of a bound finer than a day.
std::vector<std::string> EdgeDays(const CArchiveFilter& filter)
{
    std::vector<std::string> days;
    if (filter.m_from.size() > 10)
        days.push_back(filter.m_from.substr(0, 10));
    if (filter.m_to.size() > 10 && (days.empty() || days[0] != filter.m_to.substr(0, 10)))
        days.push_back(filter.m_to.substr(0, 10));
    return days;
}

// False with error "PATH: interrupted" when the archive has been interrupted since an operation began (it then
// held the count before).
bool NotInterrupted(CArchive& archive, uint64_t before, std::string& error)
{
    if (archive.Interruptions() == before)
        return true;
    error = archive.Path() + ": interrupted";
    return false;
}

// One number from sql.
bool Number(CArchive& archive, const std::string& sql, const CSqlValues& values, double& number, std::string& error)
{
    const uint64_t before = archive.Interruptions();
    CArchiveStatement statement(archive.Handle(), sql);
    if (!statement.Ok()) {
        error = archive.Path() + ": " + statement.Error();
        return false;
    }
    values.Bind(statement);
    if (!statement.Step()) {
        error = archive.Path() + ": " + statement.Error();
        return false;
    }
    number = statement.Double(0);
    return NotInterrupted(archive, before, error);
}

// Whether the items of filter are best read through item_channel: when it restricts channels and reading the
// matching channels' items (and sorting them) costs less than reading the range in order until wanted rows are
// found (every row of it when wanted is 0). The items of the range and of the matching channels are estimated from
// the per-day counts and the channels' counts, as if each channel were heard evenly over time.
bool ThroughChannels(CArchive& archive, const CArchiveFilter& filter, double wanted, bool& through, std::string& error)
{
    through = false;
    if (!RestrictsChannels(filter))
        return true;
    CSqlValues all;
    double total = 0;
    if (!Number(archive, "SELECT total(items) FROM day", all, total, error))
        return false;
    CSqlValues ranged;
    double inRange = total;
    if (!filter.m_from.empty() || !filter.m_to.empty()) {
        std::string sql = "SELECT total(items) FROM day d WHERE 1" + WholeDays(filter, "d.day", ranged);
        double whole = 0;
        if (!Number(archive, sql, ranged, whole, error))
            return false;
        inRange = whole;
        for (const std::string& day : EdgeDays(filter)) {
            CSqlValues one;
            double items = 0;
            if (!Number(archive, "SELECT total(items) FROM day WHERE day = " + one.Blob(day), one, items, error))
                return false;
            inRange += items;
        }
    }
    CSqlValues channels;
    double matching = 0;
    if (!Number(archive, "SELECT total(c.items) FROM channel c WHERE 1" + ChannelCondition(filter, "c", channels),
                channels, matching, error))
        return false;
    if (total <= 0 || matching <= 0) {
        through = true;
        return true;
    }
    const double matchingInRange = matching * inRange / total;
    const double inOrder = wanted > 0 ? std::min(inRange, wanted * inRange / matchingInRange) : inRange;
    through = kChannelRowCost * matchingInRange < inOrder;
    return true;
}

// FROM (the item table i, read as ThroughChannels chose) and WHERE of the items of filter, on one day only when
// day is given; joins appends its tables to FROM and its conditions come first in WHERE.
std::string ItemsFrom(const CArchiveFilter& filter, bool through, const std::string* day, const std::string& joins,
                      const std::string& joined, CSqlValues& values)
{
    // In order, the channel test is kept off item_channel (the unary plus), so the table is read in its own order.
    std::string sql = through ? " FROM item i INDEXED BY item_channel" : " FROM item i";
    sql += joins + " WHERE " + (joined.empty() ? std::string("1") : joined) + ItemCondition(filter, values) +
           ChannelIn(filter, through ? "i.channel" : "+i.channel", values);
    if (day != nullptr)
        sql += OnlyDay(*day, values);
    return sql;
}

// Runs sql (no rows) on the archive's connection, for the read transaction of a count or summary.
bool Exec(CArchive& archive, const char* sql, std::string& error)
{
    if (sqlite3_exec(archive.Handle(), sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    error = archive.Path() + ": " + sqlite3_errmsg(archive.Handle());
    return false;
}

// Runs work in one read transaction, so that everything it reads comes from one snapshot of the archive.
bool InOneSnapshot(CArchive& archive, std::string& error, const std::function<bool()>& work)
{
    const uint64_t before = archive.Interruptions();
    const bool outside = sqlite3_get_autocommit(archive.Handle()) != 0;
    if (!Exec(archive, "SAVEPOINT kolvane_read", error))
        return false;
    const bool done = NotInterrupted(archive, before, error) && work() && NotInterrupted(archive, before, error);
    std::string ignored;
    // A transaction this began never outlives it: it would hold its snapshot for every later search.
    if (!Exec(archive, "RELEASE kolvane_read", ignored) && outside && sqlite3_get_autocommit(archive.Handle()) == 0)
        Exec(archive, "ROLLBACK", ignored);
    return done;
}

// Names the channels of the dictionary by filter's list and keeps those whose name and group pass, in
// filter.m_namedChannels: each channel's rule is found once per search, whatever the number of its items, and the
// search then reads the kept channels as a frequency filter reads its own. Returns false with error "PATH: ..."
// when the dictionary could not be read.
bool FindNamedChannels(CArchive& archive, CArchiveFilter& filter, std::string& error)
{
    if (!RestrictsNames(filter))
        return true;
    const uint64_t before = archive.Interruptions();
    CArchiveStatement channels(archive.Handle(), "SELECT id, frequency, mode, information FROM channel");
    if (!channels.Ok()) {
        error = archive.Path() + ": " + channels.Error();
        return false;
    }
    const CLogFilter& list = filter.m_filter;
    static const std::string kNone;
    std::string ids = "[";
    std::string frequency;
    std::string mode;
    std::string information;
    while (channels.Step()) {
        channels.BytesInto(1, frequency);
        channels.BytesInto(2, mode);
        channels.BytesInto(3, information);
        const int rule = list.m_channels != nullptr ? list.m_channels->FindRule(frequency, mode, information) : -1;
        const std::string& name = list.m_channels != nullptr ? list.m_channels->NameOf(rule) : kNone;
        const std::string& group = list.m_channels != nullptr ? list.m_channels->GroupOf(rule) : kNone;
        if (name.find(list.m_nameFilter) == std::string::npos || (list.m_group && group != *list.m_group))
            continue;
        if (ids.size() > 1)
            ids += ',';
        ids += std::to_string(channels.Int(0));
    }
    if (channels.Failed()) {
        error = archive.Path() + ": " + channels.Error();
        return false;
    }
    ids += ']';
    filter.m_namedChannels = std::move(ids);
    return NotInterrupted(archive, before, error);
}

} // namespace

CArchiveQuery::CArchiveQuery(CArchive& archive, const CArchiveFilter& asked, const ArchiveKey* after)
{
    const uint64_t before = archive.Interruptions();
    if (!asked.Check(m_error)) {
        m_atEnd = true;
        return;
    }
    CArchiveFilter filter = asked;
    if (!FindNamedChannels(archive, filter, m_error)) {
        m_atEnd = true;
        return;
    }
    bool through = false;
    if (!ThroughChannels(archive, filter, kFirstRows, through, m_error)) {
        m_atEnd = true;
        return;
    }
    CSqlValues values;
    std::string sql = archive_query::kRowColumns +
                      ItemsFrom(filter, through, nullptr, archive_query::kRowJoins, archive_query::kRowJoined, values);
    if (after != nullptr) {
        // The bound on the Start text alone lets the table be entered there; the rest picks the rows after the key
        // among those of the same Start. A recording's path names one recording, so its rows follow their keys.
        const std::string start = values.Blob(after->m_start);
        const std::string path = values.Text(after->m_recording);
        const std::string row = values.Int(after->m_row);
        sql += " AND i.start_text >= " + start + " AND (i.start_text > " + start + " OR r.path > " + path +
               " OR (r.path = " + path + " AND (i.key & 4294967295) > " + row + "))";
    }
    m_statement = std::make_unique<CArchiveStatement>(archive.Handle(), sql + " ORDER BY i.start_text, r.path, i.key");
    if (!m_statement->Ok()) {
        m_error = archive.Path() + ": " + m_statement->Error();
        m_atEnd = true;
        return;
    }
    values.Bind(*m_statement);
    // An interrupt that landed while the plan was chosen stops the search as one during its rows would.
    if (archive.Interruptions() != before) {
        m_error = "interrupted";
        m_atEnd = true;
    }
}

CArchiveQuery::~CArchiveQuery() = default;

std::size_t CArchiveQuery::Fetch(std::size_t max, std::vector<ArchiveRow>& rows)
{
    std::size_t fetched = 0;
    while (fetched < max && !m_atEnd) {
        if (!m_statement->Step()) {
            m_atEnd = true;
            if (m_statement->Failed())
                m_error = m_statement->Error();
            break;
        }
        archive_query::RowFrom(*m_statement, rows.emplace_back());
        ++fetched;
    }
    return fetched;
}

bool CArchiveQuery::FindRow(CArchive& archive, int64_t recordingId, int64_t row, ArchiveRow& found, bool& exists,
                            std::string& error)
{
    exists = false;
    // The item table is keyed by Start text: the recording's first and last Start bound where its items lie, so
    // that no more than the items of its own time are read.
    CArchiveStatement statement(archive.Handle(), std::string(archive_query::kRowColumns) +
                                                      " FROM recording r0 CROSS JOIN item i" +
                                                      archive_query::kRowJoins +
                                                      " WHERE r0.id = ?1 AND "
                                                      "i.start_text >= r0.first_start AND i.start_text <= "
                                                      "r0.last_start AND i.key = ?2 AND " +
                                                      archive_query::kRowJoined);
    if (!statement.Ok()) {
        error = archive.Path() + ": " + statement.Error();
        return false;
    }
    statement.BindInt(1, recordingId);
    statement.BindInt(2, row >= 1 && row <= kRowMask ? (recordingId << 32) | row : -1);
    if (statement.Step()) {
        archive_query::RowFrom(statement, found);
        exists = true;
        return true;
    }
    if (statement.Failed()) {
        error = archive.Path() + ": " + statement.Error();
        return false;
    }
    return true;
}

bool CArchiveQuery::Count(CArchive& archive, const CArchiveFilter& asked, int64_t& count, std::string& error)
{
    if (!asked.Check(error))
        return false;
    CArchiveFilter filter = asked;
    int64_t found = 0;
    const auto countItems = [&](const std::string* day) {
        bool through = false;
        if (!ThroughChannels(archive, filter, 0, through, error))
            return false;
        CSqlValues values;
        double items = 0;
        if (!Number(archive, "SELECT count(*)" + ItemsFrom(filter, through, day, "", "", values), values, items, error))
            return false;
        found += static_cast<int64_t>(items);
        return true;
    };
    const bool counted = InOneSnapshot(archive, error, [&] {
        if (!FindNamedChannels(archive, filter, error))
            return false;
        if (RestrictsLevel(filter))
            return countItems(nullptr);
        // The days wholly in the range from the sums, the days at its ends from their items.
        CSqlValues values;
        double whole = 0;
        const std::string sql = RestrictsChannels(filter)
                                    ? "SELECT total(cd.count) FROM channel_day cd WHERE 1" +
                                          ChannelIn(filter, "cd.channel", values) + WholeDays(filter, "cd.day", values)
                                    : "SELECT total(d.items) FROM day d WHERE 1" + WholeDays(filter, "d.day", values);
        if (!Number(archive, sql, values, whole, error))
            return false;
        found = static_cast<int64_t>(whole);
        for (const std::string& day : EdgeDays(filter)) {
            if (!countItems(&day))
                return false;
        }
        return true;
    });
    if (!counted)
        return false;
    count = found;
    return true;
}

bool CArchiveQuery::Summary(CArchive& archive, const CArchiveFilter& asked, CActivitySummary& summary,
                            std::string& error)
{
    if (!asked.Check(error))
        return false;
    CArchiveFilter filter = asked;
    // Items read one by one (a level filter, the days at the range's ends) are summed in pages.
    const auto addItems = [&](const std::string* day) {
        bool through = false;
        if (!ThroughChannels(archive, filter, 0, through, error))
            return false;
        CSqlValues values;
        CArchiveStatement statement(
            archive.Handle(), "SELECT i.start_text, i.end_text, c.frequency, i.level, c.mode, c.information, "
                              "i.audio_length" +
                                  ItemsFrom(filter, through, day, " CROSS JOIN channel c", "c.id = i.channel", values));
        if (!statement.Ok()) {
            error = archive.Path() + ": " + statement.Error();
            return false;
        }
        values.Bind(statement);
        LogList items;
        for (bool more = true; more;) {
            items.clear();
            while (items.size() < 4096 && (more = statement.Step())) {
                LogItem& item = items.emplace_back();
                statement.BytesInto(0, item[LogStart]);
                archive_schema::ColumnEnd(statement, 1, item[LogStart], item[LogEnd]);
                statement.BytesInto(2, item[LogFrequency]);
                archive_schema::ColumnText(statement, 3, archive_schema::PackedText::Level, item[LogLevel]);
                statement.BytesInto(4, item[LogMode]);
                statement.BytesInto(5, item[LogInformation]);
                archive_schema::ColumnText(statement, 6, archive_schema::PackedText::AudioLength, item[LogAudioLength]);
            }
            summary.Add(items);
        }
        if (statement.Failed()) {
            error = archive.Path() + ": " + statement.Error();
            return false;
        }
        return true;
    };
    return InOneSnapshot(archive, error, [&] {
        if (!FindNamedChannels(archive, filter, error))
            return false;
        if (RestrictsLevel(filter))
            return addItems(nullptr);
        CSqlValues values;
        CArchiveStatement sums(archive.Handle(),
                               "SELECT c.frequency, c.mode, c.information, sum(cd.count), sum(cd.airtime_ms), "
                               "min(cd.first_start), max(cd.last_end), min(cd.level_min), max(cd.level_max) "
                               "FROM channel_day cd CROSS JOIN channel c WHERE c.id = cd.channel" +
                                   ChannelIn(filter, "cd.channel", values) + WholeDays(filter, "cd.day", values) +
                                   " GROUP BY cd.channel");
        if (!sums.Ok()) {
            error = archive.Path() + ": " + sums.Error();
            return false;
        }
        values.Bind(sums);
        CActivitySummary::Row row;
        while (sums.Step()) {
            sums.BytesInto(0, row.m_frequency);
            sums.BytesInto(1, row.m_mode);
            sums.BytesInto(2, row.m_information);
            row.m_count = static_cast<long>(sums.Int(3));
            row.m_airtimeMs = sums.Int(4);
            sums.BytesInto(5, row.m_first);
            sums.BytesInto(6, row.m_last);
            row.m_levelMin = static_cast<long>(sums.Int(7));
            row.m_levelMax = static_cast<long>(sums.Int(8));
            summary.AddCounted(row);
        }
        if (sums.Failed()) {
            error = archive.Path() + ": " + sums.Error();
            return false;
        }
        for (const std::string& day : EdgeDays(filter)) {
            if (!addItems(&day))
                return false;
        }
        return true;
    });
}

namespace archive_query {

const char* const kRowColumns =
    "SELECT r.path, i.key, r.missing, i.start_text, i.end_text, c.frequency, i.level, c.mode, c.information, "
    "i.audio_start, i.audio_length, i.audio_days, r.size, r.modified_ns, r.id";
const char* const kRowJoins = " CROSS JOIN recording r CROSS JOIN channel c";
const char* const kRowJoined = "r.id = (i.key >> 32) AND c.id = i.channel";

void RowFrom(const CArchiveStatement& statement, ArchiveRow& row)
{
    statement.BytesInto(0, row.m_recording);
    row.m_row = statement.Int(1) & kRowMask;
    row.m_missing = statement.Int(2) != 0;
    statement.BytesInto(3, row.m_item[LogStart]);
    archive_schema::ColumnEnd(statement, 4, row.m_item[LogStart], row.m_item[LogEnd]);
    statement.BytesInto(5, row.m_item[LogFrequency]);
    archive_schema::ColumnText(statement, 6, archive_schema::PackedText::Level, row.m_item[LogLevel]);
    statement.BytesInto(7, row.m_item[LogMode]);
    statement.BytesInto(8, row.m_item[LogInformation]);
    archive_schema::ColumnText(statement, 9, archive_schema::PackedText::AudioStart, row.m_item[LogAudioStart]);
    archive_schema::ColumnText(statement, 10, archive_schema::PackedText::AudioLength, row.m_item[LogAudioLength]);
    row.m_item.SetAudioDays(statement.Int(11));
    row.m_size = statement.Int(12);
    row.m_modifiedNs = statement.Int(13);
    row.m_recordingId = statement.Int(14);
}

Sql Items(const CArchiveFilter& filter, bool through, const std::string* day, const std::string& joins,
          const std::string& joined)
{
    CSqlValues values;
    Sql sql;
    sql.m_text = ItemsFrom(filter, through, day, joins, joined, values);
    sql.m_values = static_cast<int>(values.Size());
    sql.m_bind = [values](CArchiveStatement& statement) { values.Bind(statement); };
    return sql;
}

Sql WholeDays(const CArchiveFilter& filter, bool matching)
{
    CSqlValues values;
    Sql sql;
    if (matching && ::RestrictsChannels(filter))
        sql.m_text = "SELECT cd.day, total(cd.count) FROM channel_day cd WHERE 1" +
                     ChannelIn(filter, "cd.channel", values) + ::WholeDays(filter, "cd.day", values) +
                     " GROUP BY cd.day ORDER BY cd.day";
    else
        sql.m_text =
            "SELECT d.day, d.items FROM day d WHERE 1" + ::WholeDays(filter, "d.day", values) + " ORDER BY d.day";
    sql.m_values = static_cast<int>(values.Size());
    sql.m_bind = [values](CArchiveStatement& statement) { values.Bind(statement); };
    return sql;
}

std::vector<std::string> EdgeDays(const CArchiveFilter& filter)
{
    return ::EdgeDays(filter);
}

bool RestrictsChannels(const CArchiveFilter& filter)
{
    return ::RestrictsChannels(filter);
}

bool ThroughChannels(CArchive& archive, const CArchiveFilter& filter, double wanted, bool& through, std::string& error)
{
    return ::ThroughChannels(archive, filter, wanted, through, error);
}

bool FindNamedChannels(CArchive& archive, CArchiveFilter& filter, std::string& error)
{
    return ::FindNamedChannels(archive, filter, error);
}

} // namespace archive_query
