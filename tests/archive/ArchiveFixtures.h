#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "archive/Archive.h"
#include "archive/ArchiveFilter.h"
#include "archive/ArchiveIndexer.h"
#include "archive/ArchiveQuery.h"
#include "decode/Console.h"
#include "load/FreshLoad.h"
#include "tools/Demo.h"

// Helpers of the archive tests: recordings made by our own recording maker, what loading and filtering them gives,
// and what a search of the archive gives.
namespace archive_test {

// A demo recording at path, short enough for a quick test. Returns false when it could not be written.
inline bool MakeRecording(const std::string& path, uint64_t seed, int transmissions = 12)
{
    DemoOptions options;
    options.minutes = 0.5;
    options.transmissions = transmissions;
    options.seed = seed;
    return MakeDemo(path, options);
}

// What a search should give for filter over the recordings at paths, worked out without the archive: each loaded as
// kolvane-cli loads it, its items filtered as the list filters them, kept when their Start text's first characters
// are not below From and not above To, then ordered by Start, path and row.
inline std::vector<ArchiveRow> Expected(const std::vector<std::string>& paths, const CArchiveFilter& filter)
{
    std::vector<ArchiveRow> rows;
    for (const std::string& path : paths) {
        Console quiet;
        const LoadedRecording loaded = LoadQuietly(path, quiet, CLogLoader::Probe::MustExist);
        for (std::size_t i = 0; i < loaded.m_allLogs.size(); ++i) {
            const LogItem& item = loaded.m_allLogs[i];
            if (!filter.m_filter.Keep(item, static_cast<int>(i), quiet))
                continue;
            const std::string& start = item[LogStart];
            if (start.substr(0, filter.m_from.size()) < filter.m_from)
                continue;
            if (!filter.m_to.empty() && start.substr(0, filter.m_to.size()) > filter.m_to)
                continue;
            ArchiveRow row;
            row.m_recording = CArchiveIndexer::AbsolutePath(path);
            row.m_row = static_cast<int64_t>(i + 1);
            row.m_item = item;
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const ArchiveRow& a, const ArchiveRow& b) {
        return std::tie(a.m_item[LogStart], a.m_recording, a.m_row) <
               std::tie(b.m_item[LogStart], b.m_recording, b.m_row);
    });
    return rows;
}

// Every row of a search, fetched in pages of pageSize.
inline std::vector<ArchiveRow> Search(CArchive& archive, const CArchiveFilter& filter, std::size_t pageSize = 1000)
{
    CArchiveQuery query(archive, filter);
    EXPECT_TRUE(query.Ok()) << query.Error();
    std::vector<ArchiveRow> rows;
    while (!query.AtEnd())
        query.Fetch(pageSize, rows);
    EXPECT_TRUE(query.Ok()) << query.Error();
    return rows;
}

// Rows as comparable texts: recording, row, missing mark, the eight fields and the whole days of the position.
inline std::vector<std::string> Lines(const std::vector<ArchiveRow>& rows)
{
    std::vector<std::string> lines;
    for (const ArchiveRow& row : rows) {
        std::string line = row.m_recording + "|" + std::to_string(row.m_row) + (row.m_missing ? "|missing" : "");
        for (int f = 0; f < kLogFieldCount; ++f)
            line += "|" + row.m_item[f];
        line += "|" + std::to_string(row.m_item.AudioDays());
        lines.push_back(line);
    }
    return lines;
}

// A watcher that keeps what it is told and runs the test's hooks.
class RecordingWatcher : public CArchiveIndexer::IWatcher {
public:
    std::vector<std::string> m_messages;
    std::vector<std::string> m_written;   // stored, in the order the indexer wrote them
    std::vector<std::string> m_committed; // in the order their commits were reported
    std::size_t m_lastDone = 0;
    std::size_t m_lastTotal = 0;
    std::function<void(const std::string&)> m_onWriting;
    std::function<void(const std::string&)> m_onCommitted;

    void Progress(std::size_t done, std::size_t total) override
    {
        m_lastDone = done;
        m_lastTotal = total;
    }
    void Message(const std::string& text) override { m_messages.push_back(text); }
    void Writing(const std::string& path) override
    {
        m_written.push_back(path);
        if (m_onWriting)
            m_onWriting(path);
    }
    void Committed(const std::string& path) override
    {
        m_committed.push_back(path);
        if (m_onCommitted)
            m_onCommitted(path);
    }
};

} // namespace archive_test
