/*
 * Draws and drives the recording's timeline strip. SetItems, SetShown and SetSelected hand the bar
 * data to CTimelineItems, which folds it into one column per pixel for m_scale; paintEvent draws
 * the ticks, then the grey and coloured bars, then the selection outline and the playhead over
 * them. Wheel, drag and keys only change m_scale's view and repaint. Clicks, double-clicks,
 * tooltips and the context menu all find their item through ItemAt, so they agree on what lies
 * under a point; m_logs is kept only for the tooltip texts.
 */
#include "app/timeline/TimelineWidget.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <QWheelEvent>

#include "app/common/QtText.h"

namespace {

// Nine colours that stay apart for readers with any of the common colour vision deficiencies (Paul Tol's "muted"
// scheme), by mode box: ANALOG, P25, D-STAR, EJ-47, DCR/NXDN, dPMR, YAESU, DMR, TETRA.
constexpr QRgb kModeColors[CTimelineItems::kModeCount] = {0xCC6677, 0x332288, 0xDDCC77, 0x117733, 0x88CCEE,
                                                          0x882255, 0x44AA99, 0x999933, 0xAA4499};
// Bars the filters hide are drawn in this grey first, so coloured bars in the same columns cover
// it.
constexpr QRgb kHiddenColor = 0xD4D4D4;
constexpr QRgb kTickLineColor = 0xEEEEEE;
// Width of the frame line around the strip, kept clear by BarArea.
constexpr int kFrame = 1;
// Pixels of slack around a bar within which a point still hits it, also above the bar area's top.
constexpr int kHitSlop = 2;
// A wheel notch zooms in or out by this much.
constexpr double kWheelZoom = 0.8;
// Selected bars this many pixels apart or less share one outline.
constexpr int kSelectionBridge = 2;

// A small coloured square for the rich-text tooltips; QColor::name gives the #rrggbb form the
// style attribute takes.
QString Swatch(const QColor& color)
{
    return QStringLiteral("<span style=\"color:%1\">&#9632;</span>").arg(color.name());
}

void PaintSelection(QPainter& painter, const QRect& bars, const std::vector<CTimelineItems::Column>& columns,
                    const QColor& outline)
{
    // The selected bars get one outline around all of them, one pixel outside, that never covers a bar: a frame
    // around each bar would fill narrow bars and the gaps between them, and many selected bars would turn black.
    const int count = static_cast<int>(columns.size());
    const auto selected = [&](int c) {
        return c >= 0 && c < count ? columns[static_cast<std::size_t>(c)].m_selected : 0;
    };
    // A gap of a pixel or two between selected bars lies inside the outline, at the lower of the two heights.
    std::vector<int> inside(static_cast<std::size_t>(count));
    // Example with selected heights 5, 0, 0, 3: columns 1 and 2 each find 5 on one side and 3 on
    // the other within two columns, so inside becomes 5, 3, 3, 3; with three empty columns
    // between, the middle one finds 0 on a side and the outlines stay apart.
    for (int c = 0; c < count; ++c) {
        int height = selected(c);
        if (height == 0) {
            int left = 0;
            int right = 0;
            for (int d = 1; d <= kSelectionBridge && left == 0; ++d)
                left = selected(c - d);
            for (int d = 1; d <= kSelectionBridge && right == 0; ++d)
                right = selected(c + d);
            height = std::min(left, right);
        }
        inside[static_cast<std::size_t>(c)] = height;
    }
    const auto insideAt = [&](int c) { return c >= 0 && c < count ? inside[static_cast<std::size_t>(c)] : 0; };
    const int bottom = bars.top() + bars.height();
    // Example: inside 0, 4, 0 and column 0 holding a shown bar 2 high: outer is 5 and from is 2,
    // so column 0 gets pixels 3 to 5 above the bottom; column 1 gets only its top pixel, from 4 to
    // 5.
    for (int c = 0; c < count; ++c) {
        // One pixel out from the selection in every direction, the column's own bars left as they are.
        int outer = 0;
        for (int d = -1; d <= 1; ++d) {
            if (insideAt(c + d) > 0)
                outer = std::max(outer, insideAt(c + d) + 1);
        }
        // A selection as tall as the bar area gets no outline above it.
        outer = std::min(outer, bars.height());
        const CTimelineItems::Column& col = columns[static_cast<std::size_t>(c)];
        // Starting above the column's own bars and its inside level keeps the outline off every
        // bar, selected or not.
        const int from = std::max({insideAt(c), col.m_shown, col.m_hidden});
        if (outer > from)
            painter.fillRect(QRect(bars.left() + c, bottom - outer, 1, outer - from), outline);
    }
}

} // namespace

CTimelineWidget::CTimelineWidget(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole rect first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Timeline"));
    setAccessibleDescription(tr("The transmissions of the recording over its time"));
    m_scale.SetTotal(0.0);
}

void CTimelineWidget::SetItems(const LogList& logs, double recordingSeconds)
{
    m_logs = &logs;
    m_items.Set(logs);
    // A non-finite length counts as none, and the axis then runs to the last item's end.
    m_recordingSeconds = std::isfinite(recordingSeconds) ? recordingSeconds : 0.0;
    m_scale.SetTotal(std::max(m_recordingSeconds, m_items.End()));
    // The old playhead's index may name another item in the new list.
    m_playingItem = -1;
    m_playhead = -1.0;
    update();
}

void CTimelineWidget::Clear()
{
    m_logs = nullptr;
    m_recordingSeconds = 0.0;
    m_items.Clear();
    m_scale.SetTotal(0.0);
    m_playingItem = -1;
    m_playhead = -1.0;
    update();
}

void CTimelineWidget::SetShown(const std::vector<int>& items)
{
    m_items.SetShown(items);
    update();
}

void CTimelineWidget::SetSelected(const std::vector<int>& items)
{
    m_items.SetSelected(items);
    update();
}

void CTimelineWidget::SetPlayhead(int item, double seconds)
{
    // Taking the playhead away repaints only when one was there.
    if (item < 0 || static_cast<std::size_t>(item) >= m_items.Size()) {
        if (m_playingItem >= 0)
            update();
        m_playingItem = -1;
        m_playhead = -1.0;
        return;
    }
    // Only a change of item moves the view, so while a clip plays the user can pan away from it.
    // Example: span 60 s, a new bar at 200 s outside the view: the view becomes 170 to 230 s.
    if (item != m_playingItem) {
        // A new clip out of sight: centre the view on it, at the zoom the user chose.
        const TimelineBar& bar = m_items.Bar(static_cast<std::size_t>(item));
        const double viewEnd = m_scale.ViewStart() + m_scale.ViewSpan();
        if (bar.m_start < m_scale.ViewStart() || bar.m_start >= viewEnd)
            m_scale.SetView(bar.m_start - m_scale.ViewSpan() / 2, m_scale.ViewSpan());
    }
    m_playingItem = item;
    m_playhead = seconds;
    update();
}

QRect CTimelineWidget::BarArea() const
{
    // Below the frame and the label band, with a two-pixel gap; example: height 72 and a 16-pixel
    // font give top 19 and bar height 51, leaving the frame and one pixel below.
    const int top = kFrame + LabelBandHeight() + 2;
    // Width and height stay at least 1, so the scale never gets a zero or negative width.
    return QRect(kFrame, top, std::max(width() - 2 * kFrame, 1), std::max(height() - top - kFrame - 1, 1));
}

int CTimelineWidget::LabelBandHeight() const
{
    return QFontMetrics(font(), this).height();
}

CTimelineItems::Hit CTimelineWidget::ItemAt(const QPoint& pos) const
{
    const QRect bars = BarArea();
    // Points in the label band, more than the slop above the bars, hit nothing.
    if (pos.y() < bars.top() - kHitSlop)
        return {};
    // Heights count up from the bottom row, as the bars grow upward.
    const int fromBottom = bars.top() + bars.height() - pos.y();
    return m_items.HitTest(m_scale, pos.x() - bars.left(), fromBottom, bars.height(), kHitSlop);
}

QPoint CTimelineWidget::BarPoint(int item) const
{
    if (item < 0 || static_cast<std::size_t>(item) >= m_items.Size())
        return {};
    const TimelineBar& bar = m_items.Bar(static_cast<std::size_t>(item));
    const QRect bars = BarArea();
    const double x0 = m_scale.X(bar.m_start);
    // A bar narrower than a pixel still counts as one pixel wide, so its middle lies on it.
    const double x1 = std::max(m_scale.X(bar.m_end), x0 + 1.0);
    // The bottom row lies inside every bar, however short.
    return {bars.left() + static_cast<int>(std::floor((x0 + x1) / 2)), bars.top() + bars.height() - 1};
}

QColor CTimelineWidget::ModeColor(int mode)
{
    // Modes outside 0 to 8 take the nearer end colour: 12 gives that of box 8, -1 that of box 0.
    return QColor(kModeColors[std::clamp(mode, 0, CTimelineItems::kModeCount - 1)]);
}

QColor CTimelineWidget::HiddenColor()
{
    return QColor(kHiddenColor);
}

QSize CTimelineWidget::sizeHint() const
{
    return {400, 72};
}

QSize CTimelineWidget::minimumSizeHint() const
{
    // Room for the label band, the frame on both sides, the three gap pixels of BarArea and two
    // bars of the least height.
    return {100, LabelBandHeight() + 2 * kFrame + 3 + 2 * CTimelineItems::kMinBarHeight};
}

QString CTimelineWidget::ItemText(int item, bool shown) const
{
    if (m_logs == nullptr || item < 0 || static_cast<std::size_t>(item) >= m_logs->size())
        return {};
    const LogItem& log = (*m_logs)[static_cast<std::size_t>(item)];
    // Logs with too few fields give an empty text, for which Qt shows no tooltip.
    if (log.size() < kLogFieldCount)
        return {};
    // The list's own column captions, which read the same in every language, and the information in the window's.
    const auto row = [&](const QString& title, LogField field) {
        return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
            .arg(title, FromBytes(log[field]).trimmed().toHtmlEscaped());
    };
    const TimelineBar& bar = m_items.Bar(static_cast<std::size_t>(item));
    QString text = QStringLiteral("<table>");
    text += row(QStringLiteral("Start"), LogStart);
    text += row(QStringLiteral("Frequency"), LogFrequency);
    text += QStringLiteral("<tr><td>Mode</td><td>%1 %2</td></tr>")
                .arg(Swatch(shown ? ModeColor(bar.m_mode) : HiddenColor()),
                     FromBytes(log[LogMode]).trimmed().toHtmlEscaped());
    text += row(QStringLiteral("Level"), LogLevel);
    text += row(tr("Information"), LogInformation);
    if (m_nameLookup) {
        const auto [name, group] = m_nameLookup(item);
        const auto named = [&](const QString& title, const std::string& value) {
            if (!value.empty())
                text += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(title, FromBytes(value).toHtmlEscaped());
        };
        named(tr("Name"), name);
        // A group is listed only beside a name.
        if (!name.empty())
            named(tr("Group"), group);
    }
    text += QStringLiteral("</table>");
    if (!shown)
        text += QStringLiteral("<i>%1</i>").arg(tr("hidden by the filters"));
    return text;
}

QString CTimelineWidget::LegendText() const
{
    QString text = QStringLiteral("<table>");
    for (int k = 0; k < CTimelineItems::kModeCount; ++k) {
        text += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(Swatch(ModeColor(k)), QString::fromLatin1(ModeTable[k + 1]));
    }
    text += QStringLiteral("<tr><td>%1</td><td>%2</td></tr></table>")
                .arg(Swatch(HiddenColor()), tr("hidden by the filters"));
    text += tr("Wheel: zoom &middot; drag: pan &middot; double-click or Home: whole recording");
    return text;
}

QString CTimelineWidget::ToolTipText(const QPoint& pos) const
{
    const CTimelineItems::Hit hit = ItemAt(pos);
    if (hit.m_item >= 0)
        return ItemText(hit.m_item, hit.m_shown);
    return LegendText();
}

void CTimelineWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // Sent over empty strip too, with -1, so the receiver can still offer a menu.
    emit ItemMenuRequested(ItemAt(event->pos()).m_item, event->globalPos());
    event->accept();
}

bool CTimelineWidget::event(QEvent* event)
{
    // The text depends on the point, so tooltips are built here; returning true keeps the default
    // handling from showing another.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), ToolTipText(help->pos()), this);
        return true;
    }
    return QWidget::event(event);
}

void CTimelineWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The same stretch of time over the new width.
    m_scale.SetWidth(BarArea().width());
}

void CTimelineWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Set again before painting, as BarArea depends on the font's height, which can change without
    // a resize.
    m_scale.SetWidth(BarArea().width());
    const QRect bars = BarArea();
    // An axis only for a recording: nothing loaded, or a recording without length or items, shows an empty strip.
    if (m_logs != nullptr && (m_items.Size() > 0 || m_recordingSeconds > 0.0)) {
        // Bars go over the tick lines, and the playhead over the bars and outline.
        PaintTicks(painter, bars);
        PaintBars(painter, bars);
        if (m_playhead >= 0.0) {
            const double x = m_scale.X(m_playhead);
            // A playhead outside the view is not drawn.
            if (x >= 0.0 && x < bars.width()) {
                const int px = bars.left() + static_cast<int>(x);
                painter.fillRect(QRect(px - 1, bars.top() - 2, 2, bars.height() + 2), palette().color(QPalette::Text));
                // A small triangle pointing down at the line, in the gap above the bars.
                const QPoint head[] = {{px - 4, bars.top() - 5}, {px + 4, bars.top() - 5}, {px, bars.top() - 1}};
                painter.setPen(Qt::NoPen);
                painter.setBrush(palette().color(QPalette::Text));
                painter.drawPolygon(head, 3);
            }
        }
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        option.backgroundColor = palette().color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CTimelineWidget::PaintTicks(QPainter& painter, const QRect& bars)
{
    const QFontMetrics metrics(font(), this);
    const double viewEnd = m_scale.ViewStart() + m_scale.ViewSpan();
    // The label at the view's end serves as the widest, with two average characters added as
    // spacing; TickStep chooses the step from that width in pixels.
    const QString widest = FromBytes(CTimelineScale::TickLabel(viewEnd));
    const double step = m_scale.TickStep(metrics.horizontalAdvance(widest) + metrics.averageCharWidth() * 2);
    const int labelBaseline = kFrame + metrics.ascent();
    // Starts at the first multiple of step at or after the view's start: start 13 s with step 5
    // gives ticks at 15, 20, 25 and so on.
    for (double t = std::ceil(m_scale.ViewStart() / step) * step; t <= viewEnd; t += step) {
        const int x = bars.left() + static_cast<int>(std::floor(m_scale.X(t)));
        if (x >= bars.left() + bars.width())
            break;
        // A faint line through the bars and a darker one in the label band, the label 3 pixels to
        // its right.
        painter.fillRect(QRect(x, bars.top(), 1, bars.height()), QColor(kTickLineColor));
        painter.fillRect(QRect(x, kFrame, 1, bars.top() - kFrame), palette().color(QPalette::Mid));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(x + 3, labelBaseline, FromBytes(CTimelineScale::TickLabel(t)));
    }
}

void CTimelineWidget::PaintBars(QPainter& painter, const QRect& bars)
{
    const std::vector<CTimelineItems::Column> columns = m_items.Columns(m_scale, bars.height());
    const int bottom = bars.top() + bars.height();
    const int count = static_cast<int>(columns.size());
    // Neighbouring columns alike become one rectangle.
    const auto runs = [&](auto height, auto same, auto draw) {
        for (int c = 0; c < count;) {
            const int h = height(columns[static_cast<std::size_t>(c)]);
            int end = c + 1;
            while (end < count && same(columns[static_cast<std::size_t>(c)], columns[static_cast<std::size_t>(end)]))
                ++end;
            if (h > 0)
                draw(columns[static_cast<std::size_t>(c)], QRect(bars.left() + c, bottom - h, end - c, h));
            c = end;
        }
    };
    const QColor hidden = HiddenColor();
    // Grey first, so coloured bars of the same columns paint over it.
    runs([](const auto& col) { return col.m_hidden; },
         [](const auto& a, const auto& b) { return a.m_hidden == b.m_hidden; },
         [&](const auto&, const QRect& r) { painter.fillRect(r, hidden); });
    QColor modeColors[CTimelineItems::kModeCount];
    // Converted once per paint rather than once per run.
    for (int k = 0; k < CTimelineItems::kModeCount; ++k)
        modeColors[k] = ModeColor(k);
    runs([](const auto& col) { return col.m_shown; },
         [](const auto& a, const auto& b) { return a.m_shown == b.m_shown && a.m_mode == b.m_mode; },
         [&](const auto& col, const QRect& r) { painter.fillRect(r, modeColors[std::max(col.m_mode, 0)]); });
    PaintSelection(painter, bars, columns, palette().color(QPalette::Text));
}

void CTimelineWidget::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const double x = event->position().x() - BarArea().left();
    // angleDelta is 120 per notch on a common wheel: one notch gives ZoomAt the factor 0.8, as +
    // gives 0.5, and one notch the other way 1.25, around the pointer's place.
    if (delta.y() != 0)
        m_scale.ZoomAt(x, std::pow(kWheelZoom, delta.y() / 120.0));
    else if (delta.x() != 0)
        m_scale.Pan(delta.x() / 120.0 * BarArea().width() / 10.0);
    update();
    event->accept();
}

void CTimelineWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Nothing happens until a move or the release: the press may become a click or a drag.
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->position().toPoint();
    m_lastDragX = m_pressPos.x();
    event->accept();
}

void CTimelineWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || (event->buttons() & Qt::LeftButton) == 0)
        return;
    const QPoint pos = event->position().toPoint();
    // Moves shorter than the platform's drag distance keep it a click.
    if (!m_dragging && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    if (!m_dragging) {
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
    // Pans by the change since the last move, so the strip follows the pointer.
    m_scale.Pan(pos.x() - m_lastDragX);
    m_lastDragX = pos.x();
    update();
}

void CTimelineWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool dragged = m_dragging;
    m_pressed = false;
    m_dragging = false;
    unsetCursor();
    // A drag ends without a click.
    if (dragged)
        return;
    const CTimelineItems::Hit hit = ItemAt(event->position().toPoint());
    // A grey bar is not in the list: nothing to select.
    if (hit.m_item >= 0 && hit.m_shown)
        emit ItemClicked(hit.m_item);
}

void CTimelineWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The second press of a double-click starts no drag of its own.
    m_pressed = false;
    // With m_pressed cleared, the release that follows takes the early return in mouseReleaseEvent
    // and reports no second click; empty strip shows the whole recording, a grey bar does nothing.
    const CTimelineItems::Hit hit = ItemAt(event->position().toPoint());
    if (hit.m_item < 0) {
        m_scale.ShowAll();
        update();
    } else if (hit.m_shown) {
        emit ItemActivated(hit.m_item);
    }
}

void CTimelineWidget::keyPressEvent(QKeyEvent* event)
{
    // Zooming by key keeps the middle of the strip in place; Equal counts as Plus, which needs
    // Shift on many keyboards.
    const double middle = BarArea().width() / 2.0;
    switch (event->key()) {
    case Qt::Key_Home:
        m_scale.ShowAll();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        m_scale.ZoomAt(middle, 0.5);
        break;
    case Qt::Key_Minus:
        m_scale.ZoomAt(middle, 2.0);
        break;
    case Qt::Key_Left:
        // Left pans by positive pixels, as a rightward drag does, an eighth of the width per
        // press.
        m_scale.Pan(BarArea().width() / 8.0);
        break;
    case Qt::Key_Right:
        m_scale.Pan(-BarArea().width() / 8.0);
        break;
    default:
        // Other keys go to QWidget, which passes them on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    update();
    event->accept();
}
