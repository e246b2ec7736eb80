/*
 * Turns the user's texts for modes and level into CLogFilter settings. ReadModes splits the list
 * at commas and matches each name against kModeCaptions, ignoring letter case, setting the flag at
 * the matching caption's index. ReadLevel splits at the first colon and reads both sides with
 * ReadWholeNumber. Both return an empty string on success, or otherwise a message from TextIn.
 */
#include "loglist/FilterText.h"

#include <cstddef>
#include <iterator>

#include "decode/TextNumber.h"
#include "lang/Messages.h"

namespace {

// A caption's index here is its mode flag index in CLogFilter::m_modeFlag.
constexpr std::string_view kModeCaptions[] = {"ANALOG", "P25",   "D-STAR", "EJ-47", "DCR/NXDN",
                                              "dPMR",   "YAESU", "DMR",    "TETRA"};

bool SameCaption(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, so "dmr" matches "DMR" while other letters must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::span<const std::string_view> ModeCaptions()
{
    return kModeCaptions;
}

std::string ModeCaptionList(std::string_view separator)
{
    std::string list;
    for (const std::string_view caption : kModeCaptions)
        list += (list.empty() ? "" : std::string(separator)) + std::string(caption);
    return list;
}

std::string ReadModes(std::string_view list, CLogFilter& filter, Language language)
{
    // All flags are cleared before reading, so an error partway leaves the modes read so far on.
    for (int& flag : filter.m_modeFlag)
        flag = 0;
    if (list.empty())
        return {};
    std::size_t begin = 0;
    while (true) {
        const std::size_t comma = list.find(',', begin);
        // With no comma left, the name is the rest of the list. An empty name, as in "P25,,DMR" or
        // a trailing comma, matches no caption and is refused.
        const std::string_view name = list.substr(begin, comma == std::string_view::npos ? comma : comma - begin);
        bool found = false;
        for (std::size_t k = 0; k < std::size(kModeCaptions); ++k) {
            if (SameCaption(name, kModeCaptions[k])) {
                filter.m_modeFlag[k] = 1;
                found = true;
            }
        }
        // "p25,dmr" sets flags 1 and 7; "p25,xyz" returns the unknown-mode message naming xyz.
        if (!found)
            return TextIn(language, Msg::CliUnknownMode, {name, ModeCaptionList(",")});
        if (comma == std::string_view::npos)
            return {};
        begin = comma + 1;
    }
}

std::string ReadLevel(std::string_view range, CLogFilter& filter, Language language)
{
    // Each side is a whole number: "a:b" or ":" read as 0:0 would hide everything without a word.
    const std::size_t colon = range.find(':');
    double low = 0.0;
    double high = 0.0;
    if (colon == std::string_view::npos || !ReadWholeNumber(range.substr(0, colon), low) ||
        !ReadWholeNumber(range.substr(colon + 1), high))
        return TextIn(language, Msg::CliLevelWanted, {range});
    // Equal bounds such as "-60:-60" are accepted; only a low side above the high side is refused.
    if (low > high)
        return TextIn(language, Msg::CliLevelAboveH);
    // The filter is written only after both checks pass, so a refused range leaves it as it was.
    filter.m_levelL = low;
    filter.m_levelH = high;
    filter.m_levelAll = false;
    return {};
}
