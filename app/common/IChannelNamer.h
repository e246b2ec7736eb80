#pragma once

#include <optional>
#include <string>
#include <vector>

#include "loglist/ChannelList.h"

// What "Name this channel..." starts from: the key of the rule that names the transmission (or one made from it),
// the name and group that rule gives, and the groups the list has.
struct ChannelNaming {
    ChannelKey m_key;
    std::string m_name;
    std::string m_group;
    // A rule of m_key names the transmission already: it can be renamed or removed.
    bool m_existing = false;
    std::vector<std::string> m_groups;
};

// What the user decided: set the rule of m_key (taking the place of the rule the dialog opened on), or remove that
// rule.
struct ChannelNamingAnswer {
    enum class Action { Set, Remove };
    Action m_action = Action::Set;
    ChannelKey m_key;
    std::string m_name;
    std::string m_group;
};

// Asks the user how to name a channel. The program shows the "Name this channel..." dialog; tests answer in its place.
class IChannelNamer {
public:
    virtual ~IChannelNamer() = default;
    // The user's answer; nullopt when the dialog was cancelled. A Set answer always has a name.
    virtual std::optional<ChannelNamingAnswer> Ask(const ChannelNaming& naming) = 0;
};
