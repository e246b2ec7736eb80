#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;

// The progress window of a load: "Now processing." with a bar from 0 to 100 and a Cancel button. Owned by the main
// window, it is a transient dialog that the window manager keeps above its owner; it is not modal, so the list,
// Update and Write to CSV stay usable during a load. Cancel, Escape and the close box only ask for a cancel
// (cancelRequested); the window stays up until the load hides it.
class CWaitDlg : public QDialog {
    Q_OBJECT
public:
    // Creates the window hidden, owned by owner (none in the tests of the window alone).
    explicit CWaitDlg(QWidget* owner = nullptr);

    // Moves the bar to percent (clamped to 0..100 by the bar).
    void SetPos(int percent);
    int GetPos() const;

    // Shows the window centred over its owner and above it, with the keyboard, and returns once it has been painted
    // (or after at most kExposeWaitMs when the window system does not map it).
    void ShowOverOwner();
    static constexpr int kExposeWaitMs = 500;

    // Escape and the close box: a cancel request, as the Cancel button.
    void reject() override;

    QProgressBar* m_progress = nullptr;
    QPushButton* m_btnCancel = nullptr;

signals:
    void cancelRequested();

private:
    bool OnInitDialog();
};
