#include "app/common/WaitDlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QWindow>

#include "app/common/DialogBuilder.h"

CWaitDlg::CWaitDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    CDialogBuilder builder(kWaitDialogTemplate, this);
    builder.Build(QIcon());
    m_progress = builder.Get<QProgressBar>(IDC_PROGRESS);
    m_btnCancel = builder.Get<QPushButton>(IDCANCEL);
    connect(m_btnCancel, &QPushButton::clicked, this, &CWaitDlg::cancelRequested);
    OnInitDialog();
}

bool CWaitDlg::OnInitDialog()
{
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    return true;
}

void CWaitDlg::SetPos(int percent)
{
    m_progress->setValue(percent);
}

int CWaitDlg::GetPos() const
{
    return m_progress->value();
}

void CWaitDlg::ShowOverOwner()
{
    // QDialog centres a window over its owner each time it is shown, unless the program placed it itself.
    show();
    raise();
    activateWindow();
    // A window manager maps a new window only after a round trip; until then nothing can be painted, and the load
    // would have read its first blocks before the user sees the window. Only the window system's own events are
    // handled meanwhile: no click reaches the main window before the load has switched its controls off.
    QElapsedTimer clock;
    clock.start();
    while ((windowHandle() == nullptr || !windowHandle()->isExposed()) && clock.elapsed() < kExposeWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(2);
    }
    repaint();
}

void CWaitDlg::reject()
{
    // The window goes when the load is done with it; here the user only asks the load to stop.
    emit cancelRequested();
}
