/*
 * Groups log items into one row per trimmed frequency, mode and information, summing counts and
 * airtime and widening the first, last and level ranges. Add turns each item into a one-count row
 * and passes it to AddCounted, so items and pre-summed rows merge the same way into m_rows. Rows
 * copies the map and sorts it. ApplyNames fills names and groups from a channel list, ByGroup
 * merges named rows per group, and both CSV writers share the columns from airtime on.
 */
#include "loglist/ActivitySummary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "decode/TextNumber.h"
#include "loglist/ChannelList.h"
#include "loglist/CsvField.h"

namespace {

// Only spaces are trimmed; an empty or all-space text gives an empty string, and "  145.500 "
// gives "145.500".
std::string Stripped(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The Audio Length text ("  3.487", three decimals) in thousandths: read as the program reads every number, then
// rounded to the thousandth it was printed with, so the sums are exact.
int64_t Thousandths(const std::string& text)
{
    const double seconds = ReadNumber(text);
    // Non-finite or huge values give 0; below the bound the product with 1000 stays far inside
    // int64_t, so llround cannot overflow.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e12)
        return 0;
    // A printed "3.487" may read as slightly less than 3.487, yet rounds to exactly 3487, so sums
    // over many items stay exact.
    return std::llround(seconds * 1000.0);
}

long WholeNumber(const std::string& text)
{
    const std::string digits = Stripped(text);
    long value = 0;
    // from_chars takes an optional '-' and digits and stops at the first other character; when
    // nothing parses or the number overflows, value stays 0: "-42 dB" gives -42, while "" and "+5"
    // give 0.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// The order of Rows: count (most first), airtime (longest first), then the texts in byte order; the rows of ByGroup,
// whose texts are empty, then by group.
bool SummaryOrder(const CActivitySummary::Row& a, const CActivitySummary::Row& b)
{
    if (a.m_count != b.m_count)
        return a.m_count > b.m_count;
    if (a.m_airtimeMs != b.m_airtimeMs)
        return a.m_airtimeMs > b.m_airtimeMs;
    // Equal texts happen only for ByGroup rows, where m_group then decides.
    return std::tie(a.m_frequency, a.m_mode, a.m_information, a.m_group) <
           std::tie(b.m_frequency, b.m_mode, b.m_information, b.m_group);
}

} // namespace

const char* const CActivitySummary::kColumnTitles[kColumnCount] = {
    "Frequency(MHz)", "Mode", "Information", "Count", "Airtime(s)", "First", "Last", "Level min", "Level max"};

std::string CActivitySummary::AirtimeText(int64_t airtimeMs)
{
    // The remainder takes no sign of its own; a whole part of 0 cannot carry it, so it goes in front.
    const int64_t whole = airtimeMs / 1000;
    const int64_t part = std::llabs(airtimeMs % 1000);
    char text[48];
    // Truncating division keeps the sign in whole: -1500 gives whole -1, part 500, "-1.500"; -500
    // gives whole 0, so the sign is prepended: "-0.500"; 3487 gives "3.487".
    std::snprintf(text, sizeof text, "%s%lld.%03lld", airtimeMs < 0 && whole == 0 ? "-" : "",
                  static_cast<long long>(whole), static_cast<long long>(part));
    return text;
}

int64_t CActivitySummary::AirtimeOf(const std::string& audioLength)
{
    return Thousandths(audioLength);
}

long CActivitySummary::LevelOf(const std::string& level)
{
    return WholeNumber(level);
}

void CActivitySummary::Add(const ShownLogs& shown)
{
    for (const LogItem& item : shown) {
        const long level = WholeNumber(item[LogLevel]);
        Row counts;
        counts.m_frequency = item[LogFrequency];
        counts.m_mode = item[LogMode];
        counts.m_information = item[LogInformation];
        counts.m_count = 1;
        counts.m_airtimeMs = Thousandths(item[LogAudioLength]);
        counts.m_first = item[LogStart];
        counts.m_last = item[LogEnd];
        counts.m_levelMin = level;
        counts.m_levelMax = level;
        // Each item becomes a one-count row, its level serving as both ends of the range, so items
        // and pre-summed rows merge through one path.
        AddCounted(counts);
    }
}

void CActivitySummary::AddCounted(const Row& counts)
{
    // Returning here also keeps operator[] below from creating an empty entry for this key.
    if (counts.m_count == 0)
        return;
    const std::string frequency = Stripped(counts.m_frequency);
    const std::string mode = Stripped(counts.m_mode);
    const std::string information = Stripped(counts.m_information);
    // Keyed by the trimmed texts, so " 145.500" and "145.500" share one row; a new key yields a
    // zero-count Row, which then takes counts whole with its texts trimmed.
    Row& row = m_rows[{frequency, mode, information}];
    if (row.m_count == 0) {
        row = counts;
        row.m_frequency = frequency;
        row.m_mode = mode;
        row.m_information = information;
        return;
    }
    row.m_count += counts.m_count;
    row.m_airtimeMs += counts.m_airtimeMs;
    // First and Last are the byte-order smallest and largest texts; no time is parsed.
    row.m_first = std::min(row.m_first, counts.m_first);
    row.m_last = std::max(row.m_last, counts.m_last);
    row.m_levelMin = std::min(row.m_levelMin, counts.m_levelMin);
    row.m_levelMax = std::max(row.m_levelMax, counts.m_levelMax);
}

std::vector<CActivitySummary::Row> CActivitySummary::Rows() const
{
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    for (const auto& entry : m_rows)
        rows.push_back(entry.second);
    // The map yields rows in key order; SummaryOrder then decides fully, ending its ties on the
    // three texts.
    std::stable_sort(rows.begin(), rows.end(), SummaryOrder);
    return rows;
}

namespace {

// The columns both summaries end with: Airtime(s), First, Last, Level min and Level max.
void AppendFromAirtime(std::string& line, const CActivitySummary::Row& row)
{
    // The airtime and levels are written as numbers; First and Last, being item texts, go through
    // AppendCsvField.
    line += CActivitySummary::AirtimeText(row.m_airtimeMs);
    line += ',';
    AppendCsvField(line, row.m_first);
    line += ',';
    AppendCsvField(line, row.m_last);
    char numbers[48];
    std::snprintf(numbers, sizeof numbers, ",%ld,%ld", row.m_levelMin, row.m_levelMax);
    line += numbers;
}

// The header of the summary's CSV, its nine columns and, when withNames, Name and Group after them.
std::string SummaryCsv(const std::vector<CActivitySummary::Row>& rows, bool withNames)
{
    std::string out;
    for (int c = 0; c < CActivitySummary::kColumnCount; ++c) {
        if (c > 0)
            out += ',';
        out += CActivitySummary::kColumnTitles[c];
    }
    if (withNames)
        out += ",Name,Group";
    // Every line, header included, ends in CR LF.
    out += "\r\n";
    std::string line;
    for (const CActivitySummary::Row& row : rows) {
        line.clear();
        AppendCsvField(line, row.m_frequency);
        line += ',';
        AppendCsvField(line, row.m_mode);
        line += ',';
        AppendCsvField(line, row.m_information);
        char numbers[48];
        // The commas around the count close Information and open Airtime(s), which
        // AppendFromAirtime writes without a leading comma.
        std::snprintf(numbers, sizeof numbers, ",%ld,", row.m_count);
        line += numbers;
        AppendFromAirtime(line, row);
        if (withNames) {
            line += ',';
            AppendCsvField(line, row.m_name);
            line += ',';
            AppendCsvField(line, row.m_group);
        }
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace

std::string CActivitySummary::CsvText(const std::vector<Row>& rows)
{
    return SummaryCsv(rows, false);
}

std::string CActivitySummary::CsvTextWithNames(const std::vector<Row>& rows)
{
    return SummaryCsv(rows, true);
}

std::string CActivitySummary::CsvText(bool names, const CChannelList* channels) const
{
    std::vector<Row> rows = Rows();
    // With names but no channel list, Name and Group are written empty, as Rows leaves them.
    if (!names)
        return CsvText(rows);
    if (channels != nullptr)
        ApplyNames(rows, *channels);
    return CsvTextWithNames(rows);
}

void CActivitySummary::ApplyNames(std::vector<Row>& rows, const CChannelList& channels)
{
    for (Row& row : rows) {
        const int rule = channels.FindRule(row.m_frequency, row.m_mode, row.m_information);
        row.m_name = channels.NameOf(rule);
        row.m_group = channels.GroupOf(rule);
    }
}

std::vector<CActivitySummary::Row> CActivitySummary::ByGroup(const std::vector<Row>& rows)
{
    std::map<std::string, Row> groups;
    for (const Row& row : rows) {
        // try_emplace adds a default Row only for a new group; added says whether this row opens
        // the group or adds to it.
        auto [at, added] = groups.try_emplace(row.m_group);
        Row& group = at->second;
        // The first row seeds the sums, the three texts and name staying empty; rows of counts 3
        // and 2 in one group give m_channels 2 and m_count 5.
        if (added) {
            group.m_group = row.m_group;
            group.m_channels = 1;
            group.m_count = row.m_count;
            group.m_airtimeMs = row.m_airtimeMs;
            group.m_first = row.m_first;
            group.m_last = row.m_last;
            group.m_levelMin = row.m_levelMin;
            group.m_levelMax = row.m_levelMax;
            continue;
        }
        ++group.m_channels;
        group.m_count += row.m_count;
        group.m_airtimeMs += row.m_airtimeMs;
        group.m_first = std::min(group.m_first, row.m_first);
        group.m_last = std::max(group.m_last, row.m_last);
        group.m_levelMin = std::min(group.m_levelMin, row.m_levelMin);
        group.m_levelMax = std::max(group.m_levelMax, row.m_levelMax);
    }
    std::vector<Row> out;
    out.reserve(groups.size());
    for (auto& entry : groups)
        out.push_back(std::move(entry.second));
    // Groups leave the map in group order, and the sort's last tie is m_group.
    std::stable_sort(out.begin(), out.end(), SummaryOrder);
    return out;
}

const char* const CActivitySummary::kGroupColumnTitles[kGroupColumnCount] = {
    "Group", "Channels", "Count", "Airtime(s)", "First", "Last", "Level min", "Level max"};

std::string CActivitySummary::GroupCsvText(const std::vector<Row>& rows)
{
    std::string out;
    for (int c = 0; c < kGroupColumnCount; ++c) {
        if (c > 0)
            out += ',';
        out += kGroupColumnTitles[c];
    }
    out += "\r\n";
    std::string line;
    for (const Row& row : rows) {
        line.clear();
        AppendCsvField(line, row.m_group);
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, ",%ld,%ld,", row.m_channels, row.m_count);
        line += numbers;
        AppendFromAirtime(line, row);
        out += line;
        out += "\r\n";
    }
    return out;
}
