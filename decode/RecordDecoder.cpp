#include "decode/RecordDecoder.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string_view>

namespace {

constexpr const char* kCnv = "CnvLogData";
constexpr const char* kSetStart = "SetStartLog";
// Where the date (year, month, day, hour, minute, second) lies in a start record.
constexpr std::size_t kDateOffset = 8;

bool IsHeader(const uint8_t* frame, uint8_t c)
{
    return frame[0] == c && frame[1] == c;
}

uint16_t Little16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Big32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The start record's date as an absolute time. The receiver logs its own wall clock, so the date is read in the
// computer's time zone with daylight saving decided from the date itself; mktime also carries a day beyond the
// month's length into the next month. Returns false when the C library cannot represent the date.
bool StartTime(const uint8_t* start, std::time_t& when)
{
    std::tm tm{};
    tm.tm_year = start[8] + 2000 - 1900;
    tm.tm_mon = start[9] - 1;
    tm.tm_mday = start[10];
    tm.tm_hour = start[11];
    tm.tm_min = start[12];
    tm.tm_sec = start[13];
    tm.tm_isdst = -1;
    when = std::mktime(&tm);
    return when != static_cast<std::time_t>(-1);
}

// Writes value (0 to 99) as two digits at text.
char* TwoDigits(char* text, int value)
{
    text[0] = static_cast<char>('0' + value / 10);
    text[1] = static_cast<char>('0' + value % 10);
    return text + 2;
}

// Puts "%Y/%m/%d %H:%M:%S" of when in local time into text (its storage reused from item to item); empty when it has
// no local form. A four-digit year, which every
// receiver date gives, is written here digit by digit: strftime walks its format and the locale for each field, a
// cost paid twice for every item of a load. Other years keep strftime's own form.
void LocalText(std::time_t when, std::string& text)
{
    text.clear();
    std::tm tm{};
#ifdef _WIN32
    if (localtime_s(&tm, &when) != 0)
        return;
#else
    if (localtime_r(&when, &tm) == nullptr)
        return;
#endif
    const int64_t year = int64_t{tm.tm_year} + 1900;
    if (year >= 1000 && year <= 9999) {
        char digits[19];
        char* p = TwoDigits(digits, static_cast<int>(year / 100));
        p = TwoDigits(p, static_cast<int>(year % 100));
        *p++ = '/';
        p = TwoDigits(p, tm.tm_mon + 1);
        *p++ = '/';
        p = TwoDigits(p, tm.tm_mday);
        *p++ = ' ';
        p = TwoDigits(p, tm.tm_hour);
        *p++ = ':';
        p = TwoDigits(p, tm.tm_min);
        *p++ = ':';
        p = TwoDigits(p, tm.tm_sec);
        text.assign(digits, static_cast<size_t>(p - digits));
        return;
    }
    char formatted[64];
    text.assign(formatted, std::strftime(formatted, sizeof formatted, "%Y/%m/%d %H:%M:%S", &tm));
}

// term - start without signed overflow: positions handed in by callers may lie anywhere in the 64-bit range.
double PositionDifference(int64_t term, int64_t start)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    if ((start < 0 && term > kMax + start) || (start > 0 && term < kMin + start))
        return static_cast<double>(term) - static_cast<double>(start);
    return static_cast<double>(term - start);
}

// Appends prefix, value in base (zero-padded to at least width digits, lower-case letters) and suffix: what
// "%0<width>d", "%0<width>o" and "%0<width>x" give, without snprintf's cost, for the 16-bit values of a term record.
void AppendNumber(std::string& field, std::string_view prefix, unsigned value, int width, unsigned base,
                  std::string_view suffix)
{
    char digits[24];
    char* const end = digits + sizeof digits;
    char* p = end;
    do {
        *--p = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    while (end - p < width)
        *--p = '0';
    field += prefix;
    field.append(p, static_cast<size_t>(end - p));
    field += suffix;
}

} // namespace

bool RecordDecoder::CnvLogData(const uint8_t* frame, int64_t pos, LogItem& item)
{
    if (item.size() != kLogFieldCount) {
        m_console->Printf("%s:logitem resize!\n", kCnv);
        item.clear();
        item.resize(kLogFieldCount);
    }

    if (m_pairing == 0) {
        for (size_t i = 0; i < kLogFieldCount; ++i)
            item[i].clear();
        item.SetAudioDays(0);
        if (IsHeader(frame, '-')) {
            std::memcpy(m_start, frame, sizeof m_start);
            if (SetStartLog(item, m_start, pos)) {
                m_startPos = pos;
                m_pairing = 1;
            } else {
                m_console->Printf("%s: header format error\n", kCnv);
            }
        } else if (IsHeader(frame, 'D')) {
            m_console->Printf("%s: start header error\n", kCnv);
        } else {
            m_console->Printf("%s: unknown header\n", kCnv);
        }
        return false;
    }

    bool finished = false;
    if (IsHeader(frame, 'D')) {
        std::memcpy(m_term, frame, sizeof m_term);
        finished = SetTermLog(item, m_start, m_term, m_startPos, pos);
        if (!finished)
            m_console->Printf("%s: term fromat error\n", kCnv);
    } else {
        // A second start before the term loses both: the receiver missed the end of the first transmission.
        m_console->Printf("%s: no term\n", kCnv);
    }
    m_pairing = 0;
    return finished;
}

bool RecordDecoder::SetStartLog(LogItem& item, const uint8_t* start, int64_t pos)
{
    m_whenKnown = false;
    const double t = static_cast<double>(pos) * kSecondsPerSample;

    // |t| stays below 5e14 for any 64-bit position, so the whole seconds fit an int64_t. The hundredths come from
    // the fraction alone: trunc(t) equals the 32-bit truncation wherever that exists and has no range limit.
    const int64_t w = static_cast<int64_t>(t);
    const int64_t hours = w / 3600 - (w / 86400) * 24;
    const int64_t minutes = w / 60 - (w / 3600) * 60;
    const int64_t seconds = w - (w / 60) * 60;
    const int hundredths = static_cast<int>((t - std::trunc(t)) * 100.0);
    if (w >= 0 && hundredths >= 0 && hundredths < 100) {
        // The common case, a position within the recording, in digits; snprintf takes far longer.
        char digits[11];
        char* p = TwoDigits(digits, static_cast<int>(hours));
        *p++ = ':';
        p = TwoDigits(p, static_cast<int>(minutes));
        *p++ = ':';
        p = TwoDigits(p, static_cast<int>(seconds));
        *p++ = ':';
        p = TwoDigits(p, hundredths);
        item[LogAudioStart].assign(digits, static_cast<size_t>(p - digits));
    } else {
        char text[96];
        std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ":%02d", hours, minutes, seconds,
                      hundredths);
        item[LogAudioStart] = text;
    }
    item.SetAudioDays(w / 86400);

    const uint32_t frequency = Big32(start + 3);
    if (frequency < 100000u || frequency > 3000000000u) {
        m_console->Printf("%s: freq error\n", kSetStart);
        return false;
    }
    // "%11.6lf" of the megahertz: the hertz are a whole number, so the six decimals are exactly its last six digits.
    char digits[11];
    char* const end = digits + sizeof digits;
    char* p = end;
    uint32_t rest = frequency;
    for (int i = 0; i < 6; ++i, rest /= 10)
        *--p = static_cast<char>('0' + rest % 10);
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (p != digits)
        *--p = ' ';
    item[LogFrequency].assign(digits, sizeof digits);

    const int mode = start[7];
    if (mode == 0 || mode >= 9)
        return false;
    item[LogMode] = ModeTable[mode];

    if (!ValTime(start[9], start[10], start[11], start[12], start[13])) {
        m_console->Printf("%s: date error\n", kSetStart);
        return false;
    }
    std::time_t when = 0;
    if (!StartTime(start, when)) {
        m_console->Printf("%s: date error\n", kSetStart);
        return false;
    }
    std::memcpy(m_whenDate, start + kDateOffset, sizeof m_whenDate);
    m_when = when;
    m_whenKnown = true;
    LocalText(when, item[LogStart]);
    return true;
}

bool RecordDecoder::SetTermLog(LogItem& item, const uint8_t* start, const uint8_t* term, int64_t startPos,
                               int64_t termPos)
{
    const double len = PositionDifference(termPos, startPos) * kSecondsPerSample;
    // "%7.3lf": to_chars rounds exactly as printf does in the C locale, which the programs keep for numbers.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, len, std::chars_format::fixed, 3);
    const auto length = written.ec == std::errc() ? static_cast<size_t>(written.ptr - text) : 0;
    std::string& lengthText = item[LogAudioLength];
    lengthText.assign(length < 7 ? 7 - length : 0, ' ');
    lengthText.append(text, length);

    // The term record follows its start record, whose date was just converted: mktime is the dearest call of an
    // item, so the conversion is taken over when the date is the same.
    std::time_t when = 0;
    const bool converted = m_whenKnown && std::memcmp(start + kDateOffset, m_whenDate, sizeof m_whenDate) == 0;
    m_whenKnown = false;
    if (converted)
        when = m_when;
    // |len| stays below 1e15 seconds, so neither the truncation nor the sum can leave the 64-bit range.
    if (converted || StartTime(start, when))
        LocalText(when + static_cast<std::time_t>(static_cast<int64_t>(len)), item[LogEnd]);
    else
        item[LogEnd].clear();

    // "%04d" of the negated level byte.
    const int level = term[3];
    char levelText[4] = {level == 0 ? '0' : '-', static_cast<char>('0' + level / 100),
                         static_cast<char>('0' + level / 10 % 10), static_cast<char>('0' + level % 10)};
    item[LogLevel].assign(levelText, sizeof levelText);

    std::string& info = item[LogInformation];
    switch (start[7]) {
    case 1: { // ANALOG
        const int subMode = term[4];
        if (subMode > 8) {
            m_console->Write("Analog mode error\n");
            return false;
        }
        info = AnalogModeTable[subMode];
        if (term[5] == 1) {
            // The tone text ends at a zero byte or, at the latest, with the record.
            const char* tone = reinterpret_cast<const char*>(term + 6);
            info += " CTCSS:";
            info.append(tone, strnlen(tone, sizeof m_term - 6));
        }
        if (term[12] == 1)
            AppendNumber(info, " DCS:", Little16(term + 14), 3, 8, "");
        break;
    }
    case 2: { // P25
        const unsigned nac = Little16(term + 4);
        if (nac != 0)
            AppendNumber(info, "NAC:0x", nac, 3, 16, " ");
        break;
    }
    case 3: { // D-STAR
        const char* message = reinterpret_cast<const char*>(term + 4);
        if (ValText(message, 37))
            info.assign(message, 37);
        else
            info.clear();
        break;
    }
    case 5: { // T98/NXDN: shown in the receiver's order, not the record's
        const int wc = Little16(term + 4);
        const int ran = Little16(term + 6);
        const int hiwa = Little16(term + 8);
        const int uc = Little16(term + 10);
        // 228 is the receiver's "no wide-area code" value.
        if (wc != 0 && wc != 228)
            AppendNumber(info, "WC:", static_cast<unsigned>(wc), 3, 10, " ");
        if (hiwa != 0)
            AppendNumber(info, "HIWA:", static_cast<unsigned>(hiwa), 5, 10, " ");
        if (ran != 0)
            AppendNumber(info, "RAN:", static_cast<unsigned>(ran), 3, 10, " ");
        if (uc != 0)
            AppendNumber(info, "UC:", static_cast<unsigned>(uc), 3, 10, " ");
        break;
    }
    case 7: // YAESU
        info += term[4] == 1 ? "MODE:VW " : "MODE:DN ";
        break;
    case 8: // DMR
        AppendNumber(info, "CC:", Little16(term + 4), 2, 10, " ");
        break;
    default: // EJ-47, dPMR: nothing to show
        break;
    }
    return true;
}

bool RecordDecoder::ValTime(int month, int day, int hour, int minute, int second)
{
    if (month < 1 || month > 12) {
        m_console->Printf("ValTime:month[%d]\n", month);
        return false;
    }
    // The day is not held against the month's length: the date conversion carries it over.
    if (day < 1 || day > 31) {
        m_console->Printf("ValTime:day[%d]\n", day);
        return false;
    }
    if (hour < 0 || hour > 23) {
        m_console->Printf("ValTime:hour[%d]\n", hour);
        return false;
    }
    if (minute < 0 || minute > 59) {
        m_console->Printf("ValTime:min[%d]\n", minute);
        return false;
    }
    if (second < 0 || second > 59) {
        m_console->Printf("ValTime:sec[%d]\n", second);
        return false;
    }
    return true;
}

bool RecordDecoder::ValText(const char* text, int len)
{
    for (int i = 0; i < len; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c >= 0x80)
            return false;
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                             c == '-' || c == ' ';
        if (!allowed) {
            m_console->Printf("ValText:%d [%c] 0x%02x\n", i, c, unsigned{c});
            return false;
        }
    }
    return true;
}

void RecordDecoder::Reset()
{
    m_pairing = 0;
    std::memset(m_start, 0, sizeof m_start);
    m_startPos = 0;
    std::memset(m_term, 0, sizeof m_term);
    m_whenKnown = false;
}

RecordDecoder& ProcessRecordDecoder()
{
    static RecordDecoder decoder(Console::Process());
    return decoder;
}

bool CnvLogData(const uint8_t* frame, int64_t pos, LogItem& item)
{
    return ProcessRecordDecoder().CnvLogData(frame, pos, item);
}

void PinLocalTimeZone()
{
#ifdef _WIN32
    // The C runtime reads the zone once, from TZ or else from the system's settings; there is no file to pin.
    _tzset();
#else
    if (std::getenv("TZ") == nullptr)
        ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
#endif
}
