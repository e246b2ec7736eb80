/*
 * Wires and reads the filter controls a window has attached; it holds only pointers, so Attach
 * must come before any other call. Connect binds user clicks and edits to one callback. The Read
 * methods copy control states into the caller's filter fields and grey the edits behind a ticked
 * ALL box as they go. SetDefault and SetAllModes change the controls without calling the callback.
 */
#include "app/common/FilterControls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/common/QtText.h"
#include "decode/TextNumber.h"

void CFilterControls::Connect(QObject* context, const std::function<void()>& changed, int clickedModes) const
{
    // clicked is emitted only for user clicks, so setChecked from SetDefault or SetAllModes never
    // calls changed through these boxes.
    for (QCheckBox* box : {m_ctrls.levelAll, m_ctrls.infoAll, m_ctrls.freqAll})
        QObject::connect(box, &QCheckBox::clicked, context, [changed] { changed(); });
    // The count is clamped to the nine boxes; zero or less wires none of them.
    for (int k = 0; k < clickedModes && k < kModeBoxCount; ++k)
        QObject::connect(m_ctrls.modes[static_cast<std::size_t>(k)], &QCheckBox::clicked, context,
                         [changed] { changed(); });
    // The lambda keeps this, so the binding must outlive the buttons' connections; the modes are
    // set before changed, so the callback sees them.
    QObject::connect(m_ctrls.allOn, &QPushButton::clicked, context, [this, changed] {
        SetAllModes(true);
        changed();
    });
    QObject::connect(m_ctrls.allOff, &QPushButton::clicked, context, [this, changed] {
        SetAllModes(false);
        changed();
    });
    for (QLineEdit* edit : {m_ctrls.freq, m_ctrls.info})
        QObject::connect(edit, &QLineEdit::textChanged, context, [changed] { changed(); });
}

void CFilterControls::SetAllModes(bool checked) const
{
    for (QCheckBox* box : m_ctrls.modes)
        box->setChecked(checked);
}

void CFilterControls::SetDefault() const
{
    m_ctrls.freqAll->setChecked(true);
    m_ctrls.levelAll->setChecked(true);
    m_ctrls.infoAll->setChecked(true);
    SetAllModes(true);
}

void CFilterControls::SetEnabled(bool enable) const
{
    for (QCheckBox* box : m_ctrls.modes)
        box->setEnabled(enable);
    // The level edits are switched on here as well; the next ReadLevels greys them again while
    // Level ALL is ticked.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_ctrls.allOn, m_ctrls.allOff, m_ctrls.freq, m_ctrls.freqAll, m_ctrls.info,
                                         m_ctrls.infoAll, m_ctrls.levelL, m_ctrls.levelH, m_ctrls.levelAll})
        control->setEnabled(enable);
}

void CFilterControls::ReadModes(int* flags) const
{
    for (int k = 0; k < kModeBoxCount; ++k)
        flags[k] = m_ctrls.modes[static_cast<std::size_t>(k)]->isChecked() ? 1 : 0;
}

bool CFilterControls::ReadLevels(double& low, double& high) const
{
    const bool all = m_ctrls.levelAll->isChecked();
    m_ctrls.levelL->setEnabled(!all);
    m_ctrls.levelH->setEnabled(!all);
    if (all)
        return true;
    // Each bound is written back at once in FormatLevel's form, so the edit shows the value the
    // filter actually uses, including 0 for text that is no number.
    low = ReadNumber(ToBytes(m_ctrls.levelL->text()));
    m_ctrls.levelL->setText(FromBytes(FormatLevel(low)));
    high = ReadNumber(ToBytes(m_ctrls.levelH->text()));
    m_ctrls.levelH->setText(FromBytes(FormatLevel(high)));
    return false;
}

void CFilterControls::ReadTexts(std::string& freq, std::string& info) const
{
    // The edit is greyed and the filter emptied by the same ALL state, so a greyed edit never
    // filters.
    const auto readText = [](QCheckBox* all, QLineEdit* edit, std::string& filter) {
        edit->setEnabled(!all->isChecked());
        filter = all->isChecked() ? std::string() : ToBytes(edit->text());
    };
    readText(m_ctrls.infoAll, m_ctrls.info, info);
    readText(m_ctrls.freqAll, m_ctrls.freq, freq);
}

void CFilterControls::ShowLevels(double low, double high) const
{
    m_ctrls.levelL->setText(FromBytes(FormatLevel(low)));
    m_ctrls.levelH->setText(FromBytes(FormatLevel(high)));
}

bool CFilterControls::IsLevelEdit(const QWidget* widget) const
{
    return widget != nullptr && (widget == m_ctrls.levelL || widget == m_ctrls.levelH);
}
