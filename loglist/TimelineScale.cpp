/*
 * Maps a recording's seconds onto a strip of pixels through a view start and span. SetTotal resets
 * the view to the whole recording. ZoomAt and Pan both end in SetView, so every change keeps the
 * span limits and stays within both ends. TickStep and TickLabel serve the axis ticks.
 */
#include "loglist/TimelineScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kTickSteps[] = {1,   2,    5,    10,   15,    30,    60,    120,   300,   600,
                                 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800};
constexpr double kDay = 86400.0;

} // namespace

void CTimelineScale::SetTotal(double seconds)
{
    m_total = std::isfinite(seconds) && seconds > 0.0 ? seconds : 1.0;
    ShowAll();
}

void CTimelineScale::SetWidth(int pixels)
{
    m_width = std::max(pixels, 1);
}

double CTimelineScale::MinSpan() const
{
    // Keeps SetView's clamp bounds in order: a 4-second recording gets a 4-second minimum span.
    return std::min(kMinSpan, m_total);
}

void CTimelineScale::SetView(double start, double span)
{
    if (!std::isfinite(span))
        span = m_total;
    // The span is set first so that start's upper bound, m_total - m_span, is never negative.
    m_span = std::clamp(span, MinSpan(), m_total);
    if (!std::isfinite(start))
        start = 0.0;
    m_start = std::clamp(start, 0.0, m_total - m_span);
}

void CTimelineScale::ZoomAt(double x, double factor)
{
    if (!(factor > 0.0))
        return;
    const double anchor = Seconds(x);
    const double span = std::clamp(m_span * factor, MinSpan(), m_total);
    // Width 100, view [0, 100), x 50, factor 0.5: anchor 50, span 50, start 25, and Seconds(50) is
    // 25 + 25 = 50 again.
    SetView(anchor - x * span / m_width, span);
}

void CTimelineScale::Pan(double dx)
{
    SetView(m_start - dx * m_span / m_width, m_span);
}

void CTimelineScale::ShowAll()
{
    m_start = 0.0;
    m_span = m_total;
}

double CTimelineScale::TickStep(double minPixels) const
{
    const double pixelsPerSecond = m_width / m_span;
    for (const double step : kTickSteps) {
        if (step * pixelsPerSecond >= minPixels)
            return step;
    }
    double step = kTickSteps[std::size(kTickSteps) - 1];
    // Past the table, the largest step is doubled, stopping once it reaches 1e12 seconds.
    while (step * pixelsPerSecond < minPixels && step < 1e12)
        step *= 2.0;
    return step;
}

std::string CTimelineScale::TickLabel(double seconds)
{
    // Within a thousand years; beyond that (or not a number) a recording's time means nothing anyway.
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1000.0 * 365.0 * kDay) : 0.0;
    // A tick a hair below a whole second, such as 3599.9999999, reads as 3600, which gives
    // 01:00:00.
    const auto whole = static_cast<long long>(std::floor(clamped + 1e-6));
    const long long days = whole / static_cast<long long>(kDay);
    const long long inDay = whole % static_cast<long long>(kDay);
    char text[48];
    if (days > 0)
        std::snprintf(text, sizeof text, "%lldd %02lld:%02lld:%02lld", days, inDay / 3600, inDay / 60 % 60, inDay % 60);
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", inDay / 3600, inDay / 60 % 60, inDay % 60);
    return text;
}
