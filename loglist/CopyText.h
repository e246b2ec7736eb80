#pragma once

#include <string>
#include <vector>

// The text "Copy rows" puts on the clipboard, in either list window: the column titles, then each row's cells, all
// tab-separated, each line ending in "\n", so that a spreadsheet pastes it as it was shown. A row with fewer or more
// cells than there are titles is written as it is; never fails.
std::string CopyText(const std::vector<std::string>& titles, const std::vector<std::vector<std::string>>& rows);
