#pragma once

#include <QDialog>

class QProgressBar;

// The progress window of a load: "Now processing." with a bar from 0 to 100. It stays up until the load hides it:
// Escape and the close box do nothing.
class CWaitDlg : public QDialog {
    Q_OBJECT
public:
    // Creates the window hidden and without an owner.
    CWaitDlg();

    // Moves the bar to percent (clamped to 0..100 by the bar).
    void SetPos(int percent);
    int GetPos() const;

    void reject() override;

    QProgressBar* m_progress = nullptr;

private:
    bool OnInitDialog();
};
