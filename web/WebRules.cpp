/*
 * Holds stateless text rules for the HTTP server: checking loopback hosts, parsing a listen
 * address, decoding request targets and queries, choosing a language, extracting keys from cookie
 * and Authorization headers, comparing keys, and building JSON error answers and byte ranges. Each
 * function works on string views. Those with output parameters fill them only when they succeed
 * and leave them untouched otherwise.
 */
#include "web/WebRules.h"

#include <cctype>
#include <charconv>
#include <string>

namespace {

// Empty text fails, so a port part with no digits is refused.
bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// -1 marks a non-hex character, which Unescape rejects.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Bytes are cast to unsigned char first, because tolower of a negative char value is
        // undefined.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Only blanks and tabs are removed; the result is a view into the same text.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Decodes percent escapes (and, in a query, "+" for a blank). False for an escape that is not two hex digits.
bool Unescape(std::string_view target, bool query, std::string& out)
{
    std::string decoded;
    decoded.reserve(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] != '%') {
            // '+' becomes a blank only in a query and stays literal in a path, while "%2B" gives
            // '+' in both.
            decoded.push_back(query && target[i] == '+' ? ' ' : target[i]);
            continue;
        }
        // A '%' needs two characters after it: in "a%4" the '%' sits at index 1, and 1 + 2 equals
        // the size, so decoding fails.
        if (i + 2 >= target.size())
            return false;
        const int high = HexValue(target[i + 1]);
        const int low = HexValue(target[i + 2]);
        if (high < 0 || low < 0)
            return false;
        // A decoded byte may be anything, including '/' or NUL.
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    out = std::move(decoded);
    return true;
}

} // namespace

bool IsLoopbackListen(std::string_view host)
{
    return host == "127.0.0.1" || host == "::1" || host == "[::1]" || EqualsNoCase(host, "localhost");
}

bool IsLoopbackHostHeader(std::string_view host)
{
    // A bracketed IPv6 name keeps its brackets; any other name ends at the first colon. For
    // example, "localhost:8080" gives the name "localhost" and the rest ":8080". A bare "::1"
    // yields an empty name and is refused.
    std::string_view name = host;
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos)
            return false;
        name = host.substr(0, close + 1);
        host.remove_prefix(close + 1);
    } else {
        const std::size_t colon = host.find(':');
        name = host.substr(0, colon);
        host.remove_prefix(colon == std::string_view::npos ? host.size() : colon);
    }
    if (!host.empty() && (host.front() != ':' || !AllDigits(host.substr(1)) || host.size() > 6))
        return false;
    return name == "127.0.0.1" || name == "[::1]" || EqualsNoCase(name, "localhost");
}

bool ParseListen(std::string_view text, std::string& host, int& port)
{
    // Splitting at the last colon makes "[::1]:8080" give host "::1", with brackets removed, and
    // port 8080; ":80" and "[]:80" are refused.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string_view name = text.substr(0, colon);
    const std::string_view digits = text.substr(colon + 1);
    if (name.starts_with('[')) {
        if (!name.ends_with(']') || name.size() < 3)
            return false;
        name = name.substr(1, name.size() - 2);
    } else if (name.find(':') != std::string_view::npos) {
        return false; // an IPv6 address needs its brackets, or its last part would be taken for the port
    }
    int value = 0;
    if (!AllDigits(digits) || digits.size() > 5)
        return false;
    // With at most five digits the value fits an int, so from_chars cannot fail here.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (value > 65535)
        return false;
    host.assign(name);
    port = value;
    return true;
}

bool DecodeTargetPath(std::string_view target, std::string& path)
{
    // The query is dropped before unescaping, so a "%3F" in the path decodes to '?' and stays in
    // the path. A target not starting with '/', such as "*", is refused.
    const std::size_t query = target.find('?');
    if (query != std::string_view::npos)
        target = target.substr(0, query);
    return target.starts_with('/') && Unescape(target, false, path);
}

// Escapes every byte outside printable ASCII, the blank included, in upper-case hex: a blank
// becomes %20 and byte 0xC3 becomes %C3. '%' itself is kept, so existing escapes are shown as they
// came.
std::string ShownPath(std::string_view target)
{
    target = target.substr(0, target.find('?'));
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F) {
            shown.push_back(c);
        } else {
            shown.push_back('%');
            shown.push_back(kHex[byte >> 4]);
            shown.push_back(kHex[byte & 15]);
        }
    }
    return shown;
}

// Text after '#' is dropped, empty pairs from "&&" are skipped, and a name without '=' gets an
// empty value. For example, "?a=1+2&b" gives (a, "1 2") and (b, ""). A bad escape anywhere fails
// the whole query, and no query gives an empty list.
bool DecodeQuery(std::string_view target, std::vector<std::pair<std::string, std::string>>& params)
{
    const std::size_t query = target.find('?');
    std::vector<std::pair<std::string, std::string>> found;
    std::string_view rest = query == std::string_view::npos ? std::string_view() : target.substr(query + 1);
    rest = rest.substr(0, rest.find('#'));
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest.remove_prefix(amp == std::string_view::npos ? rest.size() : amp + 1);
        if (pair.empty())
            continue;
        const std::size_t equals = pair.find('=');
        std::string name;
        std::string value;
        if (!Unescape(pair.substr(0, equals), true, name) ||
            (equals != std::string_view::npos && !Unescape(pair.substr(equals + 1), true, value)))
            return false;
        found.emplace_back(std::move(name), std::move(value));
    }
    params = std::move(found);
    return true;
}

// The lang parameter wins. Otherwise the Accept-Language items are tried in written order,
// ignoring q weights, and the first with primary tag ja or en decides. For example, "fr-CA,
// ja;q=0.5, en" gives Japanese; English is the fallback.
Language RequestLanguage(std::string_view langParam, std::string_view acceptLanguage)
{
    if (langParam == "ja")
        return Language::Japanese;
    if (langParam == "en")
        return Language::English;
    while (!acceptLanguage.empty()) {
        const std::size_t comma = acceptLanguage.find(',');
        std::string_view item = Trimmed(acceptLanguage.substr(0, comma));
        acceptLanguage.remove_prefix(comma == std::string_view::npos ? acceptLanguage.size() : comma + 1);
        item = item.substr(0, item.find(';'));
        const std::string_view primary = Trimmed(item.substr(0, item.find('-')));
        if (EqualsNoCase(primary, "ja"))
            return Language::Japanese;
        if (EqualsNoCase(primary, "en"))
            return Language::English;
    }
    return Language::English;
}

// Returns the value of the first pair whose trimmed name equals name exactly, with case mattering;
// a missing cookie and an empty value both give empty text.
std::string CookieValue(std::string_view cookieHeader, std::string_view name)
{
    while (!cookieHeader.empty()) {
        const std::size_t semicolon = cookieHeader.find(';');
        const std::string_view pair = Trimmed(cookieHeader.substr(0, semicolon));
        cookieHeader.remove_prefix(semicolon == std::string_view::npos ? cookieHeader.size() : semicolon + 1);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && Trimmed(pair.substr(0, equals)) == name)
            return std::string(Trimmed(pair.substr(equals + 1)));
    }
    return {};
}

std::string BearerKey(std::string_view authorization)
{
    authorization = Trimmed(authorization);
    // The scheme word ignores case, so "bearer abc" gives "abc". The 7-character match needs a
    // blank right after the word, and any further blanks are trimmed.
    if (authorization.size() < 7 || !EqualsNoCase(authorization.substr(0, 7), "Bearer "))
        return {};
    return std::string(Trimmed(authorization.substr(7)));
}

bool SameKey(std::string_view given, std::string_view key)
{
    // An empty key never matches, whatever is given.
    if (key.empty() || given.size() != key.size())
        return false;
    // Every byte is compared whatever the earlier ones gave, so the time tells nothing of how much matched.
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < key.size(); ++i)
        difference = difference | static_cast<unsigned char>(given[i] ^ key[i]);
    return difference == 0;
}

std::string JsonError(std::string_view text)
{
    std::string out = "{\"error\": \"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        } else {
            out.push_back(c);
        }
    }
    return out + "\"}";
}

std::string ClosingAnswer(int status, std::string_view reason, std::string_view text)
{
    // Content-Length counts the escaped body's bytes, and Connection: close ends the exchange
    // after this answer.
    const std::string body = JsonError(text);
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
           "\r\nContent-Type: application/json\r\nContent-Security-Policy: " + kContentSecurityPolicy +
           "\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\nCache-Control: no-store"
           "\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A negative first means a suffix of the last `last` bytes: with total 100, last 30 gives offset
// 70 and length 30, and last 500 gives the whole file. Otherwise a negative last means to the end,
// and an end past the file is cut, so first 90 and last 200 give offset 90 and length 10. A start
// at or past total, or an end before the start, gives false.
bool ByteRange(long long first, long long last, std::size_t total, std::size_t& offset, std::size_t& length)
{
    if (total == 0)
        return false;
    if (first < 0) {
        if (last <= 0)
            return false;
        const auto suffix = static_cast<std::size_t>(last);
        offset = suffix >= total ? 0 : total - suffix;
        length = total - offset;
        return true;
    }
    const auto start = static_cast<std::size_t>(first);
    if (start >= total)
        return false;
    std::size_t end = total - 1;
    if (last >= 0 && static_cast<std::size_t>(last) < end)
        end = static_cast<std::size_t>(last);
    if (end < start)
        return false;
    offset = start;
    length = end - start + 1;
    return true;
}
