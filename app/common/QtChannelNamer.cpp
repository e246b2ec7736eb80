/*
 * Shows the channel-naming dialog modally over the owner, returning its answer when accepted and
 * nullopt otherwise.
 */
#include "app/common/QtChannelNamer.h"

#include "app/common/ChannelDlg.h"

std::optional<ChannelNamingAnswer> CQtChannelNamer::Ask(const ChannelNaming& naming)
{
    CChannelDlg dialog(naming, m_box, m_owner);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Answer();
}
