#pragma once

#include <string>

// The timeline's horizontal axis: a view of a recording's own time, from 0 to its length in seconds, across a
// strip of a given width in pixels. The view shows the whole recording or zooms in on part of it, never closer than
// kMinSpan seconds across and never past either end.
class CTimelineScale {
public:
    static constexpr double kMinSpan = 10.0;

    // The recording's length in seconds; the view shows the whole of it again. A length of 0 or less (nothing
    // loaded) leaves an axis of 1 second that nothing is drawn on.
    void SetTotal(double seconds);
    double Total() const { return m_total; }
    // The strip's width in pixels (at least 1); the view keeps its span of time.
    void SetWidth(int pixels);
    int Width() const { return m_width; }

    // The first second the view shows and how many seconds it spans.
    double ViewStart() const { return m_start; }
    double ViewSpan() const { return m_span; }
    // Shows seconds [start, start + span), each held within the recording and the zoom limits.
    void SetView(double start, double span);

    // The pixel (from the strip's left edge, fractional) where a second of the recording falls, and back.
    double X(double seconds) const { return (seconds - m_start) * m_width / m_span; }
    double Seconds(double x) const { return m_start + x * m_span / m_width; }

    // Zooms by factor (below 1 closer, above 1 further out) so that the second under pixel x stays under it.
    void ZoomAt(double x, double factor);
    // Moves the recording by dx pixels, as a drag does: positive shows earlier time.
    void Pan(double dx);
    void ShowAll();
    bool ShowsAll() const { return m_start <= 0.0 && m_span >= m_total; }

    // The shortest of the round tick steps (1, 2, 5, 10, 15, 30 s, 1, 2, 5, 10, 15, 30 min, 1, 2, 3, 6, 12 h, days)
    // whose ticks lie at least minPixels apart.
    double TickStep(double minPixels) const;
    // A tick's label: hh:mm:ss into the recording; past 24 hours the whole days first ("1d 01:00:00").
    static std::string TickLabel(double seconds);

private:
    // The narrowest span the view may take: kMinSpan, or the whole of a shorter recording.
    double MinSpan() const;

    double m_total = 1.0;
    int m_width = 1;
    double m_start = 0.0;
    double m_span = 1.0;
};
