/*
 * Builds a temporary context menu from the entries, runs it modally and calls the chosen entry's
 * command.
 */
#include "app/common/ListMenu.h"

#include <QAction>
#include <QMenu>

void RunListMenu(QWidget* parent, const QPoint& globalPos, const std::vector<ListMenuEntry>& entries)
{
    QMenu menu(parent);
    std::vector<QAction*> actions;
    for (const ListMenuEntry& entry : entries) {
        if (entry.text.isEmpty()) {
            // Separators get a slot too, so actions[i] always belongs to entries[i].
            actions.push_back(menu.addSeparator());
            continue;
        }
        QAction* action = menu.addAction(entry.text);
        if (!entry.shortcut.isEmpty())
            action->setShortcut(entry.shortcut);
        action->setEnabled(entry.enabled);
        actions.push_back(action);
    }
    // exec blocks until the menu closes and returns null when it is dismissed; the command runs
    // only after that, so it never runs with the menu open.
    QAction* chosen = menu.exec(globalPos);
    for (std::size_t i = 0; chosen != nullptr && i < actions.size(); ++i) {
        if (actions[i] == chosen && entries[i].run) {
            entries[i].run();
            return;
        }
    }
}
