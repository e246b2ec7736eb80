#include "cli/CliLoadView.h"

#include <utility>

#include "cli/LogTable.h"

CCliLoadView::CCliLoadView(const std::string& path, std::string& report, const CLogFilter& filter, const LogList& all,
                           LogIndexList& shown, Console& console, std::function<void(std::string&)> spill)
    : m_path(path), m_report(report), m_filter(filter), m_all(all), m_shown(shown), m_console(console),
      m_spill(std::move(spill))
{
}

void CCliLoadView::ShowMessage(const std::string& text)
{
    // Some of the load's messages name the path already ("%s: can not open"); one path per line is enough.
    const bool namesPath =
        text.size() > m_path.size() && text.compare(0, m_path.size(), m_path) == 0 && text[m_path.size()] == ':';
    // The path and the text are shown as the table shows them; the trace around them stays as it is.
    if (!namesPath) {
        m_report += PrintableText(m_path);
        m_report += ": ";
    }
    m_report += PrintableText(text);
    m_report += '\n';
}

void CCliLoadView::SetFilterDefault()
{
    // The command line's filters stand for the dialog's controls after the user set them, so the pass at the end
    // of the load is the only one. The options refuse a lower bound above the upper one, so it always runs.
    m_filter.Apply(m_all, m_shown, m_console);
}

void CCliLoadView::PumpMessages(int)
{
    if (m_spill && m_report.size() > kReportSpillBytes)
        m_spill(m_report);
}
