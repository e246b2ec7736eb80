#pragma once

#include <span>
#include <string_view>

// One file of the page (web/page/), built into the program: the path it is served under ("/" for index.html),
// its content type and its bytes.
struct WebPageFile {
    std::string_view m_path;
    std::string_view m_contentType;
    std::string_view m_bytes;
};

// Every file of web/page as it was when the program was built, in name order; empty when the folder was empty.
std::span<const WebPageFile> WebPageFiles();
