#pragma once

#include <optional>
#include <string>

class CChannelList;
class QComboBox;

// The Group choice of the windows that filter by channel name: "All groups", each group of the channel list, then
// "No group".

// Fills combo from channels (null: no list) without a signal; the choice stays while its group is still in the list,
// a group gone shows every group again.
void FillGroupChoice(QComboBox& combo, const CChannelList* channels);
// The group chosen as CLogFilter::m_group takes it: nullopt for every group, the empty group for "No group".
std::optional<std::string> ChosenGroup(const QComboBox& combo);
