#include "archive/ArchiveFilter.h"

namespace {

constexpr std::string_view kTimeForm = "0000/00/00 00:00:00";

} // namespace

CArchiveFilter::CArchiveFilter()
{
    m_filter.SetDefault();
}

bool CArchiveFilter::IsTimePrefix(std::string_view text)
{
    if (text.empty() || text.size() > kTimeForm.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char form = kTimeForm[i];
        const char c = text[i];
        if (form == '0' ? !(c >= '0' && c <= '9') : c != form)
            return false;
    }
    return true;
}

bool CArchiveFilter::Check(std::string& error) const
{
    if (!m_from.empty() && !IsTimePrefix(m_from)) {
        error = "--from wants a time as YYYY/MM/DD hh:mm:ss or the start of one (2024/06, 2024/06/01 12)";
        return false;
    }
    if (!m_to.empty() && !IsTimePrefix(m_to)) {
        error = "--to wants a time as YYYY/MM/DD hh:mm:ss or the start of one (2024/06, 2024/06/01 12)";
        return false;
    }
    if (m_filter.m_levelL > m_filter.m_levelH) {
        error = "level L > level H";
        return false;
    }
    return true;
}

uint32_t CArchiveFilter::ModeMask() const
{
    uint32_t mask = 0;
    for (int mode = 0; mode <= 9; ++mode) {
        const int flag = mode == 0 ? 0 : mode - 1;
        if (m_filter.m_modeFlag[flag] == 1)
            mask |= uint32_t{1} << mode;
    }
    return mask;
}

bool CArchiveFilter::InTimeRange(std::string_view start) const
{
    if (!m_from.empty() && start < std::string_view(m_from))
        return false;
    return m_to.empty() || start.substr(0, m_to.size()) <= std::string_view(m_to);
}

std::string CArchiveFilter::AfterPrefix(std::string_view to)
{
    std::string after(to);
    while (!after.empty() && static_cast<unsigned char>(after.back()) == 0xFF)
        after.pop_back();
    if (!after.empty())
        after.back() = static_cast<char>(static_cast<unsigned char>(after.back()) + 1);
    return after;
}
