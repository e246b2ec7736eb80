/*
 * Packs a search cursor into a short text and reads it back. Encode joins the recording id, the
 * row and the Start text with '-' and writes the bytes six bits per digit from the kDigits
 * alphabet. Decode reverses this and then rejects any text that Encode could not have made.
 */
#include "web/api/WebCursor.h"

#include <charconv>

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// A Start text is some twenty bytes; anything near this is no cursor of ours.
constexpr std::size_t kMaxText = 1024;

int DigitValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

bool ReadWhole(std::string_view text, int64_t& value)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

} // namespace

std::string WebCursor::Encode() const
{
    const std::string plain = std::to_string(m_recordingId) + "-" + std::to_string(m_row) + "-" + m_start;
    std::string out;
    uint32_t bits = 0;
    int held = 0;
    for (const char c : plain) {
        // Only the low `held` bits (at most 13) are ever read, so the high bits that drop out of
        // the 32-bit value do no harm.
        bits = (bits << 8) | static_cast<unsigned char>(c);
        held += 8;
        while (held >= 6) {
            held -= 6;
            out += kDigits[(bits >> held) & 63];
        }
    }
    // The last zero-padded digit: one trailing byte leaves 2 bits, giving 2 digits in all, and two
    // bytes leave 4 bits, giving 3 digits. So no output length is ever 1 more than a multiple of
    // 4.
    if (held > 0)
        out += kDigits[(bits << (6 - held)) & 63];
    return out;
}

bool WebCursor::Decode(std::string_view text, WebCursor& cursor)
{
    // Rejects a length of 1 mod 4, since Encode never makes one: a lone last digit carries only 6
    // bits, not a whole byte.
    if (text.empty() || text.size() > kMaxText || text.size() % 4 == 1)
        return false;
    std::string plain;
    uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const int value = DigitValue(c);
        if (value < 0)
            return false;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            plain += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    // The bits left over must be the zeros Encode pads with: one text per cursor.
    if ((bits & ((1u << held) - 1)) != 0)
        return false;
    // Only the first two dashes separate the fields, so a Start text may itself contain '-'.
    const std::size_t first = plain.find('-');
    const std::size_t second = first == std::string::npos ? first : plain.find('-', first + 1);
    if (second == std::string::npos)
        return false;
    WebCursor read;
    // ReadWhole allows no sign and at most 18 digits, so every value fits in int64 and a negative
    // id or row fails. Row 0 is refused too.
    if (!ReadWhole(std::string_view(plain).substr(0, first), read.m_recordingId) ||
        !ReadWhole(std::string_view(plain).substr(first + 1, second - first - 1), read.m_row) || read.m_row < 1)
        return false;
    read.m_start = plain.substr(second + 1);
    if (read.m_start.empty())
        return false;
    cursor = std::move(read);
    return true;
}
