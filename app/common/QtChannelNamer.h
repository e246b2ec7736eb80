#pragma once

#include "app/common/IChannelNamer.h"

class IMessageBox;
class QWidget;

// The "Name this channel..." dialog (CChannelDlg), modal to the owner; its refusals in box.
class CQtChannelNamer : public IChannelNamer {
public:
    // owner and box must outlive the namer.
    CQtChannelNamer(QWidget* owner, IMessageBox& box) : m_owner(owner), m_box(box) {}

    std::optional<ChannelNamingAnswer> Ask(const ChannelNaming& naming) override;

private:
    QWidget* m_owner;
    IMessageBox& m_box;
};
