#include "decode/ClipStart.h"

#include <string_view>

#include "decode/TextNumber.h"

namespace {

// The last two characters of text, or all of it when it is shorter.
std::string_view Right2(std::string_view text)
{
    return text.size() <= 2 ? text : text.substr(text.size() - 2);
}

// text without its last three characters (a two-digit part and its colon); empty when nothing is left.
std::string_view DropLastPart(std::string_view text)
{
    return text.size() <= 3 ? std::string_view() : text.substr(0, text.size() - 3);
}

} // namespace

double AudioStartSeconds(const std::string& text)
{
    std::string_view t = text;
    double start = ReadNumber(Right2(t)) / 100;
    t = DropLastPart(t);
    start = ReadNumber(Right2(t)) + start;
    t = DropLastPart(t);
    start = ReadNumber(Right2(t)) * 60 + start;
    t = DropLastPart(t);
    start = ReadNumber(Right2(t)) * 60 * 60 + start;
    return start;
}

double ClipStartSeconds(const LogItem& item)
{
    return AudioStartSeconds(item[LogAudioStart]) + static_cast<double>(item.AudioDays()) * 86400.0;
}
