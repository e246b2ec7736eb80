#pragma once

#include <QDialog>

class QIcon;

// The About box: the icon, "Kolvane、バージョン 1.0" and an OK button.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(const QIcon& icon, QWidget* parent);
};
