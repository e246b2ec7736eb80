#pragma once

#include "decode/LogItem.h"

class QFontMetrics;
class QString;

// The widths the log columns get in either list window, written once: in pixels as laid out for the template's font
// at 96 DPI, whose average character is kDesignCharWidth pixels wide, in the columns' order (kColumnOrder).
namespace ColumnWidths {

inline constexpr int kDesignCharWidth = 6;
inline constexpr int kLog[kLogFieldCount] = {120, 120, 80, 65, 70, 100, 80, 250};
// The widest text each column's fixed form can take (the Information column has no fixed form).
inline constexpr const char* kWidestLog[kLogFieldCount] = {
    "0000/00/00 00:00:00", "0000/00/00 00:00:00", " 0000.000000", "-000", "T98/NXDN", "00:00:00:00", "000.000", "",
};
// The main list's Name column, after the log columns.
inline constexpr int kName = 150;
// The archive window's Recording column, before the log columns.
inline constexpr int kRecording = 260;

// A column's width for a font whose average character is charWidth pixels: designWidth grown with the font as the
// dialog units grow, but never narrower than title or widest (a font that stands in for the template's may set digits
// wider) with margins added.
int Fit(const QFontMetrics& metrics, int designWidth, int charWidth, const char* widest, const QString& title,
        int margins);

} // namespace ColumnWidths
