/*
 * Works out a log column's pixel width from its design width and the font actually used, never
 * narrower than the widest fixed text or the title.
 */
#include "app/common/ColumnWidths.h"

#include <algorithm>

#include <QFontMetrics>
#include <QString>

int ColumnWidths::Fit(const QFontMetrics& metrics, int designWidth, int charWidth, const char* widest,
                      const QString& title, int margins)
{
    // Design width scaled by charWidth / kDesignCharWidth, rounded to nearest: 65 at charWidth 7
    // gives (455 + 3) / 6 = 76.
    const int scaled = (designWidth * charWidth + kDesignCharWidth / 2) / kDesignCharWidth;
    const int text = std::max(metrics.horizontalAdvance(QString::fromLatin1(widest)), metrics.horizontalAdvance(title));
    return std::max(scaled, text + margins);
}
