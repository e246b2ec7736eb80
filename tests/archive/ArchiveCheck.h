#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "archive/Archive.h"
#include "archive/ArchiveFilter.h"
#include "archive/ArchiveQuery.h"
#include "decode/Console.h"
#include "loglist/ActivitySummary.h"
#include "tests/archive/ArchiveFixtures.h"

// An archive held against the lists it was given: what a search, a count and a summary of it should give, worked
// out from the lists alone.
namespace archive_test {

// The lists stored, by recording path.
using StoredLists = std::map<std::string, LogList>;

// The rows of filter over lists: each item kept as the list keeps it and as the range keeps a Start, ordered by
// Start, path and row.
inline std::vector<ArchiveRow> ExpectedOf(const StoredLists& lists, const CArchiveFilter& filter)
{
    std::vector<ArchiveRow> rows;
    Console quiet;
    for (const auto& [path, list] : lists) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!filter.m_filter.Keep(list[i], static_cast<int>(i), quiet) || !filter.InTimeRange(list[i][LogStart]))
                continue;
            ArchiveRow row;
            row.m_recording = path;
            row.m_row = static_cast<int64_t>(i + 1);
            row.m_item = list[i];
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const ArchiveRow& a, const ArchiveRow& b) {
        return std::tie(a.m_item[LogStart], a.m_recording, a.m_row) <
               std::tie(b.m_item[LogStart], b.m_recording, b.m_row);
    });
    return rows;
}

// n items over 1 to 3 May 2024: mostly one busy channel, some others, and a rare one (row 4 and every 700th after),
// with Start texts that tie across recordings, an End past midnight, and two odd Start texts (a bare day, and bytes
// that are no time) among them.
inline LogList MakeList(uint64_t seed, int n, int levelShift = 0)
{
    static const char* const kModes[] = {"ANALOG", "P25", "D-STAR", "EJ-47", "T98/NXDN", "dPMR", "YAESU", "DMR"};
    std::mt19937_64 random(seed);
    LogList items(static_cast<std::size_t>(n));
    char text[64];
    for (int i = 0; i < n; ++i) {
        LogItem& item = items[static_cast<std::size_t>(i)];
        const int second = 86400 + i * (3 * 86400 - 3600) / n + static_cast<int>(random() % 3) * 60;
        const int day = second / 86400;
        std::snprintf(text, sizeof text, "2024/05/%02d %02d:%02d:%02d", day, second / 3600 % 24, second / 60 % 60,
                      second % 60);
        item[LogStart] = text;
        const int end = i == 7 ? (day + 1) * 86400 + 2 : second + 5;
        std::snprintf(text, sizeof text, "2024/05/%02d %02d:%02d:%02d", end / 86400, end / 3600 % 24, end / 60 % 60,
                      end % 60);
        item[LogEnd] = text;
        const bool rare = i % 700 == 3;
        item[LogFrequency] = rare ? "  26.500000" : random() % 4 != 0 ? " 145.000000" : " 438.250000";
        std::snprintf(text, sizeof text, "-%03d", 40 + static_cast<int>(random() % 60) + levelShift);
        item[LogLevel] = text;
        item[LogMode] = rare ? "P25" : kModes[random() % 8];
        item[LogInformation] = random() % 3 == 0 ? "NAC:0x293 " : random() % 2 == 0 ? "NFM " : "";
        std::snprintf(text, sizeof text, "00:%02d:%02d:%02d", i / 60 % 60, i % 60, static_cast<int>(random() % 100));
        item[LogAudioStart] = text;
        std::snprintf(text, sizeof text, "%7.3f", static_cast<double>(1000 + random() % 20000) / 1000.0);
        item[LogAudioLength] = text;
    }
    if (n > 20) {
        items[10][LogStart] = "2024/05/02";
        items[11][LogStart] = std::string("odd\xFF", 4);
    }
    return items;
}

// The summary of rows as CSV.
inline std::string SummaryOf(const std::vector<ArchiveRow>& rows)
{
    LogList items;
    for (const ArchiveRow& row : rows)
        items.push_back(row.m_item);
    CActivitySummary summary;
    summary.Add(items);
    return CActivitySummary::CsvText(summary.Rows());
}

// Checks the search, the count and the summary of filter on archive against expected.
inline void CheckSearch(CArchive& archive, const CArchiveFilter& filter, const std::vector<ArchiveRow>& expected,
                        const std::string& name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(Lines(Search(archive, filter, 7)), Lines(expected));
    std::string error;
    int64_t count = -1;
    EXPECT_TRUE(CArchiveQuery::Count(archive, filter, count, error)) << error;
    EXPECT_EQ(count, static_cast<int64_t>(expected.size()));
    CActivitySummary summary;
    EXPECT_TRUE(CArchiveQuery::Summary(archive, filter, summary, error)) << error;
    EXPECT_EQ(CActivitySummary::CsvText(summary.Rows()), SummaryOf(expected));
}

} // namespace archive_test
