#include "archive/ArchiveSchema.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "archive/ArchiveStatement.h"
#include "decode/TextNumber.h"

namespace archive_schema {

// Schema version 2. head_hash holds the XXH3 hash of the recording's whole content, which tells a moved recording
// from another of the same size (earlier builds kept the hash of the first MiB there: the same value for recordings
// up to a MiB; a longer recording indexed by such a build and moved later matches nothing, so it is indexed as new
// under its new path and its old entry marked missing, never taken for another). A recording keeps the smallest and
// the largest Start text of its items, so its items are found (to be replaced or removed) in that run of the item
// table without an index of their own.
//
// A channel is one distinct Frequency, Mode and Information text: a busy receiver hears a few thousand, so a text
// filter is matched once per channel rather than once per item. items counts the channel's items; a channel stays
// in the dictionary when its last item goes (so an id once read stays right for every connection).
//
// Items are kept in the order of their Start text (the order of every search), so a range of times is one run of
// the table; key is the recording's id times 2^32 plus the item's row in the recording's list. item_channel reads
// one channel's items in Start order, with their level, so a count with a level filter needs nothing else. The texts are blobs, stored and compared byte for byte as the decoder wrote
// them; end_text holds the seconds from Start (EndSeconds) or the text packed against start_text (PackEnd), and level, audio_start and audio_length hold a number
// instead of a text the number's form gives back byte for byte (PackText): the columns have no type, so SQLite keeps
// each value as it is given.
//
// channel_day holds, per channel and day (DayOf the Start text), the count, the airtime in thousandths of a second,
// the smallest Start, the largest End and the level range of its items: counts and summaries without a level filter
// read these rows instead of the items. day holds the number of items of each day. Both are kept by the store in
// the transaction that writes the items.
const char* const kRecordingTable = R"SQL(
CREATE TABLE recording(
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  modified_ns INTEGER NOT NULL,
  head_hash INTEGER NOT NULL,
  state INTEGER NOT NULL,
  missing INTEGER NOT NULL,
  message TEXT NOT NULL,
  items INTEGER NOT NULL,
  first_start BLOB NOT NULL,
  last_start BLOB NOT NULL
);
)SQL";

const char* const kItemTables = R"SQL(
CREATE TABLE channel(
  id INTEGER PRIMARY KEY,
  frequency BLOB NOT NULL,
  mode BLOB NOT NULL,
  information BLOB NOT NULL,
  mode_no INTEGER NOT NULL,
  items INTEGER NOT NULL,
  UNIQUE(frequency, mode, information)
);
CREATE TABLE item(
  start_text BLOB NOT NULL,
  key INTEGER NOT NULL,
  channel INTEGER NOT NULL,
  end_text NOT NULL,
  level NOT NULL,
  audio_start NOT NULL,
  audio_length NOT NULL,
  level_value REAL,
  audio_days INTEGER NOT NULL,
  PRIMARY KEY(start_text, key)
) WITHOUT ROWID;
CREATE TABLE channel_day(
  channel INTEGER NOT NULL,
  day BLOB NOT NULL,
  count INTEGER NOT NULL,
  airtime_ms INTEGER NOT NULL,
  first_start BLOB NOT NULL,
  last_end BLOB NOT NULL,
  level_min INTEGER NOT NULL,
  level_max INTEGER NOT NULL,
  PRIMARY KEY(channel, day)
) WITHOUT ROWID;
CREATE TABLE day(
  day BLOB PRIMARY KEY,
  items INTEGER NOT NULL
) WITHOUT ROWID;
)SQL";

const char* const kItemIndex = R"SQL(
CREATE INDEX item_channel ON item(channel, start_text, level_value);
)SQL";

std::string PackEnd(std::string_view start, std::string_view end)
{
    std::size_t shared = 0;
    const std::size_t most = std::min<std::size_t>({start.size(), end.size(), 255});
    while (shared < most && start[shared] == end[shared])
        ++shared;
    std::string packed(1, static_cast<char>(shared));
    packed.append(end.substr(shared));
    return packed;
}

void UnpackEnd(std::string_view start, std::string_view packed, std::string& end)
{
    if (packed.empty()) {
        end.clear();
        return;
    }
    const std::size_t shared = std::min<std::size_t>(static_cast<unsigned char>(packed[0]), start.size());
    end.assign(start.substr(0, shared));
    end.append(packed.substr(1));
}

namespace {

// Days since 1970/01/01 of a date in the proleptic Gregorian calendar, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// The seconds since 1970 of a time in the form "YYYY/MM/DD hh:mm:ss"; false for any other text.
bool TimeSeconds(std::string_view text, int64_t& seconds)
{
    constexpr std::string_view kForm = "0000/00/00 00:00:00";
    if (text.size() != kForm.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kForm[i] == '0' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != kForm[i])
            return false;
    }
    const auto number = [&](std::size_t at, std::size_t width) {
        int64_t value = 0;
        for (std::size_t i = at; i < at + width; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    seconds = DaysFromCivil(number(0, 4), number(5, 2), number(8, 2)) * 86400 + number(11, 2) * 3600 +
              number(14, 2) * 60 + number(17, 2);
    return true;
}

// Appends value in at least width digits, zeros in front.
void AppendDigits(std::string& text, int64_t value, int width)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 20);
    while (count < width)
        digits[count++] = '0';
    while (count > 0)
        text += digits[--count];
}

void TimeText(int64_t seconds, std::string& text)
{
    int64_t y = 0, m = 0, d = 0;
    const int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const int64_t rest = seconds - days * 86400;
    CivilFromDays(days, y, m, d);
    text.clear();
    if (y < 0 || y > 9999) {
        // Outside the four-digit years no End of the form is kept as seconds; whatever it is, a text.
        text.assign(1, '?');
        return;
    }
    AppendDigits(text, y, 4);
    text += '/';
    AppendDigits(text, m, 2);
    text += '/';
    AppendDigits(text, d, 2);
    text += ' ';
    AppendDigits(text, rest / 3600, 2);
    text += ':';
    AppendDigits(text, rest / 60 % 60, 2);
    text += ':';
    AppendDigits(text, rest % 60, 2);
}

} // namespace

bool EndSeconds(std::string_view start, std::string_view end, int64_t& seconds)
{
    int64_t from = 0;
    int64_t to = 0;
    if (!TimeSeconds(start, from) || !TimeSeconds(end, to) || to < from || to - from > (int64_t{1} << 31))
        return false;
    // Only what gives the text back: a day that is no day of its month ("2024/02/30") is kept as text.
    std::string again;
    TimeText(to, again);
    if (again != end)
        return false;
    seconds = to - from;
    return true;
}

void BindEnd(CArchiveStatement& statement, int index, std::string_view start, std::string_view end)
{
    int64_t seconds = 0;
    if (EndSeconds(start, end, seconds))
        statement.BindInt(index, seconds);
    else
        statement.BindBlob(index, PackEnd(start, end));
}

void ColumnEnd(const CArchiveStatement& statement, int column, std::string_view start, std::string& end)
{
    int64_t from = 0;
    if (statement.IsInt(column) && TimeSeconds(start, from)) {
        TimeText(from + statement.Int(column), end);
        return;
    }
    std::string packed;
    statement.BytesInto(column, packed);
    UnpackEnd(start, packed, end);
}

void UnpackText(PackedText kind, int64_t packed, std::string& text)
{
    text.clear();
    switch (kind) {
    case PackedText::Level: // "%04d"
        if (packed < 0) {
            text += '-';
            AppendDigits(text, -packed, 3);
        } else {
            AppendDigits(text, packed, 4);
        }
        break;
    case PackedText::AudioStart: // "%02d:%02d:%02d:%02d" of hours, minutes, seconds and hundredths
        if (packed < 0)
            packed = 0;
        AppendDigits(text, packed / 360000, 2);
        text += ':';
        AppendDigits(text, packed / 6000 % 60, 2);
        text += ':';
        AppendDigits(text, packed / 100 % 60, 2);
        text += ':';
        AppendDigits(text, packed % 100, 2);
        break;
    case PackedText::AudioLength: { // "%7.3f" of the thousandths
        std::string number;
        if (packed < 0)
            number += '-';
        const int64_t magnitude = packed < 0 ? -packed : packed;
        AppendDigits(number, magnitude / 1000, 1);
        number += '.';
        AppendDigits(number, magnitude % 1000, 3);
        if (number.size() < 7)
            text.assign(7 - number.size(), ' ');
        text += number;
        break;
    }
    }
}

bool PackText(PackedText kind, std::string_view text, int64_t& packed)
{
    if (text.empty() || text.size() > 16)
        return false;
    int64_t candidate = 0;
    if (kind == PackedText::AudioStart) {
        // hh:mm:ss:cc, two digits each.
        if (text.size() != 11)
            return false;
        int64_t fields[4] = {};
        for (int f = 0; f < 4; ++f) {
            const char high = text[static_cast<std::size_t>(f * 3)];
            const char low = text[static_cast<std::size_t>(f * 3 + 1)];
            if (high < '0' || high > '9' || low < '0' || low > '9')
                return false;
            fields[f] = (high - '0') * 10 + (low - '0');
        }
        candidate = ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * 100 + fields[3];
    } else {
        const double value = ReadNumber(text) * (kind == PackedText::AudioLength ? 1000.0 : 1.0);
        if (!std::isfinite(value) || std::fabs(value) > 1e12)
            return false;
        candidate = std::llround(value);
    }
    std::string again;
    UnpackText(kind, candidate, again);
    if (again != text)
        return false;
    packed = candidate;
    return true;
}

void BindPacked(CArchiveStatement& statement, int index, PackedText kind, std::string_view text)
{
    int64_t packed = 0;
    if (PackText(kind, text, packed))
        statement.BindInt(index, packed);
    else
        statement.BindBlobInPlace(index, text);
}

void ColumnText(const CArchiveStatement& statement, int column, PackedText kind, std::string& text)
{
    if (statement.IsInt(column))
        UnpackText(kind, statement.Int(column), text);
    else
        statement.BytesInto(column, text);
}

} // namespace archive_schema
