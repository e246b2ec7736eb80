#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
class CArchiveStatement;

// The texts of one item as the archive stores them.
struct ArchiveItemTexts {
    std::string_view m_start;
    std::string_view m_end;
    std::string_view m_frequency;
    std::string_view m_level;
    std::string_view m_mode;
    std::string_view m_information;
    std::string_view m_audioStart;
    std::string_view m_audioLength;
    int64_t m_audioDays = 0;
};

// Writes and deletes items inside the caller's write transaction and keeps what depends on them in step: the channel
// dictionary, the per-channel-and-day sums and the per-day counts. Sums are gathered in memory and written by Flush,
// which the caller runs before it commits; a transaction that is rolled back instead must be followed by Reset. The
// channels it has looked up or made are kept from one transaction to the next.
class CArchiveItemWriter {
public:
    explicit CArchiveItemWriter(sqlite3* db);
    ~CArchiveItemWriter();
    CArchiveItemWriter(const CArchiveItemWriter&) = delete;
    CArchiveItemWriter& operator=(const CArchiveItemWriter&) = delete;

    // Forgets what was gathered and the channels it knows: after a transaction was rolled back (channels it made
    // are gone with it).
    void Reset();
    // Forgets what was gathered: at the start of every write transaction.
    void Start();
    // Inserts one item under key. Returns false with error (SQLite's words) when it could not.
    bool Add(int64_t key, const ArchiveItemTexts& item, std::string& error);
    // Deletes the items of recording id, whose Start texts lie from first to last. Returns false with error when it
    // could not.
    bool Clear(int64_t id, std::string_view first, std::string_view last, std::string& error);
    // Writes the sums and counts of what was added and cleared since the last Flush or Reset. Returns false with
    // error when it could not (the caller then rolls back).
    bool Flush(std::string& error);

private:
    struct Sum {
        int64_t m_count = 0;
        int64_t m_airtimeMs = 0;
        std::string m_first;
        std::string m_last;
        int64_t m_levelMin = 0;
        int64_t m_levelMax = 0;
    };
    using ChannelDay = std::pair<int64_t, std::string>;
    struct ChannelDayHash {
        std::size_t operator()(const ChannelDay& key) const
        {
            return std::hash<std::string>()(key.second) * 31 + std::hash<int64_t>()(key.first);
        }
    };

    static constexpr std::size_t kChannelsKept = 65536;

    void ClearSums();
    CArchiveStatement* Statement(const char* sql, std::string& error);
    bool ChannelOf(const ArchiveItemTexts& item, int64_t& channel, std::string& error);
    // Sums channel's items of day afresh from the items themselves.
    bool Recount(const ChannelDay& channelDay, std::string& error);
    static void AddTo(Sum& sum, std::string_view start, const std::string& end, int64_t levelValue, int64_t airtime);

    sqlite3* m_db;
    std::map<const char*, std::unique_ptr<CArchiveStatement>> m_statements;
    // The item insert of m_statements, taken once.
    CArchiveStatement* m_insertItem = nullptr;
    std::unordered_map<std::string, int64_t> m_channels;
    std::string m_channelKey;
    // Gathered per item, so kept by hash; written in key order.
    std::unordered_map<ChannelDay, Sum, ChannelDayHash> m_added;
    std::set<ChannelDay> m_cleared;
    std::map<std::string, int64_t> m_dayItems;
    std::map<int64_t, int64_t> m_channelItems;
    std::string m_end;
    ChannelDay m_key;
};
