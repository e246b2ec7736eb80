#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "archive/ArchiveFilter.h"
#include "decode/LogItem.h"

class CActivitySummary;
class CArchiveStatement;

// One item found in the archive.
struct ArchiveRow {
    std::string m_recording;   // the recording's absolute path
    int64_t m_recordingId = 0; // and its id in the archive (CArchive::Recording::m_id)
    int64_t m_row = 0;         // the item's row in the recording's list, from 1
    bool m_missing = false;    // the recording was not found by the last index run: its clips cannot be cut
    int64_t m_size = 0;        // the recording's size when it was indexed
    int64_t m_modifiedNs = 0;  // and its modification time then
    LogItem m_item;            // the eight texts as the recording's load gave them, and the whole days of its position
};

// A place in a search's order, to continue after: a row's Start text, its recording's path and its row.
struct ArchiveKey {
    std::string m_start;
    std::string m_recording;
    int64_t m_row = 0;
};

// A search of the archive: the items that pass filter, ordered by Start text, then recording path, then row. The
// rows come through a cursor, a page at a time, as a view needs them: the first page of any search arrives without
// the search running to its end, and Count (a query of its own) may come later. The cursor reads one snapshot of
// the archive: an index run writing meanwhile changes neither its rows nor their order.
//
// Every value of the filter reaches SQLite as a bound parameter; the frequency and information texts are searched
// for as case-sensitive byte strings, with no pattern characters. The name and group filters name each channel of
// the archive's dictionary by the filter's list once per search, from the list as it is then, and read the items of
// the channels they keep as a frequency filter does.
class CArchiveQuery {
public:
    // archive must outlive the query. A filter that fails CArchiveFilter::Check gives a query that is not Ok().
    // after, when given, continues a search from a row read before (a page of a list that is not kept open): only
    // the rows strictly after it in the search's order come, whether or not that row is still in the archive.
    CArchiveQuery(CArchive& archive, const CArchiveFilter& filter, const ArchiveKey* after = nullptr);
    ~CArchiveQuery();
    CArchiveQuery(const CArchiveQuery&) = delete;
    CArchiveQuery& operator=(const CArchiveQuery&) = delete;

    bool Ok() const { return m_error.empty(); }
    // Why the query failed (could not be prepared, or a read failed); empty while it is sound.
    const std::string& Error() const { return m_error; }

    // Appends up to max further rows to rows, in order. Returns the number appended: fewer than max only at the
    // end of the results or after a failure (then !Ok()).
    std::size_t Fetch(std::size_t max, std::vector<ArchiveRow>& rows);
    // Whether every row has been fetched (or the query failed).
    bool AtEnd() const { return m_atEnd; }

    // The number of items that pass filter, read from one snapshot of the archive. Returns false with error
    // ("PATH: ...", or why the filter cannot be used) when it could not be counted; count is then left as it was.
    static bool Count(CArchive& archive, const CArchiveFilter& filter, int64_t& count, std::string& error);

    // Adds the items that pass filter to summary, read from one snapshot of the archive: the same rows as adding
    // every row of the search. Returns false with error as Count does; summary may then hold part of them.
    static bool Summary(CArchive& archive, const CArchiveFilter& filter, CActivitySummary& summary, std::string& error);

    // The item at row of the recording with id recordingId, whatever a filter would say. Returns true with found
    // set to whether there is one (row then holds it); false with error "PATH: ..." when it could not be read.
    static bool FindRow(CArchive& archive, int64_t recordingId, int64_t row, ArchiveRow& found, bool& exists,
                        std::string& error);

private:
    std::unique_ptr<CArchiveStatement> m_statement;
    std::string m_error;
    bool m_atEnd = false;
};

// The pieces of the search's SQL, for reads of the same rows by position (CArchivePages): what CArchiveQuery runs,
// taken apart. Each text names its values ?1 to ?m_values, which m_bind binds; further values of the caller follow.
namespace archive_query {

struct Sql {
    std::string m_text;
    int m_values = 0;
    std::function<void(CArchiveStatement&)> m_bind;
};

// The columns of a row, for ArchiveRowFrom: the FROM of Items must join recording r and channel c (RowJoins).
extern const char* const kRowColumns;
// The joins and their conditions that the row columns need, for Items.
extern const char* const kRowJoins;
extern const char* const kRowJoined;
// Reads the row the statement stands on, selected with kRowColumns.
void RowFrom(const CArchiveStatement& statement, ArchiveRow& row);

// " FROM ... WHERE ..." of the items of filter (item table i), read through item_channel when through, of one day
// only when day is given; joins are appended to FROM, and joined comes first in WHERE.
Sql Items(const CArchiveFilter& filter, bool through, const std::string* day, const std::string& joins = {},
          const std::string& joined = {});
// Per day of filter's range that lies wholly in it: "day, items": the items of that day, all of them (matching
// false) or those that pass filter's modes and texts (matching true; its level is not looked at), in day order.
Sql WholeDays(const CArchiveFilter& filter, bool matching);
// The days that lie partly in filter's range: those of a bound finer than a day.
std::vector<std::string> EdgeDays(const CArchiveFilter& filter);
// Whether filter keeps some modes or texts out, so that reading through item_channel may pay.
bool RestrictsChannels(const CArchiveFilter& filter);
// Whether the first wanted items of filter are best read through item_channel (wanted 0: all of them), chosen as a
// search chooses. Returns false with error "PATH: ..." when the counts could not be read.
bool ThroughChannels(CArchive& archive, const CArchiveFilter& filter, double wanted, bool& through, std::string& error);
// Finds the channels whose name and group pass filter's (by filter.m_filter.m_channels; nothing to do when it
// filters by neither) and keeps them in filter.m_namedChannels, for the pieces above; once per search, inside its
// snapshot. Returns false with error "PATH: ..." when the channel dictionary could not be read.
bool FindNamedChannels(CArchive& archive, CArchiveFilter& filter, std::string& error);

} // namespace archive_query
