/*
 * Inserts and deletes items and keeps the channel table, the channel_day sums and the day and
 * channel item counts in step with them. Add and Clear change item rows at once and gather their
 * effect in memory in m_added, m_cleared, m_dayItems and m_channelItems. Flush writes that effect
 * before the caller commits, summing afresh each channel-day that lost items. Prepared statements
 * are kept by the address of their SQL text. Channel ids looked up or made are kept across
 * transactions until Reset, or until Start finds more than kChannelsKept of them.
 */
#include "archive/ArchiveItemWriter.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "archive/ArchiveFilter.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStatement.h"
#include "decode/LogItem.h"
#include "decode/TextNumber.h"
#include "loglist/ActivitySummary.h"

using archive_schema::DayOf;

namespace {

// An item's key holds its recording id in the bits above these and its row in the bits below:
// Clear matches recording 5 by keys from 5 << 32 = 21474836480 up to 25769803775.
constexpr int64_t kRowBits = 32;

// The channel's key in the writer's memory, into key: the three texts, each after its length, so no two triples
// share one.
void ChannelKey(const ArchiveItemTexts& item, std::string& key)
{
    key.clear();
    // For frequency "7100", mode "LSB" and an empty information the key is "4:71003:LSB0:"; the
    // lengths keep frequency "ab" with mode "c" ("2:ab1:c") apart from frequency "a" with mode
    // "bc" ("1:a2:bc"). Twenty-four characters hold any size in decimal.
    for (const std::string_view text : {item.m_frequency, item.m_mode, item.m_information}) {
        char length[24];
        const auto written = std::to_chars(length, length + sizeof length, text.size());
        key.append(length, written.ptr);
        key += ':';
        key += text;
    }
}

} // namespace

CArchiveItemWriter::CArchiveItemWriter(sqlite3* db) : m_db(db)
{
}

CArchiveItemWriter::~CArchiveItemWriter() = default;

void CArchiveItemWriter::Reset()
{
    m_channels.clear();
    ClearSums();
}

void CArchiveItemWriter::Start()
{
    // Channels are never deleted, so the ids known from committed transactions stay right; a dictionary far beyond
    // what a receiver hears is looked up afresh rather than held.
    if (m_channels.size() > kChannelsKept)
        m_channels.clear();
    ClearSums();
}

void CArchiveItemWriter::ClearSums()
{
    m_added.clear();
    m_cleared.clear();
    m_dayItems.clear();
    m_channelItems.clear();
}

// Statements are kept by the address of their SQL text, so each literal is prepared once. A text
// that fails to prepare leaves its entry empty and is prepared again at its next call. The
// statement returned is reset and ready for binding.
CArchiveStatement* CArchiveItemWriter::Statement(const char* sql, std::string& error)
{
    std::unique_ptr<CArchiveStatement>& statement = m_statements[sql];
    if (!statement) {
        statement = std::make_unique<CArchiveStatement>(m_db, sql);
        if (!statement->Ok()) {
            error = statement->Error();
            statement.reset();
            return nullptr;
        }
    }
    statement->Reset();
    return statement.get();
}

bool CArchiveItemWriter::ChannelOf(const ArchiveItemTexts& item, int64_t& channel, std::string& error)
{
    ChannelKey(item, m_channelKey);
    const auto known = m_channels.find(m_channelKey);
    if (known != m_channels.end()) {
        channel = known->second;
        return true;
    }
    // Most channels not yet known here are new: the insert alone finds that out (the uniqueness of the three
    // texts), and only a channel another run made is then looked up.
    CArchiveStatement* insert = Statement("INSERT OR IGNORE INTO channel(frequency, mode, information, mode_no, "
                                          "items) VALUES(?1, ?2, ?3, ?4, 0)",
                                          error);
    if (insert == nullptr)
        return false;
    insert->BindBlob(1, item.m_frequency);
    insert->BindBlob(2, item.m_mode);
    insert->BindBlob(3, item.m_information);
    insert->BindInt(4, GetModeNo(item.m_mode));
    if (!insert->Run()) {
        error = insert->Error();
        return false;
    }
    // One changed row means the insert made the channel, and its id is the new rowid. No change
    // means the uniqueness of the three texts ignored the insert, so the existing row is found by
    // its texts.
    if (sqlite3_changes(m_db) == 1) {
        channel = sqlite3_last_insert_rowid(m_db);
    } else {
        CArchiveStatement* find =
            Statement("SELECT id FROM channel WHERE frequency = ?1 AND mode = ?2 AND information = ?3", error);
        if (find == nullptr)
            return false;
        find->BindBlob(1, item.m_frequency);
        find->BindBlob(2, item.m_mode);
        find->BindBlob(3, item.m_information);
        if (!find->Step()) {
            // A step with no row and no failure means neither the insert nor the select saw the
            // channel.
            error = find->Failed() ? find->Error() : "a channel neither made nor found";
            return false;
        }
        channel = find->Int(0);
        find->Reset();
    }
    // Made or found, the id is kept under the key that ChannelKey built above.
    m_channels.emplace(m_channelKey, channel);
    return true;
}

void CArchiveItemWriter::AddTo(Sum& sum, std::string_view start, const std::string& end, int64_t levelValue,
                               int64_t airtime)
{
    // The first item sets every field, and later ones widen them; starts and ends compare as text.
    // A sum of levels 3 and 7 that takes level 5 keeps the range 3 to 7 and goes from count 2 to
    // 3.
    if (sum.m_count == 0) {
        sum.m_first = start;
        sum.m_last = end;
        sum.m_levelMin = levelValue;
        sum.m_levelMax = levelValue;
    } else {
        if (start < std::string_view(sum.m_first))
            sum.m_first = start;
        sum.m_last = std::max(sum.m_last, end);
        sum.m_levelMin = std::min(sum.m_levelMin, levelValue);
        sum.m_levelMax = std::max(sum.m_levelMax, levelValue);
    }
    ++sum.m_count;
    sum.m_airtimeMs += airtime;
}

bool CArchiveItemWriter::Add(int64_t key, const ArchiveItemTexts& item, std::string& error)
{
    int64_t channel = 0;
    if (!ChannelOf(item, channel, error))
        return false;
    // The item's statement is taken once and kept: every use ends with the reset and the cleared bindings below, so
    // it needs neither again before its next use.
    if (m_insertItem == nullptr) {
        m_insertItem = Statement("INSERT INTO item(start_text, key, channel, end_text, level, audio_start, "
                                 "audio_length, level_value, audio_days) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                                 error);
        if (m_insertItem == nullptr)
            return false;
    }
    CArchiveStatement* insert = m_insertItem;
    // Level and Audio Length are read once, for the row and for the sums: a text kept as a number is the receiver's
    // form of that number, whose value each reading gives alike.
    int64_t level = 0;
    const bool levelPacked = archive_schema::PackText(archive_schema::PackedText::Level, item.m_level, level);
    int64_t length = 0;
    const bool lengthPacked =
        archive_schema::PackText(archive_schema::PackedText::AudioLength, item.m_audioLength, length);
    insert->BindBlobInPlace(1, item.m_start);
    insert->BindInt(2, key);
    insert->BindInt(3, channel);
    archive_schema::BindEnd(*insert, 4, item.m_start, item.m_end);
    if (levelPacked)
        insert->BindInt(5, level);
    else
        insert->BindBlobInPlace(5, item.m_level);
    archive_schema::BindPacked(*insert, 6, archive_schema::PackedText::AudioStart, item.m_audioStart);
    if (lengthPacked)
        insert->BindInt(7, length);
    else
        insert->BindBlobInPlace(7, item.m_audioLength);
    // level_value holds the level as a number: the packed value, or ReadNumber of the text when
    // the level was not packed.
    insert->BindDouble(8, levelPacked ? static_cast<double>(level) : ReadNumber(item.m_level));
    insert->BindInt(9, item.m_audioDays);
    const bool ran = insert->Run();
    if (!ran)
        error = insert->Error();
    // The bytes were bound in place: nothing may point at them once this returns.
    insert->Reset();
    if (!ran)
        return false;
    // The channel-day of the item is its channel and the day DayOf takes from its Start. m_end and
    // m_key are members reused from one call to the next.
    const std::string_view day = DayOf(item.m_start);
    m_end.assign(item.m_end);
    m_key.first = channel;
    m_key.second.assign(day);
    // The day's and the channel's counts follow from these sums when they are written. A level of more than 32
    // bits is read as the summary reads it, which on some systems is not the number.
    const bool levelFits = levelPacked && level >= INT32_MIN && level <= INT32_MAX;
    AddTo(m_added[m_key], item.m_start, m_end, levelFits ? level : CActivitySummary::LevelOf(std::string(item.m_level)),
          lengthPacked ? length : CActivitySummary::AirtimeOf(std::string(item.m_audioLength)));
    return true;
}

// The items of recording id have keys from id << kRowBits to that plus 2^32 - 1, and the search is
// bounded by Start as well. Each row found lowers its day and channel totals and marks its
// channel-day for Recount; only then are the rows deleted.
bool CArchiveItemWriter::Clear(int64_t id, std::string_view first, std::string_view last, std::string& error)
{
    // What the items leave behind them: the channel-days to sum afresh, and the counts to lower.
    CArchiveStatement* find = Statement(
        "SELECT start_text, channel FROM item WHERE start_text BETWEEN ?1 AND ?2 AND key BETWEEN ?3 AND ?4", error);
    if (find == nullptr)
        return false;
    find->BindBlob(1, first);
    find->BindBlob(2, last);
    find->BindInt(3, id << kRowBits);
    find->BindInt(4, (id << kRowBits) | ((int64_t{1} << kRowBits) - 1));
    std::string start;
    while (find->Step()) {
        find->BytesInto(0, start);
        const int64_t channel = find->Int(1);
        const std::string day(DayOf(start));
        m_cleared.emplace(channel, day);
        --m_dayItems[day];
        --m_channelItems[channel];
    }
    if (find->Failed()) {
        error = find->Error();
        return false;
    }
    find->Reset();
    // The delete takes the same four bounds, so it removes the rows just counted.
    CArchiveStatement* clear =
        Statement("DELETE FROM item WHERE start_text BETWEEN ?1 AND ?2 AND key BETWEEN ?3 AND ?4", error);
    if (clear == nullptr)
        return false;
    clear->BindBlob(1, first);
    clear->BindBlob(2, last);
    clear->BindInt(3, id << kRowBits);
    clear->BindInt(4, (id << kRowBits) | ((int64_t{1} << kRowBits) - 1));
    if (clear->Run())
        return true;
    error = clear->Error();
    return false;
}

// The day is matched against the first ten characters of Start. AfterPrefix gives the bound above
// every Start with that prefix; when it is empty there is no such bound and only the lower one is
// used. INDEXED BY makes SQLite read through item_channel.
bool CArchiveItemWriter::Recount(const ChannelDay& channelDay, std::string& error)
{
    const std::string after = CArchiveFilter::AfterPrefix(channelDay.second);
    CArchiveStatement* select =
        after.empty() ? Statement("SELECT start_text, end_text, level, audio_length FROM item INDEXED BY item_channel "
                                  "WHERE channel = ?1 AND start_text >= ?2 AND substr(start_text, 1, 10) = ?2",
                                  error)
                      : Statement("SELECT start_text, end_text, level, audio_length FROM item INDEXED BY item_channel "
                                  "WHERE channel = ?1 AND start_text >= ?2 AND start_text < ?3 "
                                  "AND substr(start_text, 1, 10) = ?2",
                                  error);
    if (select == nullptr)
        return false;
    select->BindInt(1, channelDay.first);
    select->BindBlob(2, channelDay.second);
    if (!after.empty())
        select->BindBlob(3, after);
    Sum sum;
    std::string start;
    std::string level;
    std::string length;
    while (select->Step()) {
        select->BytesInto(0, start);

        archive_schema::ColumnText(*select, 2, archive_schema::PackedText::Level, level);
        archive_schema::ColumnText(*select, 3, archive_schema::PackedText::AudioLength, length);
        archive_schema::ColumnEnd(*select, 1, start, m_end);
        // Level and airtime come from the stored texts through LevelOf and AirtimeOf, the way the
        // summary reads them.
        AddTo(sum, start, m_end, CActivitySummary::LevelOf(level), CActivitySummary::AirtimeOf(length));
    }
    if (select->Failed()) {
        error = select->Error();
        return false;
    }
    select->Reset();
    // With no items left, the channel-day row is deleted; otherwise it is replaced whole with the
    // new sum.
    CArchiveStatement* write =
        sum.m_count == 0
            ? Statement("DELETE FROM channel_day WHERE channel = ?1 AND day = ?2", error)
            : Statement("INSERT OR REPLACE INTO channel_day(channel, day, count, airtime_ms, first_start, last_end, "
                        "level_min, level_max) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                        error);
    if (write == nullptr)
        return false;
    write->BindInt(1, channelDay.first);
    write->BindBlob(2, channelDay.second);
    if (sum.m_count != 0) {
        write->BindInt(3, sum.m_count);
        write->BindInt(4, sum.m_airtimeMs);
        write->BindBlob(5, sum.m_first);
        write->BindBlob(6, sum.m_last);
        write->BindInt(7, sum.m_levelMin);
        write->BindInt(8, sum.m_levelMax);
    }
    if (write->Run())
        return true;
    error = write->Error();
    return false;
}

bool CArchiveItemWriter::Flush(std::string& error)
{
    // A channel-day that lost items is summed afresh from what is left (with what was added to it meanwhile): a
    // smallest Start or a level range cannot be taken back by subtraction.
    for (const auto& [channelDay, sum] : m_added) {
        m_dayItems[channelDay.second] += sum.m_count;
        m_channelItems[channelDay.first] += sum.m_count;
    }
    for (const ChannelDay& channelDay : m_cleared) {
        if (!Recount(channelDay, error))
            return false;
        // Recount read the table, which already holds the rows this transaction added for that
        // channel-day, so upserting its gathered sum as well would count those rows twice.
        m_added.erase(channelDay);
    }
    // In key order, so the table takes them one after the other.
    std::vector<const std::pair<const ChannelDay, Sum>*> added;
    added.reserve(m_added.size());
    for (const auto& entry : m_added)
        added.push_back(&entry);
    std::sort(added.begin(), added.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* entry : added) {
        const ChannelDay& channelDay = entry->first;
        const Sum& sum = entry->second;
        // A channel-day already in the table has its counts added and its first, last and level
        // range widened; a new one takes the sum as it is.
        CArchiveStatement* upsert = Statement(
            "INSERT INTO channel_day(channel, day, count, airtime_ms, first_start, last_end, level_min, level_max) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(channel, day) DO UPDATE SET "
            "count = count + excluded.count, airtime_ms = airtime_ms + excluded.airtime_ms, "
            "first_start = min(first_start, excluded.first_start), last_end = max(last_end, excluded.last_end), "
            "level_min = min(level_min, excluded.level_min), level_max = max(level_max, excluded.level_max)",
            error);
        if (upsert == nullptr)
            return false;
        upsert->BindInt(1, channelDay.first);
        upsert->BindBlob(2, channelDay.second);
        upsert->BindInt(3, sum.m_count);
        upsert->BindInt(4, sum.m_airtimeMs);
        upsert->BindBlob(5, sum.m_first);
        upsert->BindBlob(6, sum.m_last);
        upsert->BindInt(7, sum.m_levelMin);
        upsert->BindInt(8, sum.m_levelMax);
        if (!upsert->Run()) {
            error = upsert->Error();
            return false;
        }
    }
    // Deltas of zero change nothing and are skipped. A day of 10 items that lost 10 gets -10: its
    // row falls to 0 and is then deleted. A day that lost 4 and gained 4 is skipped.
    for (const auto& [day, items] : m_dayItems) {
        if (items == 0)
            continue;
        CArchiveStatement* add = Statement("INSERT INTO day(day, items) VALUES(?1, ?2) ON CONFLICT(day) DO UPDATE "
                                           "SET items = items + excluded.items",
                                           error);
        if (add == nullptr)
            return false;
        add->BindBlob(1, day);
        add->BindInt(2, items);
        if (!add->Run()) {
            error = add->Error();
            return false;
        }
        if (items > 0)
            continue;
        CArchiveStatement* drop = Statement("DELETE FROM day WHERE day = ?1 AND items <= 0", error);
        if (drop == nullptr)
            return false;
        drop->BindBlob(1, day);
        if (!drop->Run()) {
            error = drop->Error();
            return false;
        }
    }
    for (const auto& [channel, items] : m_channelItems) {
        if (items == 0)
            continue;
        CArchiveStatement* add = Statement("UPDATE channel SET items = items + ?2 WHERE id = ?1", error);
        if (add == nullptr)
            return false;
        add->BindInt(1, channel);
        add->BindInt(2, items);
        if (!add->Run()) {
            error = add->Error();
            return false;
        }
    }
    // The sums are cleared only after every write succeeded. On a failure they stay, and the Reset
    // that follows the rollback drops them.
    ClearSums();
    return true;
}
