/*
 * Fills and reads the Group combo box. Each group entry carries its own name as string data, while
 * the two fixed entries carry int sentinels; ChosenGroup tells them apart by that data's type.
 */
#include "app/common/GroupChoice.h"

#include <algorithm>

#include <QComboBox>
#include <QCoreApplication>
#include <QSignalBlocker>

#include "app/common/QtText.h"
#include "loglist/ChannelList.h"

namespace {

// The entries other than the list's groups, told apart from them by their data.
constexpr int kAllGroups = -1;
constexpr int kNoGroup = -2;

} // namespace

void FillGroupChoice(QComboBox& combo, const CChannelList* channels)
{
    // The current entry's data is saved before clearing, then found again among the new entries.
    const QVariant before = combo.currentData();
    const QSignalBlocker quiet(&combo);
    combo.clear();
    combo.addItem(QCoreApplication::translate("GroupChoice", "All groups"), kAllGroups);
    if (channels != nullptr) {
        for (const std::string& group : channels->Groups())
            combo.addItem(FromBytes(group), FromBytes(group));
    }
    combo.addItem(QCoreApplication::translate("GroupChoice", "No group"), kNoGroup);
    // findData gives -1 when the old group is gone, and max turns that into index 0, "All groups";
    // an empty combo has no valid data and also lands on 0.
    const int kept = before.isValid() ? combo.findData(before) : 0;
    combo.setCurrentIndex(std::max(0, kept));
}

std::optional<std::string> ChosenGroup(const QComboBox& combo)
{
    const QVariant data = combo.currentData();
    // Only the sentinels hold ints: "No group" maps to the empty name and "All groups" to nullopt.
    if (data.typeId() == QMetaType::Int)
        return data.toInt() == kNoGroup ? std::optional<std::string>(std::string()) : std::nullopt;
    return ToBytes(data.toString());
}
