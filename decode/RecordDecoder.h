#pragma once

#include <cstdint>
#include <ctime>

#include "decode/Console.h"
#include "decode/LogItem.h"

// Seconds per sample: the double nearest 1/19200. Times are always position x this constant.
inline constexpr double kSecondsPerSample = 5.208333333333334e-5;

// Turns start ("--") and term ("DD") records into log items.
class RecordDecoder {
public:
    // Messages go to console, which must outlive the decoder.
    explicit RecordDecoder(Console& console) : m_console(&console) {}

    // Takes one complete frame (at least 44 readable bytes) with the sample position of its last byte. Returns true
    // when the frame was the term record that finished item; false otherwise, with a console message for a refused
    // record. item must be the same object from a start record to its term record.
    bool CnvLogData(const uint8_t* frame, int64_t pos, LogItem& item);

    // Decodes a 16-byte start record into item. Returns false, with a console message where one is due, for a
    // frequency, mode or date out of range.
    bool SetStartLog(LogItem& item, const uint8_t* start, int64_t pos);
    // Decodes a 44-byte term record. Returns false for an analog sub-mode above 8. Positions may lie anywhere in the
    // 64-bit range; End stays empty only if the start record's date has no local time.
    bool SetTermLog(LogItem& item, const uint8_t* start, const uint8_t* term, int64_t startPos, int64_t termPos);
    // True when all are in range; else false with a "ValTime:..." message naming the first value refused.
    bool ValTime(int month, int day, int hour, int minute, int second);
    // True when every byte is a letter, digit, '/', '-' or blank; else false (with a message below 0x80).
    bool ValText(const char* text, int len);

    // Back to the state of a new decoder (idle).
    void Reset();
    // 0 idle, 1 start pending.
    int GetPairingState() const { return m_pairing; }

private:
    Console* m_console;
    int m_pairing = 0;
    uint8_t m_start[16] = {};
    int64_t m_startPos = 0;
    uint8_t m_term[44] = {};
    // The last start record's date and its conversion, for the term record that follows it; used once.
    uint8_t m_whenDate[6] = {};
    std::time_t m_when = 0;
    bool m_whenKnown = false;
};

// Names the system's time zone file in TZ when TZ is unset, before any thread starts. Times are the same either way,
// but with TZ unset the C library looks at /etc/localtime again on every conversion, which costs a load about a
// tenth of its time. Call it at program start; it changes nothing when TZ is set. On Windows it only has the C
// runtime read the zone at once.
void PinLocalTimeZone();

// The process-wide decoder the window program uses, writing to Console::Process().
RecordDecoder& ProcessRecordDecoder();
bool CnvLogData(const uint8_t* frame, int64_t pos, LogItem& item);
