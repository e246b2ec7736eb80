#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The lines of a message that names things (files not written, recordings not found, messages of an index run):
// "\n" + indent + name for each of the first shown names, then "\n" + indent + "... and N more" when there are
// more. Empty for no names; never fails.
std::string NamesList(const std::vector<std::string>& names, std::size_t shown, const std::string& indent);
