/*
 * Checks and applies the Start-time bounds and mode flags of an archive search. A bound is first
 * checked character by character against a fixed form, then field by field against real dates.
 * After that it is compared as plain text, which keeps time order because every field has a fixed
 * width of digits.
 */
#include "archive/ArchiveFilter.h"

#include <cstddef>
#include <iterator>
#include <utility>

#include "lang/Messages.h"

namespace {

// Each '0' marks a place for a digit; every other character must appear exactly as it stands.
constexpr std::string_view kTimeForm = "0000/00/00 00:00:00";

// The fields of the Start text's form: where each starts, and its width.
struct TimeField {
    std::size_t start;
    std::size_t width;
};
constexpr TimeField kTimeFields[] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};

int FieldValue(std::string_view text, const TimeField& field)
{
    int value = 0;
    for (std::size_t i = field.start; i < field.start + field.width; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

int DaysIn(int year, int month)
{
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

CArchiveFilter::CArchiveFilter()
{
    m_filter.SetDefault();
}

void CArchiveFilter::SetChannels(std::shared_ptr<const CChannelList> channels)
{
    m_channelsHeld = std::move(channels);
    // The filter's raw pointer stays valid while this object, or any copy sharing m_channelsHeld,
    // lives.
    m_filter.m_channels = m_channelsHeld.get();
}

bool CArchiveFilter::IsTimePrefix(std::string_view text)
{
    if (text.empty() || text.size() > kTimeForm.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char form = kTimeForm[i];
        const char c = text[i];
        if (form == '0' ? !(c >= '0' && c <= '9') : c != form)
            return false;
    }
    // It ends where a field ends: a part of a field, or a separator with no field after it, is the start of no
    // time.
    std::size_t fields = 0;
    // Counts the fields that fit wholly in text: "2024/06/3" has two, ending at 7 rather than at
    // its length 9, so it is refused.
    while (fields < std::size(kTimeFields) && kTimeFields[fields].start + kTimeFields[fields].width <= text.size())
        ++fields;
    if (fields == 0 || kTimeFields[fields - 1].start + kTimeFields[fields - 1].width != text.size())
        return false;
    const int limits[][2] = {{0, 9999}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}};
    for (std::size_t f = 0; f < fields; ++f) {
        const int value = FieldValue(text, kTimeFields[f]);
        if (value < limits[f][0] || value > limits[f][1])
            return false;
    }
    // A day is checked against its month only when month and day are both present: "2023/02/29"
    // fails because February 2023 has 28 days.
    return fields < 3 || FieldValue(text, kTimeFields[2]) <=
                             DaysIn(FieldValue(text, kTimeFields[0]), FieldValue(text, kTimeFields[1]));
}

std::string CArchiveFilter::TimeError(std::string_view name, std::string_view text)
{
    if (IsTimePrefix(text))
        return {};
    return Text(Msg::ArchiveTimeWanted, {name, text});
}

std::string CArchiveFilter::RangeError(std::string_view fromName, std::string_view toName) const
{
    if (!m_from.empty() && !IsTimePrefix(m_from))
        return TimeError(fromName, m_from);
    if (!m_to.empty() && !IsTimePrefix(m_to))
        return TimeError(toName, m_to);
    return {};
}

bool CArchiveFilter::Check(std::string& error) const
{
    error = RangeError("--from", "--to");
    if (!error.empty())
        return false;
    if (m_filter.m_levelL > m_filter.m_levelH) {
        error = "level L > level H";
        return false;
    }
    return true;
}

uint32_t CArchiveFilter::ModeMask() const
{
    uint32_t mask = 0;
    for (int mode = 0; mode <= 9; ++mode) {
        // Mode 0 (no known mode) reads flag 0, the same flag as mode 1; mode m from 1 to 9 reads
        // flag m-1, so bits 0 and 1 are always set together.
        const int flag = mode == 0 ? 0 : mode - 1;
        if (m_filter.m_modeFlag[flag] == 1)
            mask |= uint32_t{1} << mode;
    }
    return mask;
}

bool CArchiveFilter::InTimeRange(std::string_view start) const
{
    if (!m_from.empty() && start < std::string_view(m_from))
        return false;
    // Only as many characters of start as To has are compared, so To "2024/06" keeps "2024/06/30
    // 23:59:59".
    return m_to.empty() || start.substr(0, m_to.size()) <= std::string_view(m_to);
}

std::string CArchiveFilter::AfterPrefix(std::string_view to)
{
    std::string after(to);
    // Trailing 0xFF bytes cannot be raised, so they are dropped and the byte before them is raised
    // instead: "ab\xFF" gives "ac".
    while (!after.empty() && static_cast<unsigned char>(after.back()) == 0xFF)
        after.pop_back();
    if (!after.empty())
        after.back() = static_cast<char>(static_cast<unsigned char>(after.back()) + 1);
    return after;
}
