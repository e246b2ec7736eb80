#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "decode/LogItem.h"
#include "loglist/ShownLogs.h"

class CChannelList;

// What was active: one row per distinct channel, mode and information text of the items given, with how often and
// for how long it was heard, when first and last, and its level range.
class CActivitySummary {
public:
    struct Row {
        std::string m_frequency; // the field texts without leading and trailing blanks; inner blanks kept
        std::string m_mode;
        std::string m_information;
        long m_count = 0;
        int64_t m_airtimeMs = 0; // the sum of the Audio Length values, in thousandths of a second
        std::string m_first;     // the smallest Start text
        std::string m_last;      // the largest End text
        long m_levelMin = 0;     // the Level texts read as whole numbers
        long m_levelMax = 0;
        // From the channel list (ApplyNames); empty without one.
        std::string m_name;
        std::string m_group;
        long m_channels = 1; // how many rows of channels a row adds up (ByGroup); 1 otherwise
    };

    // Counts the items of shown (the rows of one list after its filters); call once per recording.
    void Add(const ShownLogs& shown);
    // Counts items already summed elsewhere (the archive keeps such sums per channel and day): counts holds their
    // count, airtime, smallest Start, largest End and level range, and its three texts as the items have them
    // (blanks around them are dropped here, as Add drops them). A counts with m_count 0 adds nothing.
    void AddCounted(const Row& counts);

    // What Add reads from one item: the Audio Length text in thousandths of a second (0 for what is no number in
    // range) and the Level text as a whole number. Never fail.
    static int64_t AirtimeOf(const std::string& audioLength);
    static long LevelOf(const std::string& level);

    // The rows by count (most first), then airtime (longest first), then frequency, mode and information in byte
    // order.
    std::vector<Row> Rows() const;

    // The summary's columns, as its CSV header and the Summary window title them.
    static constexpr int kColumnCount = 9;
    static const char* const kColumnTitles[kColumnCount];
    // An airtime in thousandths of a second as the summary shows it: seconds with exactly three decimals, a negative
    // one with its sign in front ("-0.500", "-1.500"). Never fails.
    static std::string AirtimeText(int64_t airtimeMs);

    // The summary as CSV with CR LF line ends: the header (the column titles), then one line per row in the order
    // of Rows, airtime as AirtimeText writes it. Nothing counted gives the header alone.
    static std::string CsvText(const std::vector<Row>& rows);
    // The same with Name and Group as its last two columns.
    static std::string CsvTextWithNames(const std::vector<Row>& rows);

    // What a search's summary writes (kolvane-cli --summary, the browser's summary CSV): CsvTextWithNames of the
    // rows named by channels (none named when channels is null) when names (a channel list was asked for, whether
    // or not it could be used), else exactly CsvText. Never fails.
    std::string CsvText(bool names, const CChannelList* channels) const;

    // Sets the name and the group of each row from channels (the rule of its frequency, mode and information); a row
    // no rule names gets them empty. Never fails.
    static void ApplyNames(std::vector<Row>& rows, const CChannelList& channels);
    // The rows added up by group (ApplyNames first): one row per group, m_group set and m_channels the number of rows
    // in it, the three texts and the name empty; the rows of no group make one row of the empty group. Ordered as
    // Rows orders, then by group. No rows give none.
    static std::vector<Row> ByGroup(const std::vector<Row>& rows);

    // The columns of the summary by group, as GroupCsvText's header titles them.
    static constexpr int kGroupColumnCount = 8;
    static const char* const kGroupColumnTitles[kGroupColumnCount];
    // The rows of ByGroup as CSV with CR LF line ends: the header (the group column titles), then one line per row in
    // the order given: the group (empty for the rows of no group, whatever the window calls them), the channels, the
    // count, the airtime as AirtimeText writes it, first, last and the level range. No rows give the header alone.
    static std::string GroupCsvText(const std::vector<Row>& rows);

private:
    std::map<std::tuple<std::string, std::string, std::string>, Row> m_rows;
};
