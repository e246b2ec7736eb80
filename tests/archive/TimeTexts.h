#pragma once

#include <string>
#include <vector>

// Texts given as a From or To time, and whether they are a time: one table for the two readers of a time range,
// kolvane-cli's --from and --to and the archive window's From and To, which follow one rule
// (CArchiveFilter::RangeError).
struct TimeTextCase {
    const char* name;
    std::string text;
    bool accepted;
};

inline const std::vector<TimeTextCase>& TimeTextCases()
{
    static const std::vector<TimeTextCase> cases = {
        {"Year", "2024", true},
        {"Month", "2024/06", true},
        {"Hour", "2024/06/30 12", true},
        {"Whole", "2024/06/30 12:05:59", true},
        {"LeapDay", "2024/02/29", true},
        {"MonthOneDigit", "2024/6", false},
        {"Month13", "2024/13", false},
        {"Day31OfJune", "2024/06/31", false},
        {"LeapDayOfCommonYear", "2023/02/29", false},
        {"Hour24", "2024/06/01 24", false},
        {"EndsOnSlash", "2024/06/", false},
        {"BlankBefore", " 2024/06", false},
        {"BlankAfter", "2024/06 ", false},
        {"Dashes", "2024-06", false},
        {"TBeforeTheHour", "2024/06/01T12", false},
        {"WideDigits", "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94", false},
        {"Word", "June", false},
    };
    return cases;
}
