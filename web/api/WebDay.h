#pragma once

#include <cstddef>
#include <string>

#include "archive/ArchiveFilter.h"

class CArchive;

// The timeline of one day: every item whose Start lies on day ("YYYY/MM/DD"), each with whether filter keeps it.
// At most this many items; the answer says when there were more.
constexpr std::size_t kMaxDayItems = 200000;

// Writes the day's JSON to body: {"date", "items": [[ID, START_SECONDS, END_SECONDS, MODE_NUMBER, LEVEL, SHOWN],
// ...], "truncated"}, the seconds counted from the day's midnight (an End on a later day past 86400; an End that is
// no time ends where the item starts), the mode as the index of its caption (-1: none), the level a number or null.
// At most maxItems items; truncated is true when the day has more. Returns false with error ("PATH: ...") when the
// archive could not be read.
bool DayJson(CArchive& archive, const std::string& day, const CArchiveFilter& filter, std::string& body,
             std::string& error, std::size_t maxItems = kMaxDayItems);
