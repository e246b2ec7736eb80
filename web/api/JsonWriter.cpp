/*
 * Builds one JSON text in m_out by appending. Every call that writes a value first goes through
 * Value, which puts the comma between siblings using m_first, a stack with one flag per open
 * object or array, and skips it right after a key through m_afterKey. Strings pass through
 * AppendString, which walks the text one UTF-8 sequence at a time. It copies valid multibyte
 * sequences whole, escapes what JSON requires and turns each byte that starts no valid sequence
 * into U+FFFD.
 */
#include "web/api/JsonWriter.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence that starts text at at, or 0 when none does: overlong forms, surrogates and
// code points above U+10FFFF are not UTF-8.
std::size_t SequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    // low and high bound only the second byte; later continuation bytes take the full 0x80 to
    // 0xBF. Example: E0 A0 80 (U+0800) passes, while E0 9F BF is below 0xA0 and so overlong.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and above would pass
    // U+10FFFF, so they fall to the else and give 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong below
        else if (lead == 0xED)
            high = 0x9F; // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of text is rejected whole.
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

void CJsonWriter::AppendString(std::string& out, std::string_view text)
{
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) {
            // Only the lead byte is consumed, so each following byte is tried on its own. Example:
            // a trailing E2 82 gives two U+FFFD, because 0x82 cannot lead.
            out += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        if (length > 1) {
            out.append(text, at, length);
            at += length;
            continue;
        }
        ++at;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The other control characters, and DEL, which some readers of JSON take badly.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void CJsonWriter::Value()
{
    // The key already wrote any comma, so the value after it takes none.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // At top level m_first is empty, so no comma is written there.
    if (!m_first.empty()) {
        if (!m_first.back())
            m_out += ',';
        m_first.back() = false;
    }
}

void CJsonWriter::BeginObject()
{
    Value();
    m_out += '{';
    m_first.push_back(true);
}

void CJsonWriter::EndObject()
{
    m_out += '}';
    // The stack is popped whatever kind was opened, so containers must be closed in the reverse of
    // the order they were opened.
    m_first.pop_back();
}

void CJsonWriter::BeginArray()
{
    Value();
    m_out += '[';
    m_first.push_back(true);
}

void CJsonWriter::EndArray()
{
    m_out += ']';
    m_first.pop_back();
}

void CJsonWriter::Key(std::string_view name)
{
    Value();
    AppendString(m_out, name);
    m_out += ':';
    m_afterKey = true;
}

void CJsonWriter::String(std::string_view text)
{
    Value();
    AppendString(m_out, text);
}

void CJsonWriter::Number(int64_t value)
{
    Value();
    m_out += std::to_string(value);
}

void CJsonWriter::NumberText(std::string_view text)
{
    Value();
    m_out += text;
}

void CJsonWriter::Bool(bool value)
{
    Value();
    m_out += value ? "true" : "false";
}

void CJsonWriter::Null()
{
    Value();
    m_out += "null";
}
