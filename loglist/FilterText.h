#pragma once

#include <span>
#include <string>
#include <string_view>

#include "lang/Language.h"
#include "loglist/LogFilter.h"

// The filter's values as a user types them (kolvane-cli's --modes and --level, the browser's modes and level), read
// by one rule and refused with the same words wherever they come from.

// The mode check box captions of the window, by mode flag index (mode number - 1).
std::span<const std::string_view> ModeCaptions();
// The captions one after another, parted by separator ("ANALOG,P25,...").
std::string ModeCaptionList(std::string_view separator);

// Reads a comma-separated list of mode captions (any letter case) into filter's mode flags: the modes named on,
// every other off; an empty list turns every mode off. Returns empty on success; otherwise the message in language
// ("unknown mode 'X' for --modes (use ...)"), naming the first caption that is none, with filter's mode flags then
// in no particular state.
std::string ReadModes(std::string_view list, CLogFilter& filter, Language language);

// Reads "L:H", two whole numbers with L <= H, into filter's level range and turns the level test on. Returns empty
// on success; otherwise the message in language (the form wanted, or L above H), filter left as it was.
std::string ReadLevel(std::string_view range, CLogFilter& filter, Language language);
