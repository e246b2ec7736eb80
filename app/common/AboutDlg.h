#pragma once

#include <QDialog>

class QIcon;

// The About box: the icon, "Kolvane, version 0.1" ("Kolvane、バージョン 0.1"; the build's version) and an OK button.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(const QIcon& icon, QWidget* parent);
};
