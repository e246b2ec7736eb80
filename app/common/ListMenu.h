#pragma once

#include <functional>
#include <vector>

#include <QKeySequence>
#include <QString>

class QPoint;
class QWidget;

// One command of a list's context menu; an entry without a text is a separator.
struct ListMenuEntry {
    QString text;
    bool enabled = true;
    QKeySequence shortcut;
    std::function<void()> run;
};

// Shows a list's context menu (right-click or the Menu key) at globalPos over parent, with the entries in order, and
// runs the chosen one's command after the menu has closed; nothing when the menu is dismissed.
void RunListMenu(QWidget* parent, const QPoint& globalPos, const std::vector<ListMenuEntry>& entries);
