#pragma once

#include <string>
#include <string_view>

// One field of the program's own CSV files (the activity summary, the clip list): written as it stands, or, when it
// holds a comma, a double quote, a CR or an LF, in double quotes with every inner double quote doubled (RFC 4180).
// The export of the list keeps its own unquoted form.
void AppendCsvField(std::string& line, std::string_view field);
