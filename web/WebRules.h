#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/Language.h"

// The rules of kolvane-web's requests that need no network: which addresses and Host headers are the loopback
// address, how a path is decoded, which language a request asks for, how a key is found and compared.

// Whether host, an address to listen on, is exactly the loopback address: 127.0.0.1, ::1 (bracketed or not) or
// localhost. Any other address, 127.0.0.2 included, is reached from elsewhere as far as the key is concerned.
bool IsLoopbackListen(std::string_view host);

// Whether a Host header names the loopback address: 127.0.0.1, localhost or [::1], each with or without ":PORT"
// (digits only). Empty, another name or a malformed port: false.
bool IsLoopbackHostHeader(std::string_view host);

// Splits "HOST:PORT" ("[::1]:8480" for IPv6) for --listen. Returns false (host and port untouched) when there is
// no port, the port is not a number from 0 to 65535 or the host is empty.
bool ParseListen(std::string_view text, std::string& host, int& port);

// The path of a request target ("/api/search?..." gives "/api/search"), percent escapes decoded. Returns false
// when an escape is not "%" and two hex digits, or the target does not start with "/".
bool DecodeTargetPath(std::string_view target, std::string& path);

// The path of a request target as an error shows it: undecoded, and every byte outside printable ASCII written as
// %XX, so that the JSON around it stays valid UTF-8 whatever the request held.
std::string ShownPath(std::string_view target);

// The parameters of a request target's query ("/x?a=1&b=%C3%A9+c" gives a=1, b="é c"), in order, "+" taken for a
// blank and percent escapes decoded; a parameter without "=" has an empty value. Returns false when an escape is
// not "%" and two hex digits.
bool DecodeQuery(std::string_view target, std::vector<std::pair<std::string, std::string>>& params);

// The language of a request's messages: lang ("en" or "ja") when given, else the first language of the
// Accept-Language header that is "ja..." or "en...", else English.
Language RequestLanguage(std::string_view langParam, std::string_view acceptLanguage);

// The value of the cookie name in a Cookie header ("a=1; kolvane_key=..."); empty when it is not there.
std::string CookieValue(std::string_view cookieHeader, std::string_view name);

// The key of an "Authorization: Bearer KEY" header; empty for any other form.
std::string BearerKey(std::string_view authorization);

// Whether given equals key, taking the same time whatever bytes they share (only their lengths may show). An empty
// key never matches.
bool SameKey(std::string_view given, std::string_view key);

// {"error": "TEXT"}, the text escaped as JSON needs.
std::string JsonError(std::string_view text);

// The Content-Security-Policy of every answer: the page's own files only, no inline script, no frames.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; media-src 'self'; "
    "connect-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// A whole answer that ends the connection, for a server that answers before it has read a request (its head too
// large or too slow, no thread free): the status line, the security headers, the JSON error with text.
std::string ClosingAnswer(int status, std::string_view reason, std::string_view text);

// The part of an answer of total bytes that one "Range: bytes=" part asks for, as httplib takes it apart: first
// and last (both given: "a-b"; last -1: "a-" to the end; first -1: "-n", the last n bytes in last). A last past the
// end ends at the end. Returns false when nothing of it lies in the answer (the start at or past the end, an empty
// answer or suffix).
bool ByteRange(long long first, long long last, std::size_t total, std::size_t& offset, std::size_t& length);
