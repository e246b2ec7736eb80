#include "decode/RecordDecoder.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

constexpr const char* kCnv = "CnvLogData";
constexpr const char* kSetStart = "SetStartLog";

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

// "%Y/%m/%d %H:%M:%S" of when in local time; empty when it has no local form.
std::string LocalText(std::time_t when)
{
    std::tm tm{};
#ifdef _WIN32
    if (localtime_s(&tm, &when) != 0)
        return {};
#else
    if (localtime_r(&when, &tm) == nullptr)
        return {};
#endif
    char text[64];
    const size_t n = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &tm);
    return std::string(text, n);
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

template <typename... Args>
void Append(std::string& field, const char* fmt, Args... args)
{
    char text[32];
    const int n = std::snprintf(text, sizeof text, fmt, args...);
    if (n > 0)
        field.append(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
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
    const double t = static_cast<double>(pos) * kSecondsPerSample;

    // |t| stays below 5e14 for any 64-bit position, so the whole seconds fit an int64_t. The hundredths come from
    // the fraction alone: trunc(t) equals the 32-bit truncation wherever that exists and has no range limit.
    const int64_t w = static_cast<int64_t>(t);
    const int64_t hours = w / 3600 - (w / 86400) * 24;
    const int64_t minutes = w / 60 - (w / 3600) * 60;
    const int64_t seconds = w - (w / 60) * 60;
    const int hundredths = static_cast<int>((t - std::trunc(t)) * 100.0);
    char text[96];
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ":%02d", hours, minutes, seconds,
                  hundredths);
    item[LogAudioStart] = text;
    item.SetAudioDays(w / 86400);

    const uint32_t frequency = Big32(start + 3);
    if (frequency < 100000u || frequency > 3000000000u) {
        m_console->Printf("%s: freq error\n", kSetStart);
        return false;
    }
    std::snprintf(text, sizeof text, "%11.6lf", frequency / 1000000.0);
    item[LogFrequency] = text;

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
    item[LogStart] = LocalText(when);
    return true;
}

bool RecordDecoder::SetTermLog(LogItem& item, const uint8_t* start, const uint8_t* term, int64_t startPos,
                               int64_t termPos)
{
    const double len = PositionDifference(termPos, startPos) * kSecondsPerSample;
    char text[64];
    std::snprintf(text, sizeof text, "%7.3lf", len);
    item[LogAudioLength] = text;

    // |len| stays below 1e15 seconds, so neither the truncation nor the sum can leave the 64-bit range.
    std::time_t when = 0;
    if (StartTime(start, when))
        item[LogEnd] = LocalText(when + static_cast<std::time_t>(static_cast<int64_t>(len)));
    else
        item[LogEnd].clear();

    std::snprintf(text, sizeof text, "%04d", -static_cast<int>(term[3]));
    item[LogLevel] = text;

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
            Append(info, " DCS:%03o", unsigned{Little16(term + 14)});
        break;
    }
    case 2: { // P25
        const unsigned nac = Little16(term + 4);
        if (nac != 0)
            Append(info, "NAC:0x%03x ", nac);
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
            Append(info, "WC:%03d ", wc);
        if (hiwa != 0)
            Append(info, "HIWA:%05d ", hiwa);
        if (ran != 0)
            Append(info, "RAN:%03d ", ran);
        if (uc != 0)
            Append(info, "UC:%03d ", uc);
        break;
    }
    case 7: // YAESU
        info += term[4] == 1 ? "MODE:VW " : "MODE:DN ";
        break;
    case 8: // DMR
        Append(info, "CC:%02d ", int{Little16(term + 4)});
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
