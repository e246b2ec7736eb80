/*
 * Builds up to shown indented name lines, then one Msg::AndMore line with the count of the rest:
 * seven names with shown 5 make five lines plus one carrying 2.
 */
#include "loglist/NamesList.h"

#include "lang/Messages.h"

std::string NamesList(const std::vector<std::string>& names, std::size_t shown, const std::string& indent)
{
    std::string lines;
    for (std::size_t i = 0; i < names.size() && i < shown; ++i)
        lines += "\n" + indent + names[i];
    if (names.size() > shown)
        lines += "\n" + indent + Text(Msg::AndMore, {std::to_string(names.size() - shown)});
    return lines;
}
