/*
 * Turns a dialog template into Qt widgets on a window. The constructor fixes the font, measures
 * its base units and sizes the window; Build then creates one widget per template control, in
 * template order, and records it with its id. Relayout reuses that order to match widgets to
 * template entries when the window grows, and Control finds a widget by id. MapDialogRect is the
 * single conversion from dialog units to pixels that placement, relayout and icon sizing all go
 * through.
 */
#include "app/common/DialogBuilder.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTreeView>
#include <QWidget>

#include "lang/Version.h"

namespace {

// a * b / c rounded half away from zero, as the conversions of dialog units have always rounded.
int MulDiv(int a, int b, int c)
{
    // Computed in double so a * b cannot overflow int before the division.
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

} // namespace

QString CDialogBuilder::TemplateText(const char* text)
{
    // The "%1" check keeps arg from touching a text with no placeholder.
    QString translated = QCoreApplication::translate("DialogTemplate", text);
    if (translated.contains(QStringLiteral("%1")))
        translated = translated.arg(QString::fromUtf8(KolvaneVersion()));
    return translated;
}

CDialogBuilder::CDialogBuilder(const DialogTemplate& dialogTemplate, QWidget* window)
    : m_template(dialogTemplate), m_window(window)
{
    // The font goes on the window before measuring, so the base units and every later
    // MapDialogRect match what the widgets draw with.
    const QFont font = DialogFont(m_template.m_pointSize);
    m_window->setFont(font);
    m_baseX = AverageCharWidth(font, m_window);
    m_baseY = QFontMetrics(font, m_window).height();
    // The template's width and height become the fixed client size; Relayout measures its extra
    // space against this size.
    const QRect client = MapDialogRect(0, 0, m_template.m_w, m_template.m_h);
    m_clientSize = client.size();
    m_window->setWindowTitle(TemplateText(m_template.m_caption));
    m_window->setFixedSize(m_clientSize);
}

QFont CDialogBuilder::DialogFont(int pointSize)
{
    QFont font;
    // Qt takes each glyph from the first family in the list that has it.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    return font;
}

int CDialogBuilder::AverageCharWidth(const QFont& font, const QWidget* window)
{
    const QFontMetrics metrics(font, window);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Adding 26 before dividing by 52 rounds to nearest: letters 340 pixels wide give 366 / 52 =
    // 7, where plain division gives 6.
    return (width + 26) / 52;
}

QRect CDialogBuilder::MapDialogRect(int x, int y, int w, int h) const
{
    // Corners are converted, not the width, so a control ending where another starts lands on the
    // same pixel: x 1, w 1 at base 6 gives left 2 and right 3, width 1, where converting w alone
    // would give 2.
    const int left = MulDiv(x, m_baseX, 4);
    const int top = MulDiv(y, m_baseY, 8);
    const int right = MulDiv(x + w, m_baseX, 4);
    const int bottom = MulDiv(y + h, m_baseY, 8);
    return QRect(left, top, right - left, bottom - top);
}

void CDialogBuilder::Build(const QIcon& icon, const ControlMaker& makeTimeline)
{
    // Each tab-stop control is chained after the previous one, so Tab follows template order and
    // skips controls without the style.
    QWidget* previousStop = nullptr;
    for (const DialogControl& control : m_template.m_controls) {
        QWidget* widget = CreateControl(control, icon, makeTimeline);
        widget->setGeometry(MapDialogRect(control.m_x, control.m_y, control.m_w, control.m_h));
        if ((control.m_style & StyleTabStop) != 0) {
            widget->setFocusPolicy(Qt::StrongFocus);
            if (previousStop != nullptr)
                QWidget::setTabOrder(previousStop, widget);
            previousStop = widget;
        } else {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        // A group box only frames its neighbours: kept under them, it never takes their clicks.
        if (control.m_kind == ControlKind::GroupBox)
            widget->lower();
        // Relayout relies on this vector holding the widgets in template order, one per control.
        m_controls.emplace_back(control.m_id, widget);
    }
}

void CDialogBuilder::Relayout(const QSize& client)
{
    // Clamped at zero, so a client area smaller than the template never moves or shrinks a control
    // below its template place.
    const int dx = std::max(0, client.width() - m_clientSize.width());
    const int dy = std::max(0, client.height() - m_clientSize.height());
    // Build made one widget per template control, in template order.
    for (std::size_t i = 0; i < m_controls.size() && i < m_template.m_controls.size(); ++i) {
        const DialogControl& control = m_template.m_controls[i];
        QRect rect = MapDialogRect(control.m_x, control.m_y, control.m_w, control.m_h);
        // Moves come before stretches; a control that is both anchored right and stretched both
        // moves and widens by dx.
        if ((control.m_style & AnchorRight) != 0)
            rect.translate(dx, 0);
        if ((control.m_style & AnchorBottom) != 0)
            rect.translate(0, dy);
        if ((control.m_style & StretchWidth) != 0)
            rect.setWidth(rect.width() + dx);
        if ((control.m_style & StretchHeight) != 0)
            rect.setHeight(rect.height() + dy);
        m_controls[i].second->setGeometry(rect);
    }
}

QWidget* CDialogBuilder::CreateControl(const DialogControl& control, const QIcon& icon,
                                       const ControlMaker& makeTimeline)
{
    // Every kind's text is looked up, even for kinds that do not show it.
    const QString text = TemplateText(control.m_text);
    switch (control.m_kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, m_window);
        // Enter belongs to the window's own key routing; no button may take it as a default.
        const bool isDefault = (control.m_style & StyleDefaultButton) != 0;
        // Both flags come from the same style bit, so a button without it never becomes the
        // default, not even after it takes focus.
        button->setAutoDefault(isDefault);
        button->setDefault(isDefault);
        return button;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(text, m_window);
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(text, m_window);
        edit->setFrame((control.m_style & StyleBorder) != 0);
        edit->setReadOnly((control.m_style & StyleReadOnly) != 0);
        if (edit->isReadOnly() && !edit->hasFrame()) {
            // A status line: drawn on the window's own background, as text rather than as an input field.
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
        }
        return edit;
    }
    case ControlKind::ListView: {
        // A tree view without root decoration or expansion serves as a flat multi-column list; its
        // header shows only with the report style.
        auto* list = new QTreeView(m_window);
        list->setRootIsDecorated(false);
        list->setItemsExpandable(false);
        list->setUniformRowHeights(true);
        list->setSortingEnabled(false);
        list->setHeaderHidden((control.m_style & StyleReport) == 0);
        if ((control.m_style & StyleShowSelAlways) != 0) {
            QPalette palette = list->palette();
            // Copying the active highlight colours into the inactive group keeps the selection
            // visible after the list loses focus.
            for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
                palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
            list->setPalette(palette);
        }
        return list;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(text, m_window);
    case ControlKind::Label:
        return new QLabel(text, m_window);
    case ControlKind::Icon: {
        auto* label = new QLabel(m_window);
        // The pixmap is drawn at the control's pixel size, the same rectangle Build gives the
        // label.
        const QRect rect = MapDialogRect(control.m_x, control.m_y, control.m_w, control.m_h);
        label->setPixmap(icon.pixmap(rect.size()));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::Timeline:
        // With no maker given, a plain widget keeps the timeline's place so ids and order still
        // match the template.
        return makeTimeline ? makeTimeline(m_window) : new QWidget(m_window);
    case ControlKind::ComboBox:
        return new QComboBox(m_window);
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(m_window);
        bar->setTextVisible(false);
        return bar;
    }
    }
    // Reached only for a kind value outside the switch's cases; a plain widget still keeps the
    // one-widget-per-control order.
    return new QWidget(m_window);
}

QWidget* CDialogBuilder::Control(int id) const
{
    // A linear search, so for an id used twice the earlier widget wins.
    for (const auto& [controlId, widget] : m_controls) {
        if (controlId == id)
            return widget;
    }
    return nullptr;
}
