/*
 * Joins the titles and then each row into lines of tab-separated cells, each ending in "\n";
 * AddLine puts tabs only between cells.
 */
#include "loglist/CopyText.h"

namespace {

void AddLine(std::string& text, const std::vector<std::string>& cells)
{
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (c > 0)
            text += '\t';
        text += cells[c];
    }
    text += '\n';
}

} // namespace

std::string CopyText(const std::vector<std::string>& titles, const std::vector<std::vector<std::string>>& rows)
{
    std::string text;
    AddLine(text, titles);
    for (const std::vector<std::string>& row : rows)
        AddLine(text, row);
    return text;
}
