#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decode/LogItem.h"

// The user's names for channels: a CSV file (RFC 4180, UTF-8, a header line) of rules, each a frequency with an
// optional mode and an optional text the Information must contain, giving a name and an optional group. Lists
// exported from a frequency database or another scanner program (columns such as Frequency, Alpha Tag,
// Description, Tag, Tone, Mode, in any order, with or without a header) are read as they are, their columns mapped
// by name. Lines starting with # are comments.

// What identifies a rule: the dialog that names a channel edits the rule of one key.
struct ChannelKey {
    int64_t m_hz = 0;    // the frequency in Hz
    std::string m_mode;  // a ModeTable name ("DMR", "T98/NXDN"); empty: any mode
    std::string m_match; // a text the Information must contain ("CC:01", "NAC:0x293", "CTCSS:88.5"); empty: any
    bool operator==(const ChannelKey&) const = default;
};

struct ChannelRule {
    ChannelKey m_key;
    std::string m_name;
    std::string m_group;
    int m_line = 0; // the line of the file it starts on, from 1; 0 for a rule not from a file
    // How many conditions the rule has: the frequency, and the mode and the match when given.
    int Conditions() const { return 1 + (m_key.m_mode.empty() ? 0 : 1) + (m_key.m_match.empty() ? 0 : 1); }
};

// A line of the file that was not used, or why the whole file was not: the line (from 1; 0 for the file as a whole)
// and the reason, in the user's language.
struct ChannelProblem {
    int m_line = 0;
    std::string m_text;
};

class CChannelList {
public:
    // An empty list: no names.
    CChannelList() = default;
    // Reads the text of a channel list. Lines that cannot be used are skipped, each with a problem; a text that
    // cannot be read at all (a quote never closed, no Frequency column, no name column) gives no rules, Damaged()
    // true and a problem with the line.
    static CChannelList Parse(std::string_view text);
    // A list that could not be read at all, with the reason (a file error, a file too large).
    static CChannelList Unreadable(std::string reason);

    bool Damaged() const { return m_damaged; }
    bool Empty() const { return m_rules.empty(); }
    const std::vector<ChannelProblem>& Problems() const { return m_problems; }
    const std::vector<ChannelRule>& Rules() const { return m_rules; }

    // The rule that names a transmission of these field texts (blanks around them do not count), as the list and
    // the export show them: of the rules whose every condition holds, the one with the most conditions, then the
    // earliest. -1 when none applies (or the frequency text is no frequency).
    int FindRule(std::string_view frequency, std::string_view mode, std::string_view information) const;
    int FindRule(const LogItem& item) const;
    // The rule of the key exactly (the first one, as a later one with the same key never applies); -1 for none.
    int RuleOfKey(const ChannelKey& key) const;
    // The name and the group of a rule index FindRule gave; empty for -1.
    const std::string& NameOf(int rule) const;
    const std::string& GroupOf(int rule) const;
    // The rule of each item of all from index rules.size() on, appended to rules: called again as a list grows, it
    // only looks at the new items.
    void AppendRulesOf(const LogList& all, std::vector<int32_t>& rules) const;
    // The groups the rules name, each once, in byte order.
    std::vector<std::string> Groups() const;

    // The text of the list with the rules of key remove taken out (when remove is given) and rule set in (when
    // given): set takes the place of the first rule of its own key, or else of the first rule of remove, keeping the
    // line's other columns; or else it is added at the end. Comments, lines that could not be used and columns the
    // program does not know are kept as they are. The file keeps its columns, its header (or none), its line ends
    // and its byte order mark; an empty list becomes a new file of the columns Frequency, Mode, Match, Name, Group.
    // Must not be called on a damaged list.
    std::string Edited(const ChannelKey* remove, const ChannelRule* set) const;

    // The text of a frequency in MHz, any number of decimals, as a whole number of Hz (the nearest); false for what
    // is not such a number (blanks around it allowed), a negative one or one of a million MHz or more.
    static bool ReadMegahertz(std::string_view text, int64_t& hz);
    // A frequency in Hz as the list shows it: MHz with six decimals ("145.300000").
    static std::string MegahertzText(int64_t hz);
    // The mode name (ModeTable) of a mode as a list names it ("dmr", "NFM", "C4FM", "P25 Phase II", "NXDN48");
    // empty when it names none.
    static std::string ModeOf(std::string_view text);
    // A tone or network code as a list writes it ("67.0 PL", "D023N", "NAC 293", "CC1", "RAN 1", "CSQ") in the form
    // the Information shows ("CTCSS:67.0", "DCS:023", "NAC:0x293", "CC:01", "RAN:001", empty); any other text as it
    // is, blanks around it dropped.
    static std::string MatchOf(std::string_view text);
    // The code of an Information text that a rule for it would match on: the first tone, NAC, colour code or RAN
    // ("NFM CTCSS:88.5 DCS:023" gives "CTCSS:88.5"); empty when it has none.
    static std::string MatchOfInformation(std::string_view information);

private:
    enum class Column { Frequency, Mode, Match, Name, Description, Group, Count };
    struct Record {
        std::string m_raw;                 // the record as the file has it, without its line end
        std::vector<std::string> m_fields; // its fields; empty for a comment or an empty line
        bool m_data = false;               // a line of channels, not a header, a comment or an empty line
    };

    void AddRecordRule(const Record& record, int line);
    std::string RecordText(const std::vector<std::string>& fields) const;
    std::vector<std::string> FieldsFor(const ChannelRule& rule, std::vector<std::string> fields) const;

    std::vector<ChannelRule> m_rules;
    std::vector<ChannelProblem> m_problems;
    bool m_damaged = false;
    // The file as read, for Edited.
    std::vector<Record> m_records;
    std::vector<int> m_recordRule; // per record, the rule it gave, or -1
    int m_columns[static_cast<int>(Column::Count)] = {-1, -1, -1, -1, -1, -1};
    int m_headerRecord = -1; // the record of the header line; -1 when there is none
    std::size_t m_fieldCount = 0;
    std::string m_lineEnd = "\r\n";
    bool m_bom = false;
    // The rules of each frequency, in line order.
    std::unordered_map<int64_t, std::vector<int>> m_byHz;
};
