#include "archive/ArchiveQuery.h"

#include <functional>

#include "archive/ArchiveStatement.h"

namespace {

// The WHERE clause of filter, with ?1, ?2, ... for its values, and the binding of those values to a statement.
// Conditions that restrict nothing are left out, so that SQLite can read a range of times as one run of the table.
std::string WhereClause(const CArchiveFilter& filter, std::function<void(CArchiveStatement&)>& bind)
{
    std::vector<std::function<void(CArchiveStatement&, int)>> values;
    std::string where = " WHERE 1";
    const auto parameter = [&](std::function<void(CArchiveStatement&, int)> value) {
        values.push_back(std::move(value));
        std::string name(1, '?');
        name += std::to_string(values.size());
        return name;
    };

    const uint32_t modes = filter.ModeMask();
    if (modes != (uint32_t{1} << 10) - 1)
        where += " AND ((" + parameter([modes](CArchiveStatement& s, int i) { s.BindInt(i, modes); }) +
                 " >> i.mode_no) & 1)";
    const CLogFilter& list = filter.m_filter;
    if (!list.m_levelAll) {
        const double low = list.m_levelL;
        const double high = list.m_levelH;
        where += " AND i.level_value >= " + parameter([low](CArchiveStatement& s, int i) { s.BindDouble(i, low); });
        where += " AND i.level_value <= " + parameter([high](CArchiveStatement& s, int i) { s.BindDouble(i, high); });
    }
    if (!list.m_infoFilter.empty()) {
        const std::string text = list.m_infoFilter;
        where += " AND instr(i.information, " +
                 parameter([text](CArchiveStatement& s, int i) { s.BindBlob(i, text); }) + ") > 0";
    }
    if (!list.m_freqFilter.empty()) {
        const std::string text = list.m_freqFilter;
        where += " AND instr(i.frequency, " + parameter([text](CArchiveStatement& s, int i) { s.BindBlob(i, text); }) +
                 ") > 0";
    }
    if (!filter.m_from.empty()) {
        const std::string from = filter.m_from;
        where += " AND i.start_text >= " + parameter([from](CArchiveStatement& s, int i) { s.BindBlob(i, from); });
    }
    if (!filter.m_to.empty()) {
        // Every Start text that begins with To counts as up to To: below the smallest text above all of them,
        // which also lets the range be read from the table's order. The prefix test makes it exact for any bytes.
        const std::string to = filter.m_to;
        const std::string after = CArchiveFilter::AfterPrefix(to);
        if (!after.empty())
            where += " AND i.start_text < " + parameter([after](CArchiveStatement& s, int i) { s.BindBlob(i, after); });
        const int64_t length = static_cast<int64_t>(to.size());
        where += " AND substr(i.start_text, 1, " +
                 parameter([length](CArchiveStatement& s, int i) { s.BindInt(i, length); }) +
                 ") <= " + parameter([to](CArchiveStatement& s, int i) { s.BindBlob(i, to); });
    }
    bind = [values](CArchiveStatement& statement) {
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i](statement, static_cast<int>(i + 1));
    };
    return where;
}

constexpr int64_t kRowMask = (int64_t{1} << 32) - 1;

} // namespace

CArchiveQuery::CArchiveQuery(CArchive& archive, const CArchiveFilter& filter)
{
    if (!filter.Check(m_error)) {
        m_atEnd = true;
        return;
    }
    std::function<void(CArchiveStatement&)> bind;
    const std::string where = WhereClause(filter, bind);
    m_statement = std::make_unique<CArchiveStatement>(
        archive.Handle(),
        "SELECT r.path, i.key, r.missing, i.start_text, i.end_text, i.frequency, i.level, i.mode, i.information, "
        "i.audio_start, i.audio_length, i.audio_days, r.size, r.modified_ns FROM item i JOIN recording r ON r.id = "
        "(i.key >> 32)" +
            where + " ORDER BY i.start_text, r.path, i.key");
    if (!m_statement->Ok()) {
        m_error = archive.Path() + ": " + m_statement->Error();
        m_atEnd = true;
        return;
    }
    bind(*m_statement);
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
        ArchiveRow& row = rows.emplace_back();
        m_statement->BytesInto(0, row.m_recording);
        row.m_row = m_statement->Int(1) & kRowMask;
        row.m_missing = m_statement->Int(2) != 0;
        m_statement->BytesInto(3, row.m_item[LogStart]);
        m_statement->BytesInto(4, row.m_item[LogEnd]);
        m_statement->BytesInto(5, row.m_item[LogFrequency]);
        m_statement->BytesInto(6, row.m_item[LogLevel]);
        m_statement->BytesInto(7, row.m_item[LogMode]);
        m_statement->BytesInto(8, row.m_item[LogInformation]);
        m_statement->BytesInto(9, row.m_item[LogAudioStart]);
        m_statement->BytesInto(10, row.m_item[LogAudioLength]);
        row.m_item.SetAudioDays(m_statement->Int(11));
        row.m_size = m_statement->Int(12);
        row.m_modifiedNs = m_statement->Int(13);
        ++fetched;
    }
    return fetched;
}

bool CArchiveQuery::Count(CArchive& archive, const CArchiveFilter& filter, int64_t& count, std::string& error)
{
    if (!filter.Check(error))
        return false;
    std::function<void(CArchiveStatement&)> bind;
    const std::string where = WhereClause(filter, bind);
    CArchiveStatement statement(archive.Handle(), "SELECT count(*) FROM item i" + where);
    if (!statement.Ok()) {
        error = archive.Path() + ": " + statement.Error();
        return false;
    }
    bind(statement);
    if (!statement.Step()) {
        error = archive.Path() + ": " + statement.Error();
        return false;
    }
    count = statement.Int(0);
    return true;
}
