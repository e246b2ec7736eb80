/*
 * Keeps a windowless load's messages in order and resets its filter by applying a default
 * CLogFilter to the load's lists.
 */
#include "load/QuietLoadView.h"

#include "loglist/LogFilter.h"

CQuietLoadView::CQuietLoadView(const LogList& all, LogIndexList& shown, Console& console)
    : m_all(all), m_shown(shown), m_console(console)
{
}

void CQuietLoadView::ShowMessage(const std::string& text)
{
    m_messages.push_back(text);
}

void CQuietLoadView::SetFilterDefault()
{
    CLogFilter filter;
    filter.SetDefault();
    filter.Apply(m_all, m_shown, m_console);
}
