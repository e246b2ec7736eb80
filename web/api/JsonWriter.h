#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes one JSON text piece by piece: the commas and the escaping are its business, so no caller can make a text a
// browser cannot read. A string is escaped as JSON wants (quote, backslash, every control character) and bytes that
// are not UTF-8 (a damaged recording's texts are any bytes) become U+FFFD, each invalid byte one replacement. Never
// fails; the caller closes what it opened.
class CJsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The name of the next member of an object.
    void Key(std::string_view name);
    void String(std::string_view text);
    void Number(int64_t value);
    // A number already written as JSON writes one ("1.500", "-80"): put as it is.
    void NumberText(std::string_view text);
    void Bool(bool value);
    void Null();

    const std::string& Text() const { return m_out; }
    std::string Take() { return std::move(m_out); }

    // Appends text to out as a JSON string, quotes included.
    static void AppendString(std::string& out, std::string_view text);

private:
    // Before a value: the comma after the value before it, unless it follows a key or opens its container.
    void Value();

    std::string m_out;
    std::vector<bool> m_first; // per open container: nothing written in it yet
    bool m_afterKey = false;
};
