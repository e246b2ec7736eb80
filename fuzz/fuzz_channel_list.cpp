// An arbitrary text as a channel list: it is read, and when it can be read, a channel is named in it and one of its
// own removed. What is written must read back as the change asked, whatever the file held.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "decode/LogItem.h"
#include "loglist/ChannelList.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CChannelList list = CChannelList::Parse(text);
    if (list.Damaged()) {
        Require(list.Empty());
        return 0;
    }
    LogItem item;
    for (const ChannelRule& rule : list.Rules()) {
        // A rule's own channel is named by it or by a rule of at least as many conditions.
        const int found = list.FindRule(CChannelList::MegahertzText(rule.m_key.m_hz),
                                        rule.m_key.m_mode.empty() ? "DMR" : rule.m_key.m_mode, rule.m_key.m_match);
        Require(found >= 0 && list.Rules()[static_cast<std::size_t>(found)].Conditions() >= rule.Conditions());
    }

    ChannelRule named;
    named.m_key = {145300000, "DMR", "CC:01"};
    named.m_name = "Name, \"quoted\"\nline";
    named.m_group = "#group";
    const CChannelList added = CChannelList::Parse(list.Edited(nullptr, &named));
    Require(!added.Damaged());
    const int rule = added.RuleOfKey(named.m_key);
    Require(rule >= 0 && added.NameOf(rule) == named.m_name && added.GroupOf(rule) == named.m_group);

    if (!list.Rules().empty()) {
        const ChannelKey first = list.Rules().front().m_key;
        const CChannelList removed = CChannelList::Parse(list.Edited(&first, nullptr));
        Require(!removed.Damaged() && removed.RuleOfKey(first) < 0);
    }
    return 0;
}
