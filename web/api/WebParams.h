#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "archive/ArchiveFilter.h"
#include "web/api/WebApi.h"

class CChannelList;

// The parameters of a request as the archive's interface reads them.
namespace web_params {

// The value of the first parameter called name, or null when there is none.
const std::string* Find(const WebRequest& request, std::string_view name);

// The filter the request's parameters modes, level, freq, info, name, group, from and to ask for (each as
// kolvane-cli's option of the same name; one absent restricts nothing), its names read by channels (null: no list).
// Returns empty on success; otherwise the message in the request's language, in kolvane-cli's words for the value.
std::string ReadFilter(const WebRequest& request, std::shared_ptr<const CChannelList> channels, CArchiveFilter& filter);

// Reads the parameter name as a whole number from least to most (fallback when it is absent). Returns empty on
// success; otherwise the message in the request's language.
std::string ReadNumber(const WebRequest& request, std::string_view name, int64_t least, int64_t most, int64_t fallback,
                       int64_t& value);

// Whether text is a day "YYYY/MM/DD" that can be.
bool IsDay(std::string_view text);

} // namespace web_params
