#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Where a page of a search ended, handed to the page and back (the search's "next"): the last row's Start text,
// its recording's id and its row, never a path. The text is opaque to the page: base64url of the three values.
struct WebCursor {
    std::string m_start;
    int64_t m_recordingId = 0;
    int64_t m_row = 0;

    std::string Encode() const;
    // Reads a text Encode made. Returns false, cursor untouched, for anything else (not base64url, not three
    // values, numbers out of range, longer than any cursor can be).
    static bool Decode(std::string_view text, WebCursor& cursor);
};
