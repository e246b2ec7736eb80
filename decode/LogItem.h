#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Field numbers of a log item.
enum LogField : int {
    LogStart = 0,
    LogEnd = 1,
    LogFrequency = 2,
    LogLevel = 3,
    LogMode = 4,
    LogInformation = 5,
    LogAudioStart = 6,
    LogAudioLength = 7,
};

inline constexpr int kLogFieldCount = 8;

// One received transmission: eight texts, indexed by LogField. Only the decoder ever gives an item another size
// (and puts it back to eight); everything else may rely on eight fields.
//
// The Audio Start text keeps only the hours within a day, as the list and the export show it; the whole days it
// drops are kept beside it, so that playback past 24 hours into a recording cuts the right audio.
class LogItem {
public:
    LogItem() : m_fields(kLogFieldCount) {}

    std::string& operator[](std::size_t i) { return m_fields[i]; }
    const std::string& operator[](std::size_t i) const { return m_fields[i]; }
    std::size_t size() const { return m_fields.size(); }
    void clear() { m_fields.clear(); }
    void resize(std::size_t n) { m_fields.resize(n); }

    // Whole days of the audio position that the Audio Start text leaves out; 0 below 24 hours.
    int64_t AudioDays() const { return m_audioDays; }
    void SetAudioDays(int64_t days) { m_audioDays = days; }

    bool operator==(const LogItem&) const = default;

private:
    std::vector<std::string> m_fields;
    int64_t m_audioDays = 0;
};

using LogList = std::vector<LogItem>;

// Column c of the list view and of the CSV export shows field kColumnOrder[c]: Information comes last.
inline constexpr int kColumnOrder[kLogFieldCount] = {0, 1, 2, 3, 4, 6, 7, 5};
// The list view's column titles, by column.
extern const char* const kColumnTitles[kLogFieldCount];

// Mode names by mode number 0 to 9 (0 is six blanks).
extern const char* const ModeTable[10];
// Analog sub-mode names by the sub-mode byte of a term record, 0 to 8.
extern const char* const AnalogModeTable[9];

// The mode number whose ModeTable name equals text byte for byte; 0 when none does.
int GetModeNo(std::string_view text);
