#pragma once

#include <optional>

#include <QDialog>

#include "app/common/IChannelNamer.h"

class IMessageBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The "Name this channel..." dialog: the frequency (not editable), the mode (or any mode), the text the Information
// must contain (empty: any), the name and the group (one of the list's or a new one). Opened on a rule that names the
// transmission, its OK button renames and Remove takes the rule out of the list.
class CChannelDlg : public QDialog {
    Q_OBJECT
public:
    // box says why an answer is refused (an empty name); it must outlive the dialog.
    CChannelDlg(const ChannelNaming& naming, IMessageBox& box, QWidget* parent = nullptr);

    // The answer once the dialog was accepted; nullopt before, and after a cancel.
    const std::optional<ChannelNamingAnswer>& Answer() const { return m_answer; }

    QLineEdit* m_editFrequency = nullptr;
    QComboBox* m_comboMode = nullptr; // "Any mode", then the modes of the list
    QLineEdit* m_editMatch = nullptr;
    QLineEdit* m_editName = nullptr;
    QComboBox* m_comboGroup = nullptr; // editable: the list's groups or a new one
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnRemove = nullptr; // only for a rule that exists

private:
    // OK: a name is needed; the answer is the rule the controls describe.
    void OnOk();
    void OnRemove();

    ChannelNaming m_naming;
    IMessageBox& m_box;
    std::optional<ChannelNamingAnswer> m_answer;
};
