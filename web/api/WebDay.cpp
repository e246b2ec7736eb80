/*
 * Builds the JSON timeline of one day: {"date", "items", "truncated"}. It reads every archive row
 * of that day in pages and writes each row as a six-value array. Times are given in seconds after
 * the day's midnight. The caller's filter does not choose rows; it only sets each item's SHOWN
 * flag.
 */
#include "web/api/WebDay.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "archive/ArchiveQuery.h"
#include "decode/Console.h"
#include "decode/TextNumber.h"
#include "web/api/JsonWriter.h"

namespace {

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Counts years from March so that the leap day ends the year. As a check, 1970-01-01 gives
    // y=1969, era=4, yoe=369, doy=306, doe=135080, and 584388+135080-719468=0.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool Digits(const std::string& text, std::size_t at, std::size_t count, int64_t& value)
{
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Seconds of "YYYY/MM/DD hh:mm:ss" from 1970-01-01 00:00:00; false for anything else.
bool SecondsOf(const std::string& text, int64_t& seconds)
{
    int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The size check comes first so that the fixed separator indexes stay inside the text.
    // Characters after the 19th are ignored. The day is only bounded to 1..31.
    if (text.size() < 19 || text[4] != '/' || text[7] != '/' || text[10] != ' ' || text[13] != ':' || text[16] != ':' ||
        !Digits(text, 0, 4, y) || !Digits(text, 5, 2, mo) || !Digits(text, 8, 2, d) || !Digits(text, 11, 2, h) ||
        !Digits(text, 14, 2, mi) || !Digits(text, 17, 2, s) || mo < 1 || mo > 12 || d < 1 || d > 31)
        return false;
    seconds = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
    return true;
}

// Rows read at a time: a busy day's rows take much more memory than its answer's bytes.
constexpr std::size_t kPage = 2000;

// One item: [ID, START_SECONDS, END_SECONDS, MODE_NUMBER, LEVEL, SHOWN].
void AppendItem(CJsonWriter& json, const ArchiveRow& row, int64_t midnight, const CArchiveFilter& filter,
                Console& quiet)
{
    const LogItem& item = row.m_item;
    int64_t start = 0;
    int64_t end = 0;
    SecondsOf(item[LogStart], start);
    // A missing or unreadable End, or one before Start, makes the item zero-length at Start.
    if (!SecondsOf(item[LogEnd], end) || end < start)
        end = start;
    json.BeginArray();
    json.String(std::to_string(row.m_recordingId) + "-" + std::to_string(row.m_row));
    json.Number(start - midnight);
    json.Number(end - midnight);
    json.Number(GetModeNo(item[LogMode]) - 1);
    const double level = ReadNumber(item[LogLevel]);
    if (!std::isfinite(level)) {
        json.Null();
    } else if (level == std::trunc(level) && std::fabs(level) < 1e15) {
        json.Number(static_cast<int64_t>(level));
    } else {
        char number[32];
        std::snprintf(number, sizeof number, "%.9g", level);
        json.NumberText(number);
    }
    // The list's own keep rule decides what is drawn grey: the rows a search with filter finds.
    const bool shown = filter.m_filter.Keep(item, 0, quiet) && filter.InTimeRange(item[LogStart]);
    json.Number(shown ? 1 : 0);
    json.EndArray();
}

} // namespace

bool DayJson(CArchive& archive, const std::string& day, const CArchiveFilter& filter, std::string& body,
             std::string& error, std::size_t maxItems)
{
    // The query's own filter covers the whole day only, so rows hidden by the caller's filter
    // still appear, drawn grey.
    CArchiveFilter whole;
    whole.m_from = day;
    whole.m_to = day;
    CArchiveQuery query(archive, whole);
    int64_t midnight = 0;
    SecondsOf(day + " 00:00:00", midnight);
    Console quiet;
    CJsonWriter json;
    json.BeginObject();
    json.Key("date");
    json.String(day);
    json.Key("items");
    json.BeginArray();
    std::vector<ArchiveRow> rows;
    std::size_t written = 0;
    bool truncated = false;
    while (!query.AtEnd() && !truncated) {
        rows.clear();
        query.Fetch(kPage, rows);
        for (const ArchiveRow& row : rows) {
            // truncated is set only when a row beyond maxItems is actually fetched. A day with
            // exactly maxItems rows reports false.
            if (written == maxItems) {
                truncated = true;
                break;
            }
            ++written;
            AppendItem(json, row, midnight, filter, quiet);
        }
    }
    // On a read failure this returns before body is set, so the caller's body keeps its old value
    // and the half-written JSON is thrown away.
    if (!query.Ok()) {
        error = archive.Path() + ": " + query.Error();
        return false;
    }
    json.EndArray();
    json.Key("truncated");
    json.Bool(truncated);
    json.EndObject();
    body = json.Take();
    return true;
}
