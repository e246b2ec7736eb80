#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include "loglist/TimelineItems.h"
#include "loglist/TimelineScale.h"
#include "decode/LogItem.h"

// The strip under the log list that shows the whole recording at a glance: every item a bar at its place in the
// recording, as long as its audio and as tall as its level, coloured by mode when it passes the filters and faint
// grey when they hide it; selected items outlined; a playhead over the item that plays. Time ticks along the top.
// The wheel zooms around the pointer, a drag pans, a double-click on empty strip or Home shows the whole recording;
// + and - zoom, the arrow keys pan. A click on a shown bar reports its item, a double-click asks to play it.
class CTimelineWidget : public QWidget {
    Q_OBJECT
public:
    explicit CTimelineWidget(QWidget* parent = nullptr);

    // The items of the open recording, in the order of logs, which must stay alive and unchanged until the next
    // SetItems or Clear (its texts make the tooltips). recordingSeconds is the recording's length; the axis runs
    // to the later of it and the last item's end. All items start shown and unselected; the view shows everything.
    void SetItems(const LogList& logs, double recordingSeconds);
    void Clear();
    // The items that pass the filters and those selected: indices into the items, as in CTimelineItems.
    void SetShown(const std::vector<int>& items);
    void SetSelected(const std::vector<int>& items);
    // The item that plays and where the sound is now, in seconds into the recording; item -1 takes the playhead
    // away. A new item that lies outside the view is brought into it.
    void SetPlayhead(int item, double seconds);
    int PlayingItem() const { return m_playingItem; }
    double Playhead() const { return m_playhead; }

    const CTimelineItems& Items() const { return m_items; }
    const CTimelineScale& Scale() const { return m_scale; }
    CTimelineScale& Scale() { return m_scale; }
    // Where the bars stand, in the widget's coordinates; the scale's pixel 0 is its left edge.
    QRect BarArea() const;
    // The item under a point of the widget, as a click or the tooltip finds it.
    CTimelineItems::Hit ItemAt(const QPoint& pos) const;
    // The point at the middle of an item's bar, its bottom pixel row: where a click hits it (when it is in view).
    QPoint BarPoint(int item) const;
    // The tooltip at a point: the item's Start, Frequency, Mode, Level and Information, its channel's name and group
    // when it has a name (and whether the filters hide it); away from any bar, the colours of the modes.
    QString ToolTipText(const QPoint& pos) const;
    // Where the tooltip finds an item's channel name and group (empty for none); none until set.
    void SetNameLookup(std::function<std::pair<std::string, std::string>(int item)> lookup)
    {
        m_nameLookup = std::move(lookup);
    }

    // The colour of mode box k (0 to 8) and that of items the filters hide.
    static QColor ModeColor(int mode);
    static QColor HiddenColor();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void ItemClicked(int item);
    void ItemActivated(int item);
    // The context menu was asked for (right-click, the Menu key) over item's bar (-1: over no bar), at globalPos.
    void ItemMenuRequested(int item, const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int LabelBandHeight() const;
    void PaintTicks(QPainter& painter, const QRect& bars);
    void PaintBars(QPainter& painter, const QRect& bars);
    QString ItemText(int item, bool shown) const;
    QString LegendText() const;

    const LogList* m_logs = nullptr;
    CTimelineItems m_items;
    CTimelineScale m_scale;
    double m_recordingSeconds = 0.0;
    int m_playingItem = -1;
    double m_playhead = -1.0;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    int m_lastDragX = 0;
    std::function<std::pair<std::string, std::string>(int item)> m_nameLookup;
};
