/*
 * Parses JSON text into a tree of JsonValue nodes. Read builds a reader over the text, and
 * ReadValue descends recursively, choosing what to parse from the first character. All helpers
 * share one cursor, m_at, which only moves forward. Numbers are kept as the text written and
 * converted only when asked. Object members keep their order, and duplicate keys are all stored.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A strict reader of JSON for the tests: what a browser's JSON.parse accepts, nothing more (no raw control
// characters in strings, no trailing commas, no text after the value). It reads the interface's answers back, so
// that a test looks at values rather than at the bytes of one way of writing them.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text; // a string's value, or a number as written
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // On a String value these convert its text; on other kinds the empty text gives 0.
    double Number() const { return std::strtod(text.c_str(), nullptr); }
    int64_t Int() const { return std::strtoll(text.c_str(), nullptr, 10); }
    bool Has(std::string_view key) const
    {
        for (const auto& member : members)
            if (member.first == key)
                return true;
        return false;
    }
    // Returns the first member with key. A missing key, or a value that is no object, yields the
    // shared static Null, so chained lookups such as answer["rows"].items stay valid and simply
    // come back empty.
    const JsonValue& operator[](std::string_view key) const
    {
        static const JsonValue kNone;
        for (const auto& member : members)
            if (member.first == key)
                return member.second;
        return kNone;
    }
};

class JsonReader {
public:
    // Reads text whole into value. Returns false for anything that is not one JSON value.
    static bool Read(std::string_view text, JsonValue& value)
    {
        JsonReader reader(text);
        // The comma operator skips trailing blanks only after a value was read. The cursor must
        // then sit at the end, so "1 2" fails with m_at stopped at the 2.
        return reader.ReadValue(value, 0) && (reader.Blank(), reader.m_at == text.size());
    }

private:
    explicit JsonReader(std::string_view text) : m_text(text) {}

    void Blank()
    {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }
    bool Literal(std::string_view word)
    {
        // substr clamps at the end of the text, so a word running past it just mismatches. On a
        // mismatch the cursor does not move, so callers can try another word.
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }
    bool Hex4(uint32_t& code)
    {
        code = 0;
        // Each digit advances the cursor. On failure the cursor is left part way, but every caller
        // then gives up.
        for (int i = 0; i < 4; ++i, ++m_at) {
            if (m_at >= m_text.size())
                return false;
            const char c = m_text[m_at];
            // Example: "00e9" gives 0xE9.
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            code = code * 16 + static_cast<uint32_t>(digit);
        }
        return true;
    }
    static void Utf8(uint32_t code, std::string& out)
    {
        // Example: 0xE9 takes the two-byte branch: 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) =
        // 0xA9.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    bool String(std::string& out)
    {
        if (!Literal("\""))
            return false;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"')
                return true;
            // Raw bytes below 0x20 are refused. Every other byte, including bytes that are not
            // UTF-8, is copied as it stands.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            const char e = m_text[m_at++];
            // The two lists align by position: 'n' at index 5 maps to '\n'.
            const std::string_view simple = "\"\\/bfnrt";
            const std::string_view meant = "\"\\/\b\f\n\r\t";
            if (simple.find(e) != std::string_view::npos) {
                out += meant[simple.find(e)];
                continue;
            }
            uint32_t code = 0;
            if (e != 'u' || !Hex4(code))
                return false;
            if (code >= 0xD800 && code <= 0xDBFF) {
                uint32_t low = 0;
                if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                    return false;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                return false;
            }
            Utf8(code, out);
        }
        // The text ended before a closing quote.
        return false;
    }
    bool NumberText(std::string& out)
    {
        const std::size_t begin = m_at;
        if (m_at < m_text.size() && m_text[m_at] == '-')
            ++m_at;
        const auto digits = [&] {
            const std::size_t from = m_at;
            while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
                ++m_at;
            return m_at - from;
        };
        const std::size_t whole = m_at;
        // Leading zeros are refused: "0" passes, "01" fails. Indexing at whole is in range because
        // digits() was nonzero. A lone "-" fails on the empty digit run.
        if (digits() == 0 || (m_text[whole] == '0' && m_at - whole > 1))
            return false;
        if (m_at < m_text.size() && m_text[m_at] == '.') {
            ++m_at;
            if (digits() == 0)
                return false;
        }
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-'))
                ++m_at;
            if (digits() == 0)
                return false;
        }
        // Keeps the number exactly as written, so "1.500" stays "1.500".
        out = std::string(m_text.substr(begin, m_at - begin));
        return true;
    }
    bool ReadValue(JsonValue& value, int depth)
    {
        // Bounds the recursion: more than 64 levels of nesting below the top value fail.
        if (depth > 64)
            return false;
        Blank();
        if (m_at >= m_text.size())
            return false;
        const char c = m_text[m_at];
        if (c == '{') {
            value.kind = JsonValue::Kind::Object;
            ++m_at;
            Blank();
            if (Literal("}"))
                return true;
            do {
                Blank();
                std::pair<std::string, JsonValue> member;
                if (!String(member.first))
                    return false;
                Blank();
                if (!Literal(":") || !ReadValue(member.second, depth + 1))
                    return false;
                value.members.push_back(std::move(member));
                Blank();
            } while (Literal(","));
            return Literal("}");
        }
        if (c == '[') {
            value.kind = JsonValue::Kind::Array;
            ++m_at;
            Blank();
            if (Literal("]"))
                return true;
            // As with objects, a trailing comma fails because another value is then required.
            do {
                value.items.emplace_back();
                if (!ReadValue(value.items.back(), depth + 1))
                    return false;
                Blank();
            } while (Literal(","));
            return Literal("]");
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            return String(value.text);
        }
        // Only "true" ends in "ue", which sets the boolean.
        if (Literal("true") || Literal("false")) {
            value.kind = JsonValue::Kind::Bool;
            value.boolean = m_text[m_at - 1] == 'e' && m_text[m_at - 2] == 'u';
            return true;
        }
        // The kind is left as it is, Null for a fresh value.
        if (Literal("null"))
            return true;
        // Anything else must be a number; NumberText fails on text such as "x" because it has no
        // digits.
        value.kind = JsonValue::Kind::Number;
        return NumberText(value.text);
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};
