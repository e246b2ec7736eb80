#pragma once

#include <string>
#include <vector>

#include "decode/Console.h"
#include "decode/LogItem.h"
#include "load/ILoadView.h"
#include "loglist/ShownLogs.h"

// The view of a load that has no window: a fuzzer's, a benchmark's, a test's. Messages are kept in order; the
// filter reset shows every item, as the window's does; everything else is ignored.
class CQuietLoadView : public ILoadView {
public:
    // all and shown are the load's lists; they and console must outlive the view.
    CQuietLoadView(const LogList& all, LogIndexList& shown, Console& console);

    // IProgressView.
    void ShowMessage(const std::string& text) override;
    void ShowWait(bool) override {}
    void SetWaitPos(int) override {}
    void EnableCtrls(bool) override {}
    void PumpMessages(int) override {}
    // IListView.
    void SetFileText(const std::string&) override {}
    void SetFilterDefault() override;
    void ClearListView() override {}

    // The messages shown, oldest first.
    const std::vector<std::string>& Messages() const { return m_messages; }

protected:
    const LogList& AllLogs() const { return m_all; }

private:
    const LogList& m_all;
    LogIndexList& m_shown;
    Console& m_console;
    std::vector<std::string> m_messages;
};
