#pragma once

#include <string>

#include "app/ILoadView.h"
#include "decode/Console.h"
#include "decode/LogItem.h"
#include "loglist/LogFilter.h"

// The load's window for kolvane-cli: messages become "PATH: message" lines in the recording's report (the same
// text the trace goes to, so they keep their place in it), the filter pass applies the filter of the command line,
// and the progress window, the controls and the message pump have nothing to do.
class CCliLoadView : public ILoadView {
public:
    // All references must outlive the view.
    CCliLoadView(const std::string& path, std::string& report, const CLogFilter& filter, const LogList& all,
                 LogList& shown, Console& console);

    void ShowMessage(const std::string& text) override;
    void ShowWait(bool) override {}
    void SetWaitPos(int) override {}
    void EnableCtrls(bool) override {}
    void SetFileText(const std::string&) override {}
    void SetFilterDefault() override;
    void PumpMessages(int) override {}
    void ClearListView() override {}

private:
    const std::string& m_path;
    std::string& m_report;
    const CLogFilter& m_filter;
    const LogList& m_all;
    LogList& m_shown;
    Console& m_console;
};
