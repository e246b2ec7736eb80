#pragma once

#include <cstddef>
#include <cstdint>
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
    std::string m_recording;  // the recording's absolute path
    int64_t m_row = 0;        // the item's row in the recording's list, from 1
    bool m_missing = false;   // the recording was not found by the last index run: its clips cannot be cut
    int64_t m_size = 0;       // the recording's size when it was indexed
    int64_t m_modifiedNs = 0; // and its modification time then
    LogItem m_item;           // the eight texts as the recording's load gave them, and the whole days of its position
};

// A search of the archive: the items that pass filter, ordered by Start text, then recording path, then row. The
// rows come through a cursor, a page at a time, as a view needs them: the first page of any search arrives without
// the search running to its end, and Count (a query of its own) may come later. The cursor reads one snapshot of
// the archive: an index run writing meanwhile changes neither its rows nor their order.
//
// Every value of the filter reaches SQLite as a bound parameter; the frequency and information texts are searched
// for as case-sensitive byte strings, with no pattern characters.
class CArchiveQuery {
public:
    // archive must outlive the query. A filter that fails CArchiveFilter::Check gives a query that is not Ok().
    CArchiveQuery(CArchive& archive, const CArchiveFilter& filter);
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

private:
    std::unique_ptr<CArchiveStatement> m_statement;
    std::string m_error;
    bool m_atEnd = false;
};
