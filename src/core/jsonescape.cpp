/*
 * Escapes text for JSON string literals. Text is converted to UTF-8, and runs of unchanged bytes
 * are copied in one append between escapes.
 */
#include "core/jsonescape.h"

namespace {

const char hex_digits[] = "0123456789abcdef";

// Appends the escaped form of one UTF-8 text.
void escape_utf8(std::string& out, const char* p, size_t n)
{
    out.reserve(out.size() + n + 2);
    size_t run = 0;   // start of the current stretch of bytes copied unchanged
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)p[i];
        // Bytes from 0x80 up, the UTF-8 multibyte sequences, pass through unescaped; only control
        // bytes, quote and backslash are escaped.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(p + run, i - run);
        run = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            out += "\\u00";
            out += hex_digits[c >> 4];
            out += hex_digits[c & 15];
        }
    }
    // Copies the unchanged tail after the last escaped byte, or the whole text if nothing was
    // escaped.
    out.append(p + run, n - run);
}

}

void append_json_escaped(std::string& out, const wxString& text)
{
    // Empty text appends nothing, so append_json_string still writes a pair of quotes.
    if (text.empty())
        return;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    escape_utf8(out, utf8.data(), utf8.length());
}

void append_json_string(std::string& out, const wxString& text)
{
    out += '"';
    append_json_escaped(out, text);
    out += '"';
}

wxString json_escape(const wxString& text)
{
    std::string out;
    append_json_escaped(out, text);
    return wxString::FromUTF8(out.data(), out.size());
}

void write_specific_json(std::ostream& out, const specific& s)
{
    std::string text = "{\"name\": ";
    append_json_string(text, s.name);
    text += ",\"value\": ";
    append_json_string(text, s.value);
    text += '}';
    out << text;
}
