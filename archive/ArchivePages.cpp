/*
 * Reads a filtered archive list by position inside one read transaction, which the constructor
 * opens with its snapshot fixed and the destructor commits. ListDays gathers each day's total and,
 * where sums allow, its matching count. CountSome and CountAll count the remaining days by query
 * and turn the counts into running offsets. Read starts from a kept anchor, from a Seek into the
 * day that holds the position, or from the first row, and then reads with LIMIT and OFFSET. Only
 * the first error is kept, and Ok stops later work.
 */
#include "archive/ArchivePages.h"

#include <sqlite3.h>

#include <algorithm>

#include "archive/Archive.h"
#include "archive/ArchiveStatement.h"

namespace {

// What a row read through item_channel costs against one read in order: a look-up in the item table, and a sort.
constexpr int64_t kChannelRowCost = 3;

// The name of SQL parameter n, "?n".
std::string Parameter(int n)
{
    std::string name(1, '?');
    name += std::to_string(n);
    return name;
}

} // namespace

CArchivePages::CArchivePages(CArchive& archive, const CArchiveFilter& filter) : m_archive(archive), m_filter(filter)
{
    // A filter that fails Check leaves its error in m_error, and no transaction is opened.
    if (!m_filter.Check(m_error))
        return;
    // sqlite3_get_autocommit returns 0 while a transaction is open; this reader needs its own
    // BEGIN, so that case fails.
    if (sqlite3_get_autocommit(archive.Handle()) == 0) {
        Fail("a read by position needs a connection in no transaction");
        return;
    }
    if (sqlite3_exec(archive.Handle(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(sqlite3_errmsg(archive.Handle()));
        return;
    }
    // From here on, the destructor commits the transaction.
    m_began = true;
    // WAL fixes the snapshot at the first read of the transaction.
    CArchiveStatement first(archive.Handle(), "SELECT count(*) FROM day");
    if (!first.Ok() || !first.Step()) {
        Fail(first.Error());
        return;
    }
    std::string error;
    // A FindNamedChannels error is kept as given, without the path that Fail puts in front.
    if (!archive_query::FindNamedChannels(archive, m_filter, error))
        m_error = error;
}

CArchivePages::~CArchivePages()
{
    if (m_began && sqlite3_get_autocommit(m_archive.Handle()) == 0)
        sqlite3_exec(m_archive.Handle(), "COMMIT", nullptr, nullptr, nullptr);
}

// Only the first failure is kept, after the archive's path. Returning false lets callers write
// return Fail(...).
bool CArchivePages::Fail(const std::string& why)
{
    if (m_error.empty())
        m_error = m_archive.Path() + ": " + why;
    return false;
}

bool CArchivePages::ListDays()
{
    // Every day of the range with its items, then the result's items of each: from the sums where there are
    // sums for them (no level filter, a day wholly in the range), else counted later by CountDay.
    std::map<std::string, Day> days;
    const archive_query::Sql all = archive_query::WholeDays(m_filter, false);
    CArchiveStatement totals(m_archive.Handle(), all.m_text);
    if (!totals.Ok())
        return Fail(totals.Error());
    all.m_bind(totals);
    while (totals.Step()) {
        Day& day = days[totals.Bytes(0)];
        day.m_day = totals.Bytes(0);
        day.m_all = totals.Int(1);
        // With no level filter and no channel restriction, every item of a whole day matches, so
        // its count is its total.
        if (m_filter.m_filter.m_levelAll && !archive_query::RestrictsChannels(m_filter))
            day.m_count = day.m_all;
    }
    if (totals.Failed())
        return Fail(totals.Error());
    // With channels restricted, each day starts at 0 and takes its count from the matching sums; a
    // day with no matching sum stays at 0 and is dropped below.
    if (m_filter.m_filter.m_levelAll && archive_query::RestrictsChannels(m_filter)) {
        for (auto& [name, day] : days)
            day.m_count = 0;
        const archive_query::Sql matching = archive_query::WholeDays(m_filter, true);
        CArchiveStatement sums(m_archive.Handle(), matching.m_text);
        if (!sums.Ok())
            return Fail(sums.Error());
        matching.m_bind(sums);
        while (sums.Step()) {
            const auto found = days.find(sums.Bytes(0));
            if (found != days.end())
                found->second.m_count = sums.Int(1);
        }
        if (sums.Failed())
            return Fail(sums.Error());
    }
    // Days at the range's ends may lie only partly inside it. Each takes its total from the day
    // table and a count of -1, which leaves it for CountDay. A day absent from the table is
    // skipped.
    for (const std::string& edge : archive_query::EdgeDays(m_filter)) {
        CArchiveStatement items(m_archive.Handle(), "SELECT items FROM day WHERE day = ?1");
        if (!items.Ok())
            return Fail(items.Error());
        items.BindBlob(1, edge);
        if (!items.Step()) {
            if (items.Failed())
                return Fail(items.Error());
            continue;
        }
        Day& day = days[edge];
        day.m_day = edge;
        day.m_all = items.Int(0);
        day.m_count = -1;
    }
    // A day is kept when it has items and its count is not known to be 0; -1 counts as not known.
    for (auto& [name, day] : days) {
        if (day.m_all > 0 && day.m_count != 0)
            m_days.push_back(std::move(day));
    }
    m_listed = true;
    return true;
}

bool CArchivePages::CountDay(Day& day)
{
    // Through item_channel a count reads only the matching channels' entries of the day, level included.
    const archive_query::Sql items =
        archive_query::Items(m_filter, archive_query::RestrictsChannels(m_filter), &day.m_day);
    CArchiveStatement count(m_archive.Handle(), "SELECT count(*)" + items.m_text);
    if (!count.Ok())
        return Fail(count.Error());
    items.m_bind(count);
    if (!count.Step())
        return Fail(count.Error());
    day.m_count = count.Int(0);
    return true;
}

bool CArchivePages::CountSome()
{
    if (!Ok())
        return false;
    if (m_counted)
        return true;
    if (!m_listed && !ListDays())
        return false;
    // Without a level filter only the days at the range's ends are counted, and both at once.
    const bool oneDay = !m_filter.m_filter.m_levelAll;
    // m_nextDay lets a later call resume after the days already looked at.
    while (m_nextDay < m_days.size()) {
        Day& day = m_days[m_nextDay++];
        if (day.m_count >= 0)
            continue;
        if (!CountDay(day))
            return false;
        if (oneDay)
            break;
    }
    if (m_nextDay < m_days.size())
        return true;
    // Once every day is counted, days with no matching items drop out and each kept day records
    // the matching items before it. Counts 5, 0 and 3 keep two days, at 0 and 5, and m_count
    // becomes 8.
    std::vector<Day> kept;
    int64_t before = 0;
    for (Day& day : m_days) {
        if (day.m_count <= 0)
            continue;
        day.m_before = before;
        before += day.m_count;
        kept.push_back(std::move(day));
    }
    m_days = std::move(kept);
    m_count = before;
    m_counted = true;
    return true;
}

bool CArchivePages::CountAll()
{
    while (!m_counted) {
        if (!CountSome())
            return false;
    }
    return true;
}

// Returns the last day whose m_before is at most position, which needs counted days and a position
// from 0 to m_count - 1. With days at 0 and 5, position 4 gives day 0 and positions 5 to 7 give
// day 1.
std::size_t CArchivePages::DayAt(int64_t position) const
{
    const auto after = std::upper_bound(m_days.begin(), m_days.end(), position,
                                        [](int64_t p, const Day& day) { return p < day.m_before; });
    return static_cast<std::size_t>(after - m_days.begin()) - 1;
}

bool CArchivePages::Seek(int64_t position, std::string& start, int64_t& skip)
{
    const Day& day = m_days[DayAt(position)];
    const int64_t k = position - day.m_before;
    // The day's matching items through item_channel are sorted before the offset; in order, all its items are read.
    const bool through = archive_query::RestrictsChannels(m_filter) && kChannelRowCost * day.m_count < day.m_all;
    // Positions in the second half of the day are reached from its end, so the OFFSET stays within
    // half the day: with count 10 and k 7 the read goes descending at offset 2.
    const bool fromEnd = k >= day.m_count / 2;
    const archive_query::Sql items = archive_query::Items(m_filter, through, &day.m_day);
    const std::string at = Parameter(items.m_values + 1);
    CArchiveStatement text(m_archive.Handle(), "SELECT i.start_text" + items.m_text + " ORDER BY i.start_text" +
                                                   (fromEnd ? " DESC" : "") + " LIMIT 1 OFFSET " + at);
    if (!text.Ok())
        return Fail(text.Error());
    items.m_bind(text);
    text.BindInt(items.m_values + 1, fromEnd ? day.m_count - 1 - k : k);
    if (!text.Step())
        return Fail(text.Failed() ? text.Error() : "the day's count does not match its items");
    start = text.Bytes(0);
    // The rows of the day before that Start text, counted from the same end.
    CArchiveStatement count(m_archive.Handle(),
                            "SELECT count(*)" + items.m_text + " AND i.start_text " + (fromEnd ? ">= " : "< ") + at);
    if (!count.Ok())
        return Fail(count.Error());
    items.m_bind(count);
    count.BindBlob(items.m_values + 1, start);
    if (!count.Step())
        return Fail(count.Error());
    // skip is the number of rows sharing the found Start that come before position. With count 10,
    // k 7 and 4 rows at or after that text, before is 6 and skip is 1.
    const int64_t before = fromEnd ? day.m_count - count.Int(0) : count.Int(0);
    skip = k - before;
    return true;
}

void CArchivePages::Keep(int64_t position, const ArchiveRow& row)
{
    // At most kMaxAnchors are held; past that, the end anchor farther from position goes. Anchors
    // at 0, 100 and 500, kept at 120, lose 500, since 120 below is less than 380 above.
    m_anchors[position] = Anchor{row.m_item[LogStart], row.m_recording, row.m_row};
    if (m_anchors.size() <= kMaxAnchors)
        return;
    // The anchor farthest from where the list reads now goes.
    const int64_t low = position - m_anchors.begin()->first;
    const int64_t high = m_anchors.rbegin()->first - position;
    m_anchors.erase(low >= high ? m_anchors.begin() : std::prev(m_anchors.end()));
}

std::size_t CArchivePages::Read(int64_t position, std::size_t max, std::vector<ArchiveRow>& rows)
{
    // Rows are appended to rows. Before the counting is done, a position past the end simply reads
    // none.
    if (!Ok() || max == 0 || position < 0 || (m_counted && position >= m_count))
        return 0;
    // Where to start: a row read before, the day that holds position, or the first row.
    const Anchor* anchor = nullptr;
    int64_t skip = position;
    // This is the nearest anchor at or before position. Once counting is done, an anchor farther
    // than kAnchorSpan gives way to a Seek into the position's day.
    auto near = m_anchors.upper_bound(position);
    if (near != m_anchors.begin()) {
        --near;
        if (!m_counted || position - near->first <= kAnchorSpan) {
            anchor = &near->second;
            skip = position - near->first;
        }
    }
    std::string from;
    m_lastStart = anchor != nullptr ? Start::Anchor : Start::FirstRow;
    if (anchor == nullptr && m_counted) {
        if (!Seek(position, from, skip))
            return 0;
        m_lastStart = Start::Day;
    }
    if (anchor != nullptr)
        from = anchor->m_start;

    // A search of the range from there; a lower bound of its own replaces From, which every row read already
    // passed, so that the table is entered at the bound.
    CArchiveFilter filter = m_filter;
    if (!from.empty() || anchor != nullptr)
        filter.m_from.clear();
    bool through = false;
    std::string below;
    if (m_counted) {
        // The days the rows lie on bound the read, and tell which way of reading costs less.
        const int64_t last = std::min<int64_t>(position + static_cast<int64_t>(max), m_count) - 1;
        const std::size_t firstDay = DayAt(position);
        const std::size_t lastDay = DayAt(last);
        int64_t matching = 0;
        int64_t all = 0;
        for (std::size_t d = firstDay; d <= lastDay; ++d) {
            matching += m_days[d].m_count;
            all += m_days[d].m_all;
        }
        // Reading through item_channel is chosen when the matching rows number under a third of
        // all rows on those days.
        through = archive_query::RestrictsChannels(m_filter) && kChannelRowCost * matching < all;
        // below bounds Start to before the day after the last one needed; an empty text sets no
        // bound.
        below = CArchiveFilter::AfterPrefix(m_days[lastDay].m_day);
    } else {
        std::string error;
        // Before the counting is done, ThroughChannels decides from the rows the read will pass
        // over and return, skip plus max.
        if (!archive_query::ThroughChannels(m_archive, m_filter, static_cast<double>(skip) + static_cast<double>(max),
                                            through, error)) {
            Fail(error);
            return 0;
        }
    }
    const archive_query::Sql items =
        archive_query::Items(filter, through, nullptr, archive_query::kRowJoins, archive_query::kRowJoined);
    // Parameters are numbered after the filter's own: value() gives the next ?n, and fromAt,
    // belowAt and limitAt hold where each group begins for binding.
    int next = items.m_values;
    const auto value = [&next] { return Parameter(++next); };
    std::string sql = archive_query::kRowColumns + items.m_text;
    int fromAt = 0;
    if (!from.empty() || anchor != nullptr) {
        fromAt = next + 1;
        const std::string start = value();
        sql += " AND i.start_text >= " + start;
        // After an anchor, the order by Start, path and key resumes at the anchor row itself: a
        // later Start, the same Start with a later path, or the same path with a row of at least
        // the anchor's, the row being the low 32 bits of key.
        if (anchor != nullptr) {
            const std::string path = value();
            const std::string row = value();
            sql += " AND (i.start_text > " + start + " OR r.path > " + path + " OR (r.path = " + path +
                   " AND (i.key & 4294967295) >= " + row + "))";
        }
    }
    int belowAt = 0;
    if (!below.empty()) {
        belowAt = next + 1;
        sql += " AND i.start_text < " + value();
    }
    const int limitAt = next + 1;
    sql += " ORDER BY i.start_text, r.path, i.key LIMIT " + value();
    sql += " OFFSET " + value();

    CArchiveStatement statement(m_archive.Handle(), sql);
    if (!statement.Ok()) {
        Fail(statement.Error());
        return 0;
    }
    items.m_bind(statement);
    if (fromAt != 0) {
        statement.BindBlob(fromAt, from);
        if (anchor != nullptr) {
            statement.BindText(fromAt + 1, anchor->m_recording);
            statement.BindInt(fromAt + 2, anchor->m_row);
        }
    }
    if (belowAt != 0)
        statement.BindBlob(belowAt, below);
    statement.BindInt(limitAt, static_cast<int64_t>(max));
    statement.BindInt(limitAt + 1, skip);
    const std::size_t first = rows.size();
    while (statement.Step())
        archive_query::RowFrom(statement, rows.emplace_back());
    const std::size_t read = rows.size() - first;
    if (statement.Failed()) {
        Fail(statement.Error());
        // A failing step returns the rows read before it, and the error is kept.
        return read;
    }
    if (read > 0) {
        // The first and last rows read become anchors for later reads near them.
        Keep(position, rows[first]);
        Keep(position + static_cast<int64_t>(read) - 1, rows.back());
    }
    return read;
}
