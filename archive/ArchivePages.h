#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "archive/ArchiveFilter.h"
#include "archive/ArchiveQuery.h"

class CArchive;

// A search of the archive read by position: the rows from any place of the result (the 12,000,000th as well as the
// first), for a list whose scroll bar spans the whole result. The rows and their order are those of CArchiveQuery.
//
// The object holds one read transaction on the archive's connection from its construction to its end: its count
// and every row it reads come from one snapshot, whatever an index run on another connection commits meanwhile (in
// WAL mode that run is never blocked). The connection must be in no transaction when the object is made, and must
// not be written through while it lives.
//
// How a row is found: the result's count per day is known first (Count): without a level filter from the archive's
// per-day and per-channel-day sums, a few hundred rows for a year; with one by counting the items of each day, one
// day a step, as a count with a level filter reads them. A read then starts at the nearest of the last rows read
// (the key of a row continues the next page) when that lies a little before it, else at the day that holds it: the
// Start text at its place in the day, read from whichever end of the day is nearer, and the rows of that day before
// it counted. A read far from any row read before therefore reads at most about one day's items, wherever it is.
// Until the count per day is known, a read starts at the nearest row read before, or at the first row.
class CArchivePages {
public:
    // archive must outlive the object. A filter that fails CArchiveFilter::Check, or a snapshot that cannot be
    // taken, gives an object that is not Ok(). The filter's names are those of its list now: a later change of the
    // list needs a new object.
    CArchivePages(CArchive& archive, const CArchiveFilter& filter);
    // Ends the read transaction.
    ~CArchivePages();
    CArchivePages(const CArchivePages&) = delete;
    CArchivePages& operator=(const CArchivePages&) = delete;

    bool Ok() const { return m_error.empty(); }
    // Why a count or read failed ("PATH: ..."); empty while all went well. A failure is kept: the object reads
    // nothing more.
    const std::string& Error() const { return m_error; }

    // Counts a further part of the result: everything at once when the filter has no level range, one day of it
    // when it has. Returns false after a failure (Error()); Counted() says when the count is whole.
    bool CountSome();
    // Counts the rest of the result. Returns false after a failure.
    bool CountAll();
    bool Counted() const { return m_counted; }
    // The number of rows of the result; -1 until Counted().
    int64_t Count() const { return m_counted ? m_count : -1; }

    // Appends the rows at positions position, position + 1, ... (from 0, in the search's order) to rows, at most max.
    // Returns the number appended: fewer than max only at the end of the result or after a failure (then !Ok()).
    std::size_t Read(int64_t position, std::size_t max, std::vector<ArchiveRow>& rows);

    // Rows read before whose keys are kept to continue from: never more than this.
    static constexpr std::size_t kMaxAnchors = 256;
    // A read starts at a row read before when it lies at most this many rows before it.
    static constexpr int64_t kAnchorSpan = 1000;
    std::size_t Anchors() const { return m_anchors.size(); }

    // How the last Read found its first row, for the tests and the benchmark.
    enum class Start { FirstRow, Anchor, Day };
    Start LastStart() const { return m_lastStart; }

private:
    struct Day {
        std::string m_day;
        int64_t m_all = 0;    // every item of the day
        int64_t m_count = -1; // the items that pass the filter; -1 until counted
        int64_t m_before = 0; // the rows of the result on the days before
    };
    // A row read before: enough of it to continue the search's order from it.
    struct Anchor {
        std::string m_start;
        std::string m_recording;
        int64_t m_row = 0;
    };

    bool Fail(const std::string& why);
    bool ListDays();
    bool CountDay(Day& day);
    // The index of the day that holds position (a row of the result).
    std::size_t DayAt(int64_t position) const;
    // The Start text of the row at position and how many rows of the result before it share that text.
    bool Seek(int64_t position, std::string& start, int64_t& skip);
    void Keep(int64_t position, const ArchiveRow& row);

    CArchive& m_archive;
    CArchiveFilter m_filter;
    std::string m_error;
    bool m_began = false;
    bool m_listed = false;
    bool m_counted = false;
    int64_t m_count = 0;
    std::vector<Day> m_days;
    std::size_t m_nextDay = 0; // the first day whose count is not known yet
    std::map<int64_t, Anchor> m_anchors;
    Start m_lastStart = Start::FirstRow;
};
