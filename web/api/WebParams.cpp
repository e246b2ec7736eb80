/*
 * Reads the archive interface's request parameters: looks a parameter up by name, builds an
 * archive filter, reads a bounded whole number and checks a day. Each reader returns an empty
 * string on success, otherwise a message in the request's language, so callers stop at the first
 * non-empty result. ReadFilter and ReadNumber both go through Find for every parameter.
 */
#include "web/api/WebParams.h"

#include "lang/Messages.h"
#include "loglist/FilterText.h"

namespace web_params {

// A linear scan of the parameters in order, so when a name is repeated the first one wins.
const std::string* Find(const WebRequest& request, std::string_view name)
{
    for (const auto& [key, value] : request.m_params) {
        if (key == name)
            return &value;
    }
    return nullptr;
}

std::string ReadFilter(const WebRequest& request, std::shared_ptr<const CChannelList> channels, CArchiveFilter& filter)
{
    const Language language = request.m_language;
    // Resets the filter so nothing from a previous use carries over; on an error return the filter
    // may be left partly filled.
    filter = CArchiveFilter();
    filter.SetChannels(std::move(channels));
    if (const std::string* modes = Find(request, "modes")) {
        const std::string error = ReadModes(*modes, filter.m_filter, language);
        if (!error.empty())
            return error;
    }
    if (const std::string* level = Find(request, "level")) {
        const std::string error = ReadLevel(*level, filter.m_filter, language);
        if (!error.empty())
            return error;
    }
    if (const std::string* freq = Find(request, "freq"))
        filter.m_filter.m_freqFilter = *freq;
    if (const std::string* info = Find(request, "info"))
        filter.m_filter.m_infoFilter = *info;
    if (const std::string* name = Find(request, "name"))
        filter.m_filter.m_nameFilter = *name;
    if (const std::string* group = Find(request, "group"))
        filter.m_filter.m_group = *group;
    // The bounds as kolvane-cli takes them, refused in its words: empty is none, anything else a time or the start
    // of one.
    const struct {
        const char* m_name;
        const char* m_option;
        std::string* m_bound;
    } bounds[] = {{"from", "--from", &filter.m_from}, {"to", "--to", &filter.m_to}};
    for (const auto& bound : bounds) {
        const std::string* value = Find(request, bound.m_name);
        // An empty from or to counts as absent, so it sets no bound.
        if (value == nullptr || value->empty())
            continue;
        if (!CArchiveFilter::IsTimePrefix(*value))
            return TextIn(language, Msg::ArchiveTimeWanted, {bound.m_option, *value});
        *bound.m_bound = *value;
    }
    return {};
}

std::string ReadNumber(const WebRequest& request, std::string_view name, int64_t least, int64_t most, int64_t fallback,
                       int64_t& value)
{
    const std::string* text = Find(request, name);
    if (text == nullptr) {
        value = fallback;
        return {};
    }
    int64_t read = 0;
    // Allowing at most 12 digits keeps read below 10^12, far from int64 overflow. A present but
    // empty value is refused and does not fall back, and a sign such as "-5" is refused too.
    bool ok = !text->empty() && text->size() <= 12;
    for (const char c : *text) {
        if (c < '0' || c > '9') {
            ok = false;
            break;
        }
        read = read * 10 + (c - '0');
    }
    // For example, "0050" with least 1 and most 100 reads as 50 and is accepted; "101" is refused.
    if (!ok || read < least || read > most)
        return TextIn(request.m_language, Msg::WebBadNumber,
                      {name, std::to_string(least), std::to_string(most), *text});
    value = read;
    return {};
}

bool IsDay(std::string_view text)
{
    // The length check keeps out shorter time prefixes such as a month alone, so only a whole day
    // passes.
    return text.size() == 10 && CArchiveFilter::IsTimePrefix(text);
}

} // namespace web_params
