#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "load/ILoadView.h"
#include "decode/Console.h"
#include "decode/LogItem.h"
#include "loglist/LogFilter.h"
#include "loglist/ShownLogs.h"

// The load's window for kolvane-cli: messages become "PATH: message" lines in the recording's report (the same
// text the trace goes to, so they keep their place in it), except that a message which starts with "PATH:" already
// stands as it is, each with its control bytes shown as PrintableText shows them; the filter pass applies the filter of the command line, and the progress window, the controls
// and the message pump have nothing to do.
class CCliLoadView : public ILoadView {
public:
    // Above this size the report is handed to spill between blocks, so a trace full of frame errors cannot take
    // memory in proportion to the recording.
    static constexpr std::size_t kReportSpillBytes = std::size_t{1} << 20;

    // All references must outlive the view. spill, when given, must write out and empty the report it gets.
    CCliLoadView(const std::string& path, std::string& report, const CLogFilter& filter, const LogList& all,
                 LogIndexList& shown, Console& console, std::function<void(std::string&)> spill = {});

    // IProgressView.
    void ShowMessage(const std::string& text) override;
    void ShowWait(bool) override {}
    void SetWaitPos(int) override {}
    void EnableCtrls(bool) override {}
    void PumpMessages(int) override;
    // IListView.
    void SetFileText(const std::string&) override {}
    void SetFilterDefault() override;
    void ClearListView() override {}

private:
    const std::string& m_path;
    std::string& m_report;
    const CLogFilter& m_filter;
    const LogList& m_all;
    LogIndexList& m_shown;
    Console& m_console;
    std::function<void(std::string&)> m_spill;
};
