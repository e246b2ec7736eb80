/*
 * Reads a CSV channel list into rules, finds the rule that names a log item, and rebuilds the
 * list's text with one rule changed. Parse keeps every record in m_records, so Edited can write
 * back comments, unused lines, unknown columns, the line ends and the byte order mark. Columns
 * come from a header's folded titles or, when there is no header, from the shape of the first
 * line. AddRecordRule turns each data line into a rule through ReadMegahertz, ModeOf and MatchOf,
 * and lists it in m_byHz in line order, which FindRule relies on to prefer the earliest rule.
 * Edited works on a copy and reads a headerless result again to check that its layout survives.
 */
#include "loglist/ChannelList.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <utility>

#include "lang/Messages.h"
#include "loglist/CsvField.h"
#include "loglist/CsvReader.h"

namespace {

// Drops only spaces and tabs at both ends, so a '\r' or other whitespace stays. An all-blank text
// gives an empty view.
std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Letters and digits only, letters in upper case: "Alpha Tag" and "ALPHA_TAG" read alike.
std::string Folded(std::string_view text)
{
    std::string folded;
    for (const char c : text) {
        // The u < 0x80 test keeps out bytes of multi-byte UTF-8 characters even where the locale's
        // isalnum accepts them, so "Fréq" folds to "FRQ".
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 && u < 0x80)
            folded += static_cast<char>(std::toupper(u));
    }
    return folded;
}

// Checks strict UTF-8. Each lead byte fixes how many continuation bytes follow and the smallest
// value that length may encode, so overlong forms, values above 0x10FFFF and surrogates fail. For
// example, a two-byte form of the value 0x2F is below min 0x80, so it fails.
bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int more = 0;
        unsigned min = 0;
        unsigned value = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            min = 0x80;
            value = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            min = 0x800;
            value = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            min = 0x10000;
            value = c & 0x07;
        } else {
            return false;
        }
        // The character's last byte is at i + more and must lie inside the text, so a character
        // cut off at the end fails.
        if (i + static_cast<std::size_t>(more) >= text.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (d & 0x3F);
        }
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// Only ASCII digits count, and the length must lie in [min, max]. With min 0, an empty text
// passes.
bool AllDigits(std::string_view text, std::size_t min, std::size_t max)
{
    if (text.size() < min || text.size() > max)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Same as AllDigits but for hexadecimal digits of either case.
bool AllHex(std::string_view text, std::size_t min, std::size_t max)
{
    if (text.size() < min || text.size() > max)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A CTCSS tone as lists write it: two or three digits, a point, one digit.
bool IsTone(std::string_view text)
{
    // "88.5" and "100.0" pass. "6.5" and "88.50" fail, and so does a second point, because the
    // part after the first point must be exactly one digit.
    const std::size_t point = text.find('.');
    return point != std::string_view::npos && AllDigits(text.substr(0, point), 2, 3) &&
           AllDigits(text.substr(point + 1), 1, 1);
}

// NameOf and GroupOf return a reference to this when the index is out of range, so they need no
// temporary.
const std::string kEmpty;

} // namespace

// Builds the value from integer digits, with no floating point: the whole part times one million,
// plus the first six fraction digits, with the seventh rounding half up. "145.3" gives 145 *
// 1000000 + 300000 = 145300000. "1.9999995" gives parts 999999 + 1, so hz is 2000000. A '-', a
// second point or any other character fails the digit checks.
bool CChannelList::ReadMegahertz(std::string_view text, int64_t& hz)
{
    text = Trim(text);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // A lone "." fails, while "145." and ".5" are read, since one side may be empty.
    if (whole.empty() && fraction.empty())
        return false;
    if (!AllDigits(whole, 0, whole.size()) || !AllDigits(fraction, 0, fraction.size()))
        return false;
    int64_t megahertz = 0;
    for (const char c : whole) {
        megahertz = megahertz * 10 + (c - '0');
        // Stops at the seventh digit of the whole part, so megahertz stays below one million and
        // the product fits in int64_t.
        if (megahertz >= 1000000)
            return false;
    }
    int64_t parts = 0;
    for (std::size_t i = 0; i < 6; ++i)
        parts = parts * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    if (fraction.size() > 6 && fraction[6] >= '5')
        ++parts;
    hz = megahertz * 1000000 + parts;
    return true;
}

// Example: 145300000 gives "145.300000", and 446006250 gives "446.006250".
std::string CChannelList::MegahertzText(int64_t hz)
{
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(hz / 1000000),
                  static_cast<long long>(hz % 1000000));
    return text;
}

// Folds both the text and each ModeTable name from index 1 to 9, so case, blanks and punctuation
// don't count. After that come folded aliases, each group giving one fixed ModeTable entry. "P25
// Phase II" folds to "P25PHASEII", which starts with "P25" and gives ModeTable[2]. "nxdn 48" gives
// ModeTable[5]. An unknown name gives empty, which AddRecordRule reports as a problem.
std::string CChannelList::ModeOf(std::string_view text)
{
    const std::string mode = Folded(text);
    if (mode.empty())
        return {};
    for (int m = 1; m < 10; ++m) {
        if (mode == Folded(ModeTable[m]))
            return ModeTable[m];
    }
    // Every name in this list gives ModeTable[1].
    static const char* const kAnalog[] = {"ANALOGUE", "FM",  "NFM", "FMN", "WFM", "FMW",  "AM",  "NAM", "AMN",
                                          "USB",      "LSB", "SSB", "CW",  "FME", "FMNE", "DSB", "FMA"};
    for (const char* name : kAnalog) {
        if (mode == name)
            return ModeTable[1];
    }
    if (StartsWith(mode, "P25") || StartsWith(mode, "APCO") || StartsWith(mode, "PROJECT25"))
        return ModeTable[2];
    if (mode == "DSTAR" || mode == "DV")
        return ModeTable[3];
    if (mode == "NXDN" || mode == "NXDN48" || mode == "NXDN96" || mode == "T98" || mode == "DCR" || mode == "DCRNXDN")
        return ModeTable[5];
    if (mode == "DPMR446")
        return ModeTable[6];
    if (mode == "YSF" || mode == "DN" || mode == "C4FM" || mode == "FUSION" || mode == "SYSTEMFUSION")
        return ModeTable[7];
    // Any folded name starting with "DMR" counts, such as "DMRTIER2".
    if (StartsWith(mode, "DMR") || mode == "MOTOTRBO" || mode == "TRBO")
        return ModeTable[8];
    return {};
}

// Works on an upper-case copy without blanks, colons and tabs, trying the forms in order: no code,
// colour code, RAN, NAC, DCS, CTCSS. Numbers are printed at fixed width, so "CC1" and "Color Code
// 01" both give "CC:01". Text that fits no form comes back as the trimmed original, in its own
// case.
std::string CChannelList::MatchOf(std::string_view text)
{
    text = Trim(text);
    std::string code;
    for (const char c : text) {
        if (c != ' ' && c != ':' && c != '\t')
            code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    char out[32];
    // No code at all, or only the kind of squelch a radio programmer's list names in its own column.
    for (const char* none : {"", "CSQ", "NONE", "OFF", "TONE", "TSQL", "TSQLR", "DTCS", "DTCSR", "CROSS"}) {
        if (code == none)
            return {};
    }
    for (const std::string_view prefix : {"COLORCODE", "COLOURCODE", "CC"}) {
        if (StartsWith(code, prefix) && AllDigits(std::string_view(code).substr(prefix.size()), 1, 2)) {
            // AllDigits leaves stoi only one or two digits; "CC7" gives "CC:07".
            std::snprintf(out, sizeof out, "CC:%02d", std::stoi(code.substr(prefix.size())));
            return out;
        }
    }
    // "RAN 1" becomes "RAN1", giving "RAN:001"; up to three digits are allowed.
    if (StartsWith(code, "RAN") && AllDigits(std::string_view(code).substr(3), 1, 3)) {
        std::snprintf(out, sizeof out, "RAN:%03d", std::stoi(code.substr(3)));
        return out;
    }
    // NAC may stand before or after its code: "NAC 293", "293NAC" and "NAC0x293" all give
    // "NAC:0x293". %lx prints hex letters in lower case, so "NAC 2A3" gives "NAC:0x2a3".
    std::string_view nac;
    if (StartsWith(code, "NAC"))
        nac = std::string_view(code).substr(3);
    else if (EndsWith(code, "NAC"))
        nac = std::string_view(code).substr(0, code.size() - 3);
    if (!nac.empty()) {
        if (StartsWith(nac, "0X"))
            nac.remove_prefix(2);
        if (AllHex(nac, 1, 3)) {
            std::snprintf(out, sizeof out, "NAC:0x%03lx", std::stoul(std::string(nac), nullptr, 16));
            return out;
        }
    }
    std::string_view dcs;
    // Both DPL and DCS are tried, each as a prefix first and then as a suffix; a later hit
    // replaces an earlier one.
    for (const std::string_view prefix : {"DPL", "DCS"}) {
        if (StartsWith(code, prefix))
            dcs = std::string_view(code).substr(prefix.size());
        else if (EndsWith(code, prefix))
            dcs = std::string_view(code).substr(0, code.size() - prefix.size());
    }
    // The radio form "D023N" or "D023I" gives "023".
    if (dcs.empty() && code.size() == 5 && code[0] == 'D' && (code[4] == 'N' || code[4] == 'I'))
        dcs = std::string_view(code).substr(1, 3);
    // "DCS023N" leaves "023N" after the prefix, and the polarity letter is dropped here.
    if (dcs.size() == 4 && (dcs.back() == 'N' || dcs.back() == 'I'))
        dcs.remove_suffix(1);
    // DCS codes are octal, so an 8 or 9 rejects the code; "DCS 089" falls through to the tone test
    // and then to the raw text.
    if (AllDigits(dcs, 3, 3) && dcs.find_first_of("89") == std::string_view::npos)
        return "DCS:" + std::string(dcs);
    // Each affix is removed at most once, prefix before suffix, in this order. "CTCSS 88.5 HZ"
    // becomes "88.5HZ" and then "88.5"; "67.0 PL" becomes "67.0".
    std::string_view tone = code;
    for (const std::string_view affix : {"CTCSS", "TONE", "PL", "HZ"}) {
        if (StartsWith(tone, affix))
            tone.remove_prefix(affix.size());
        else if (EndsWith(tone, affix))
            tone.remove_suffix(affix.size());
    }
    if (IsTone(tone))
        return "CTCSS:" + std::string(tone);
    return std::string(text);
}

// Scans space-separated tokens left to right and returns, unchanged, the first one that starts
// with a known prefix and has text after it. A bare "CC:" is passed over.
std::string CChannelList::MatchOfInformation(std::string_view information)
{
    std::size_t pos = 0;
    while (pos < information.size()) {
        const std::size_t start = information.find_first_not_of(' ', pos);
        if (start == std::string_view::npos)
            break;
        std::size_t end = information.find(' ', start);
        if (end == std::string_view::npos)
            end = information.size();
        const std::string_view token = information.substr(start, end - start);
        for (const std::string_view prefix : {"CTCSS:", "DCS:", "NAC:", "CC:", "RAN:"}) {
            if (StartsWith(token, prefix) && token.size() > prefix.size())
                return std::string(token);
        }
        pos = end;
    }
    return {};
}

CChannelList CChannelList::Unreadable(std::string reason)
{
    CChannelList list;
    list.m_damaged = true;
    list.m_problems.push_back({0, std::move(reason)});
    return list;
}

CChannelList CChannelList::Parse(std::string_view text)
{
    CChannelList list;
    // The byte order mark is removed before reading and remembered, so Edited writes it back.
    if (StartsWith(text, "\xEF\xBB\xBF")) {
        list.m_bom = true;
        text.remove_prefix(3);
    }
    // The line end comes from the first line break: "\r\n" when the first LF follows a CR, "\n"
    // otherwise, and "\r" only when there is no LF at all. A text without any break keeps the
    // member's default.
    const std::size_t lf = text.find('\n');
    if (lf != std::string_view::npos)
        list.m_lineEnd = lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
    else if (text.find('\r') != std::string_view::npos)
        list.m_lineEnd = "\r";

    std::vector<CsvRecord> records;
    int openLine = 0;
    // On failure nothing more is read; openLine becomes the problem's line.
    if (!ReadCsvRecords(text, '#', records, openLine)) {
        list.m_damaged = true;
        list.m_problems.push_back({openLine, Text(Msg::ChannelOpenQuote)});
        return list;
    }
    // records and m_records share indexes, which the later reads of records[r].m_line depend on.
    list.m_records.reserve(records.size());
    for (CsvRecord& record : records)
        list.m_records.push_back({std::string(record.m_raw), std::move(record.m_fields), false});
    list.m_recordRule.assign(list.m_records.size(), -1);

    // A comment or empty line has no fields, so all_of is true for it and it counts as blank too.
    auto blank = [](const Record& record) {
        return std::all_of(record.m_fields.begin(), record.m_fields.end(),
                           [](const std::string& field) { return Trim(field).empty(); });
    };
    std::size_t r = 0;
    // Leading comments and blank lines are passed over; the first other record decides the layout.
    while (r < list.m_records.size() && blank(list.m_records[r]))
        ++r;
    if (r == list.m_records.size())
        return list; // nothing but comments
    const Record& first = list.m_records[r];
    auto column = [&list](Column c) -> int& { return list.m_columns[static_cast<int>(c)]; };
    static const std::pair<Column, std::vector<std::string>> kTitles[] = {
        {Column::Frequency,
         {"FREQUENCY", "FREQ", "FREQUENCYMHZ", "FREQMHZ", "MHZ", "RXFREQUENCY", "RXFREQ", "RECEIVEFREQUENCY",
          "OUTPUTFREQUENCY", "OUTPUT"}},
        {Column::Mode, {"MODE", "MODULATION"}},
        {Column::Match,
         {"MATCH", "TONE", "TONES", "CTCSSDCS", "SQUELCH", "NAC", "COLORCODE", "COLOURCODE", "CC", "RAN", "CODE",
          "TONECODE"}},
        {Column::Name, {"NAME", "ALPHATAG", "ALPHA", "CHANNELNAME", "CHANNEL", "LABEL"}},
        {Column::Description, {"DESCRIPTION", "DESC", "COMMENT", "COMMENTS", "NOTES", "NOTE", "REMARKS"}},
        {Column::Group, {"GROUP", "TAG", "CATEGORY", "SERVICE", "DEPARTMENT", "AGENCY"}},
    };
    // Each folded title takes the first column kind whose list holds it and that has no column
    // yet, so a repeated title keeps the leftmost column. In "Name,Alpha Tag", Name gets 0 and
    // "ALPHATAG" finds Name taken, leaving column 1 unmapped.
    for (std::size_t f = 0; f < first.m_fields.size(); ++f) {
        const std::string title = Folded(first.m_fields[f]);
        for (const auto& [c, titles] : kTitles) {
            if (column(c) < 0 && std::find(titles.begin(), titles.end(), title) != titles.end()) {
                column(c) = static_cast<int>(f);
                break;
            }
        }
    }
    const int firstLine = records[r].m_line;
    int64_t hz = 0;
    // With a header, data starts at the next record, and the header's width becomes the width of
    // added lines.
    if (column(Column::Frequency) >= 0) {
        list.m_headerRecord = static_cast<int>(r);
        list.m_fieldCount = first.m_fields.size();
        ++r;
        // Description alone is enough, because AddRecordRule falls back to it for the name.
        if (column(Column::Name) < 0 && column(Column::Description) < 0) {
            list.m_damaged = true;
            list.m_problems.push_back({firstLine, Text(Msg::ChannelNoNameColumn)});
            return list;
        }
    } else if (!first.m_fields.empty() && ReadMegahertz(first.m_fields[0], hz)) {
        // Clears any column a partial title match set, for example a data line whose text happened
        // to read "Name".
        std::fill(std::begin(list.m_columns), std::end(list.m_columns), -1);
        // Example: "145.300000,FM,CTCSS:88.5,Repeater,Ham" has 5 fields and takes the second
        // layout. r is not advanced, so this first line is read as a channel.
        if (first.m_fields.size() >= 8) {
            // A frequency database's table: Frequency, License, Type, Tone, Alpha Tag, Description, Mode, Tag.
            column(Column::Frequency) = 0;
            column(Column::Match) = 3;
            column(Column::Name) = 4;
            column(Column::Description) = 5;
            column(Column::Mode) = 6;
            column(Column::Group) = 7;
            list.m_fieldCount = 8;
        } else {
            column(Column::Frequency) = 0;
            column(Column::Mode) = 1;
            column(Column::Match) = 2;
            column(Column::Name) = 3;
            column(Column::Group) = 4;
            list.m_fieldCount = 5;
        }
    } else {
        // Neither a Frequency title nor a frequency in the first field leaves the layout unknown,
        // so the list is damaged.
        std::fill(std::begin(list.m_columns), std::end(list.m_columns), -1);
        list.m_damaged = true;
        list.m_problems.push_back({firstLine, Text(Msg::ChannelNoHeader)});
        return list;
    }
    // A rule index is stored only when AddRecordRule added a rule, so lines with problems keep -1
    // and Edited copies them as they are.
    for (; r < list.m_records.size(); ++r) {
        if (list.m_records[r].m_fields.empty() || blank(list.m_records[r]))
            continue;
        list.m_records[r].m_data = true;
        const std::size_t before = list.m_rules.size();
        list.AddRecordRule(list.m_records[r], records[r].m_line);
        if (list.m_rules.size() > before)
            list.m_recordRule[r] = static_cast<int>(before);
    }
    return list;
}

// Checks run in order, and the first failure adds one problem with the line and drops the record.
// UTF-8 is checked on the whole raw record, unmapped columns included.
void CChannelList::AddRecordRule(const Record& record, int line)
{
    // A column the list lacks, or one past the end of a short row, reads as empty.
    auto field = [this, &record](Column c) -> std::string_view {
        const int f = m_columns[static_cast<int>(c)];
        return f >= 0 && static_cast<std::size_t>(f) < record.m_fields.size()
                   ? Trim(record.m_fields[static_cast<std::size_t>(f)])
                   : std::string_view();
    };
    auto skip = [this, line](std::string text) { m_problems.push_back({line, std::move(text)}); };
    if (!IsUtf8(record.m_raw))
        return skip(Text(Msg::ChannelNotText));
    ChannelRule rule;
    rule.m_line = line;
    const std::string_view frequency = field(Column::Frequency);
    if (frequency.empty())
        return skip(Text(Msg::ChannelNoFrequency));
    if (!ReadMegahertz(frequency, rule.m_key.m_hz))
        return skip(Text(Msg::ChannelBadFrequency, {std::string(frequency)}));
    const std::string_view mode = field(Column::Mode);
    // An empty mode field means any mode; an unknown mode rejects the line rather than widening it
    // to any mode.
    if (!mode.empty()) {
        rule.m_key.m_mode = ModeOf(mode);
        if (rule.m_key.m_mode.empty())
            return skip(Text(Msg::ChannelBadMode, {std::string(mode)}));
    }
    rule.m_key.m_match = MatchOf(field(Column::Match));
    rule.m_name = std::string(field(Column::Name));
    if (rule.m_name.empty())
        rule.m_name = std::string(field(Column::Description));
    rule.m_group = std::string(field(Column::Group));
    // A group alone is enough; such a rule has an empty name.
    if (rule.m_name.empty() && rule.m_group.empty())
        return skip(Text(Msg::ChannelNoName));
    // Each Hz bucket lists rule indexes in the order the lines were read, which FindRule's
    // preference for the earliest rule needs.
    m_byHz[rule.m_key.m_hz].push_back(static_cast<int>(m_rules.size()));
    m_rules.push_back(std::move(rule));
}

// Example: rules at 145.3 MHz of (no mode), (DMR) and (DMR, CC:01), with an item of mode DMR whose
// Information holds "CC:01", give the third rule, with 3 conditions. With no "CC:01" the second
// wins, with 2.
int CChannelList::FindRule(std::string_view frequency, std::string_view mode, std::string_view information) const
{
    if (m_byHz.empty())
        return -1;
    int64_t hz = 0;
    if (!ReadMegahertz(frequency, hz))
        return -1;
    const auto found = m_byHz.find(hz);
    if (found == m_byHz.end())
        return -1;
    // The mode must equal the rule's ModeTable name exactly after trimming, case included. The
    // match needs only to appear somewhere in the Information.
    mode = Trim(mode);
    int best = -1;
    int bestConditions = 0;
    for (const int r : found->second) {
        const ChannelRule& rule = m_rules[static_cast<std::size_t>(r)];
        if (!rule.m_key.m_mode.empty() && rule.m_key.m_mode != mode)
            continue;
        if (!rule.m_key.m_match.empty() && information.find(rule.m_key.m_match) == std::string_view::npos)
            continue;
        // Strict > keeps the earliest of equal counts, and every rule has at least one condition,
        // so any fitting rule beats the starting 0.
        if (rule.Conditions() > bestConditions) {
            best = r;
            bestConditions = rule.Conditions();
        }
    }
    return best;
}

int CChannelList::FindRule(const LogItem& item) const
{
    // An item with fewer than kLogFieldCount fields gives -1 rather than reading fields it lacks.
    if (item.size() < static_cast<std::size_t>(kLogFieldCount))
        return -1;
    return FindRule(item[LogFrequency], item[LogMode], item[LogInformation]);
}

// Searches only the key's Hz bucket, in line order, so the first exact key wins.
int CChannelList::RuleOfKey(const ChannelKey& key) const
{
    const auto found = m_byHz.find(key.m_hz);
    if (found == m_byHz.end())
        return -1;
    for (const int r : found->second) {
        if (m_rules[static_cast<std::size_t>(r)].m_key == key)
            return r;
    }
    return -1;
}

const std::string& CChannelList::NameOf(int rule) const
{
    return rule >= 0 && static_cast<std::size_t>(rule) < m_rules.size() ? m_rules[static_cast<std::size_t>(rule)].m_name
                                                                        : kEmpty;
}

const std::string& CChannelList::GroupOf(int rule) const
{
    return rule >= 0 && static_cast<std::size_t>(rule) < m_rules.size()
               ? m_rules[static_cast<std::size_t>(rule)].m_group
               : kEmpty;
}

void CChannelList::AppendRulesOf(const LogList& all, std::vector<int32_t>& rules) const
{
    // A rules vector already as long as all is left alone; index i of rules always belongs to item
    // i of all.
    if (rules.size() >= all.size())
        return;
    rules.reserve(all.size());
    for (std::size_t i = rules.size(); i < all.size(); ++i)
        rules.push_back(FindRule(all[i]));
}

std::vector<std::string> CChannelList::Groups() const
{
    // The set drops repeats and sorts; empty groups are left out.
    std::set<std::string> groups;
    for (const ChannelRule& rule : m_rules) {
        if (!rule.m_group.empty())
            groups.insert(rule.m_group);
    }
    return {groups.begin(), groups.end()};
}

// Fields are joined by commas, each written by AppendCsvField, except a first field that starts
// with '#'.
std::string CChannelList::RecordText(const std::vector<std::string>& fields) const
{
    std::string line;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f > 0)
            line += ',';
        // A first field that would make the line a comment is quoted.
        if (f == 0 && !fields[f].empty() && fields[f][0] == '#')
            line += "\"" + fields[f] + "\"";
        else
            AppendCsvField(line, fields[f]);
    }
    return line;
}

// Takes the line's fields by value and returns them with the rule's values in the mapped columns;
// other columns are kept unchanged.
std::vector<std::string> CChannelList::FieldsFor(const ChannelRule& rule, std::vector<std::string> fields) const
{
    // The row is grown to reach the column even when the old text is kept, so a short row gains
    // its column; keepIf leaves the old text in place.
    auto set = [this, &fields](Column c, const std::string& value, bool keepIf) {
        const int f = m_columns[static_cast<int>(c)];
        if (f < 0)
            return;
        if (fields.size() <= static_cast<std::size_t>(f))
            fields.resize(static_cast<std::size_t>(f) + 1);
        if (!keepIf)
            fields[static_cast<std::size_t>(f)] = value;
    };
    auto old = [this, &fields](Column c) -> std::string_view {
        const int f = m_columns[static_cast<int>(c)];
        return f >= 0 && static_cast<std::size_t>(f) < fields.size() ? Trim(fields[static_cast<std::size_t>(f)])
                                                                     : std::string_view();
    };
    // A column that still says the same in the list's own words keeps them ("145.3", "FMN", "67.0 PL").
    int64_t oldHz = -1;
    // Example: an old "145.3" reads as 145300000, equal to the rule's hz, so it stays rather than
    // becoming "145.300000".
    const bool sameHz = ReadMegahertz(old(Column::Frequency), oldHz) && oldHz == rule.m_key.m_hz;
    // An empty old mode never counts as the same, but the rule's mode written then is empty too
    // whenever the old one read as any mode.
    const bool sameMode = !old(Column::Mode).empty() && ModeOf(old(Column::Mode)) == rule.m_key.m_mode;
    // When both are empty, MatchOf("") equals the rule's empty match, so the field is kept.
    const bool sameMatch = MatchOf(old(Column::Match)) == rule.m_key.m_match;
    set(Column::Frequency, MegahertzText(rule.m_key.m_hz), sameHz);
    set(Column::Mode, rule.m_key.m_mode, sameMode);
    set(Column::Match, rule.m_key.m_match, sameMatch);
    // The name goes to the Name column, or to Description when there is none, mirroring
    // AddRecordRule's fallback.
    if (m_columns[static_cast<int>(Column::Name)] >= 0)
        set(Column::Name, rule.m_name, false);
    else
        set(Column::Description, rule.m_name, false);
    set(Column::Group, rule.m_group, false);
    return fields;
}

std::string CChannelList::Edited(const ChannelKey* remove, const ChannelRule* set) const
{
    // Edits a copy, so this list is unchanged.
    CChannelList edited = *this;
    std::vector<std::string> lines;
    // Reached only for a list of nothing but comments or blank lines, or no text. The new header
    // goes after them.
    if (edited.m_headerRecord < 0 && edited.m_columns[static_cast<int>(Column::Frequency)] < 0) {
        // No channels yet: a file of our own columns, after what comments it has.
        edited.m_headerRecord = static_cast<int>(edited.m_records.size());
        edited.m_records.push_back({"", {"Frequency", "Mode", "Match", "Name", "Group"}, false});
        edited.m_recordRule.push_back(-1);
        edited.m_fieldCount = 5;
        for (int c = 0; c < static_cast<int>(Column::Count); ++c)
            edited.m_columns[c] = -1;
        edited.m_columns[static_cast<int>(Column::Frequency)] = 0;
        edited.m_columns[static_cast<int>(Column::Mode)] = 1;
        edited.m_columns[static_cast<int>(Column::Match)] = 2;
        edited.m_columns[static_cast<int>(Column::Name)] = 3;
        edited.m_columns[static_cast<int>(Column::Group)] = 4;
        edited.m_records.back().m_raw = edited.RecordText(edited.m_records.back().m_fields);
    }
    if (set != nullptr && edited.m_headerRecord >= 0) {
        // A header without a column the rule needs gets it at the end; the other lines read it as empty.
        Record& header = edited.m_records[static_cast<std::size_t>(edited.m_headerRecord)];
        // Only columns the rule uses are added. Older lines, having fewer fields, read the new
        // column as empty, that is, any mode or any match.
        auto need = [&](Column c, bool needed, const char* title) {
            if (!needed || edited.m_columns[static_cast<int>(c)] >= 0)
                return;
            edited.m_columns[static_cast<int>(c)] = static_cast<int>(header.m_fields.size());
            header.m_fields.emplace_back(title);
            header.m_raw = edited.RecordText(header.m_fields);
        };
        need(Column::Mode, !set->m_key.m_mode.empty(), "Mode");
        need(Column::Match, !set->m_key.m_match.empty(), "Match");
        need(Column::Group, !set->m_group.empty(), "Group");
        edited.m_fieldCount = header.m_fields.size();
    }

    // A record that gave no rule has no key and never matches.
    auto keyOf = [&edited](std::size_t r) -> const ChannelKey* {
        const int rule = edited.m_recordRule[r];
        return rule >= 0 ? &edited.m_rules[static_cast<std::size_t>(rule)].m_key : nullptr;
    };
    int target = -1;
    // Runs only when set is given. Pass 0 looks for the first line of set's own key and pass 1 for
    // the first line of remove's key; the first hit ends both loops. Example: remove is key A and
    // set is key B, with no line of B. The first line of A is rewritten with B's values, keeping
    // its other columns, and the other lines of A are dropped.
    for (int pass = 0; pass < 2 && target < 0 && set != nullptr; ++pass) {
        const ChannelKey* wanted = pass == 0 ? &set->m_key : remove;
        for (std::size_t r = 0; wanted != nullptr && r < edited.m_records.size() && target < 0; ++r) {
            if (keyOf(r) != nullptr && *keyOf(r) == *wanted)
                target = static_cast<int>(r);
        }
    }
    for (std::size_t r = 0; r < edited.m_records.size(); ++r) {
        Record& record = edited.m_records[r];
        // The target is tested before removal, so a rewritten line of remove's key is kept.
        if (static_cast<int>(r) == target) {
            record.m_fields = edited.FieldsFor(*set, record.m_fields);
            record.m_raw = edited.RecordText(record.m_fields);
        } else if (remove != nullptr && keyOf(r) != nullptr && *keyOf(r) == *remove) {
            continue;
        }
        lines.push_back(record.m_raw);
    }
    // The new line has m_fieldCount fields, as wide as the header or the first line's layout.
    if (set != nullptr && target < 0)
        lines.push_back(edited.RecordText(edited.FieldsFor(*set, std::vector<std::string>(edited.m_fieldCount))));

    // Every line, the last one included, gets the list's line end.
    auto join = [this](const std::vector<std::string>& all) {
        std::string text = m_bom ? "\xEF\xBB\xBF" : "";
        for (const std::string& line : all)
            text += line + m_lineEnd;
        return text;
    };
    std::string text = join(lines);
    // Only a list without a header is read again.
    const CChannelList again = edited.m_headerRecord < 0 ? Parse(text) : CChannelList();
    // Example: a database table of 8 fields loses its first channel, and the next data line has
    // only six fields. It would read as the 5-field layout, so the counts differ and a header is
    // inserted. Removing every channel also gives a field count of 0 and a header.
    if (edited.m_headerRecord < 0 &&
        (again.m_damaged || again.m_headerRecord >= 0 || again.m_fieldCount != edited.m_fieldCount)) {
        // A file without a header is read by the shape of its first line. When its first channel went and the line
        // now first would be read otherwise (or not at all), it gets the header of its columns, so that it reads as
        // before.
        std::vector<std::string> titles(edited.m_fieldCount);
        // Titles follow Column's order; columns the list does not map keep empty titles.
        const char* const kTitleOf[] = {"Frequency", "Mode", "Match", "Name", "Description", "Group"};
        for (int c = 0; c < static_cast<int>(Column::Count); ++c) {
            const int f = edited.m_columns[c];
            if (f >= 0 && static_cast<std::size_t>(f) < titles.size())
                titles[static_cast<std::size_t>(f)] = kTitleOf[c];
        }
        // The header goes after leading comments and blank lines, where Parse looks for it.
        std::size_t at = 0;
        while (at < lines.size() && (lines[at].empty() || lines[at][0] == '#'))
            ++at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), edited.RecordText(titles));
        text = join(lines);
    }
    return text;
}
