#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QFont>
#include <QRect>
#include <QSize>

#include "res/DialogTemplates.h"

class QIcon;
class QWidget;

// Builds a window from its dialog template. Dialog units become pixels through the dialog font's metrics, as the
// templates were drawn for: a horizontal unit is a quarter of the font's average character width, a vertical unit an
// eighth of its height. So the layout keeps its proportions at any DPI and with whichever font stands in for the
// template's.
class CDialogBuilder {
public:
    // Gives window the template's font, caption and fixed client size and measures the font on window. A window
    // that may be resized loosens the size afterwards and calls Relayout.
    CDialogBuilder(const DialogTemplate& dialogTemplate, QWidget* window);

    // The font of the windows at the template's point size. The template's Windows faces (MS UI Gothic, MS Shell
    // Dlg) are not on Linux. DejaVu Sans, the Debian desktop's sans-serif face, stands in for them: its "." and ","
    // stay distinct at 9 points, where IPA Gothic draws them nearly alike. It has no Japanese glyphs, so IPA Gothic
    // draws the Japanese texts (the About box, the messages).
    static QFont DialogFont(int pointSize);

    // A caption or control text of a template as the window shows it: translated in the context "DialogTemplate"
    // when the template marks it (KOLVANE_TRANSLATE_NOOP; unmarked texts come back as they are), its "%1" the
    // program's version.
    static QString TemplateText(const char* text);

    // Makes a control that a window folder provides (the timeline strip) on the window it is given.
    using ControlMaker = std::function<QWidget*(QWidget* window)>;

    // Creates the controls on the window in template order and links the tab stops in that order. icon is drawn
    // into Icon controls; makeTimeline makes the Timeline control (a plain widget holds its place when none is
    // given).
    void Build(const QIcon& icon, const ControlMaker& makeTimeline = {});

    // The control with id that Build made (the first, for ids used twice); nullptr when there is none.
    QWidget* Control(int id) const;
    template <class T>
    T* Get(int id) const
    {
        return qobject_cast<T*>(Control(id));
    }

    // Places the controls for a window whose client area is client: each where the template puts it, moved or
    // stretched by the extra width and height over the template's size as its anchor bits say.
    void Relayout(const QSize& client);

    // Pixels for a rectangle in dialog units, its corners converted and rounded as Windows does.
    QRect MapDialogRect(int x, int y, int w, int h) const;
    int BaseUnitX() const { return m_baseX; }
    int BaseUnitY() const { return m_baseY; }
    QSize ClientSize() const { return m_clientSize; }

    // The average character width of font as Windows measures it for dialog units: the width of the 52 Latin
    // letters divided by 52, rounded.
    static int AverageCharWidth(const QFont& font, const QWidget* window);

private:
    QWidget* CreateControl(const DialogControl& control, const QIcon& icon, const ControlMaker& makeTimeline);

    const DialogTemplate& m_template;
    QWidget* m_window;
    int m_baseX = 0;
    int m_baseY = 0;
    QSize m_clientSize;
    std::vector<std::pair<int, QWidget*>> m_controls;
};
