/*
 * Builds a form from a ChannelNaming: a read-only frequency, a mode combo, the match text, the
 * name and an editable group. OK turns the controls into a Set answer, and Remove, shown only for
 * an existing rule, into a Remove answer for the original key; either accepts the dialog, while
 * Cancel leaves Answer() empty.
 */
#include "app/common/ChannelDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/IMessageBox.h"
#include "app/common/QtText.h"
#include "decode/LogItem.h"

CChannelDlg::CChannelDlg(const ChannelNaming& naming, IMessageBox& box, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_naming(naming), m_box(box)
{
    setWindowTitle(tr("Name this channel"));
    auto* form = new QFormLayout;
    m_editFrequency = new QLineEdit(QString::fromStdString(CChannelList::MegahertzText(naming.m_key.m_hz)), this);
    m_editFrequency->setReadOnly(true);
    form->addRow(tr("Frequency (MHz)"), m_editFrequency);

    m_comboMode = new QComboBox(this);
    m_comboMode->addItem(tr("Any mode"), QString());
    // Entries 1 to 9 of ModeTable, each shown and stored by its text; "Any mode" stores an empty
    // string, which OnOk copies into the key.
    for (int mode = 1; mode < 10; ++mode)
        m_comboMode->addItem(QString::fromLatin1(ModeTable[mode]), QString::fromLatin1(ModeTable[mode]));
    const QString mode = QString::fromStdString(naming.m_key.m_mode);
    // A mode the key names that the table lacks is added, so that it can be selected and is kept
    // on OK.
    if (!mode.isEmpty() && m_comboMode->findData(mode) < 0)
        m_comboMode->addItem(mode, mode);
    // When the mode is not found, std::max falls back to entry 0, Any mode.
    m_comboMode->setCurrentIndex(std::max(0, m_comboMode->findData(mode)));
    form->addRow(tr("Mode"), m_comboMode);

    m_editMatch = new QLineEdit(QString::fromStdString(naming.m_key.m_match), this);
    m_editMatch->setPlaceholderText(tr("any (a tone, NAC, colour code or RAN)"));
    // Wide enough for the hint in either language, with room for the edit's frame.
    m_editMatch->setMinimumWidth(m_editMatch->fontMetrics().horizontalAdvance(m_editMatch->placeholderText()) + 24);
    form->addRow(tr("Information contains"), m_editMatch);

    m_editName = new QLineEdit(QString::fromStdString(naming.m_name), this);
    form->addRow(tr("Name"), m_editName);

    m_comboGroup = new QComboBox(this);
    m_comboGroup->setEditable(true);
    // NoInsert: a typed group is read from currentText in OnOk, not added to the combo's entries.
    m_comboGroup->setInsertPolicy(QComboBox::NoInsert);
    // The empty first entry lets the group be left blank.
    m_comboGroup->addItem(QString());
    for (const std::string& group : naming.m_groups)
        m_comboGroup->addItem(QString::fromStdString(group));
    m_comboGroup->setCurrentText(QString::fromStdString(naming.m_group));
    form->addRow(tr("Group"), m_comboGroup);

    auto* buttons = new QDialogButtonBox(this);
    // For an existing rule OK reads Rename and a Remove button is added; otherwise m_btnRemove
    // stays null and is not connected.
    m_btnOk = buttons->addButton(naming.m_existing ? tr("Rename") : tr("OK"), QDialogButtonBox::AcceptRole);
    if (naming.m_existing)
        m_btnRemove = buttons->addButton(tr("Remove"), QDialogButtonBox::DestructiveRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(m_btnOk, &QPushButton::clicked, this, [this] { OnOk(); });
    if (m_btnRemove != nullptr)
        connect(m_btnRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_editName->setFocus();
    setMinimumWidth(360);
}

void CChannelDlg::OnOk()
{
    const QString name = m_editName->text().trimmed();
    // The name is trimmed, so one of only spaces is refused with a message and the focus goes back
    // to it; the dialog stays open.
    if (name.isEmpty()) {
        m_box.ShowMessage(ToBytes(tr("Enter a name for the channel.")));
        m_editName->setFocus();
        return;
    }
    ChannelNamingAnswer answer;
    answer.m_action = ChannelNamingAnswer::Action::Set;
    // The frequency comes from the naming unchanged, as its field is read-only.
    answer.m_key.m_hz = m_naming.m_key.m_hz;
    answer.m_key.m_mode = m_comboMode->currentData().toString().toStdString();
    // As the list reads a Match column: "CC1" is the colour code the Information shows as "CC:01".
    answer.m_key.m_match = CChannelList::MatchOf(m_editMatch->text().toStdString());
    answer.m_name = name.toStdString();
    answer.m_group = m_comboGroup->currentText().trimmed().toStdString();
    m_answer = answer;
    accept();
}

void CChannelDlg::OnRemove()
{
    ChannelNamingAnswer answer;
    answer.m_action = ChannelNamingAnswer::Action::Remove;
    // Remove names the key the dialog was opened on, ignoring any edits to mode or match.
    answer.m_key = m_naming.m_key;
    m_answer = answer;
    accept();
}
