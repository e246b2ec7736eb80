#include "app/WaitDlg.h"

#include <QIcon>
#include <QProgressBar>

#include "app/DialogBuilder.h"

CWaitDlg::CWaitDlg()
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    CDialogBuilder builder(kWaitDialogTemplate, this);
    builder.Build(QIcon());
    m_progress = builder.Get<QProgressBar>(IDC_PROGRESS);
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

void CWaitDlg::reject()
{
    // Nobody may cancel a load half way: the window goes when the load is done with it.
}
