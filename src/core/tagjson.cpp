/*
 * Converts a tag list to and from JSON text. Writing builds the array by hand, one object per tag
 * with all seven members: texts are quoted through append_json_string, while order and the two
 * flags are written bare. Reading parses the whole text, requires an array and turns each element
 * into a tag through read_tag, naming the failing entry's index in any format error.
 */
#include "core/tagjson.h"

#include "core/jsonescape.h"
#include "core/jsonread.h"

namespace {

// Every member after the first starts with a comma, because title is written first without one.
void append_member(std::string& out, const char* key, const wxString& value)
{
    out += ",\"";
    out += key;
    out += "\" : ";
    append_json_string(out, value);
}

void append_next_bare_member(std::string& out, const char* key, const std::string& value)
{
    out += ",\"";
    out += key;
    out += "\" : ";
    out += value;
}

// When absent, description and group default to empty and condition defaults to Used. Title, order
// and both flags are read without a fallback.
tag read_tag(const nlohmann::json& element)
{
    using namespace jsonread;
    const auto& o = object(element, "the list");
    tag t;
    t.title = text(o, "title");
    t.description = text_or(o, "description", {});
    t.group = text_or(o, "group", {});
    t.condition = text_or(o, "condition", "Used");
    t.order = number(o, "order");
    t.builtin = flag(o, "builtin");
    t.hidden = flag(o, "hidden");
    return t;
}

}

std::string write_tag_list_json(const std::vector<tag>& list)
{
    std::string out;
    out.reserve(list.size() * 160 + 2);
    out += '[';
    for (size_t i = 0; i < list.size(); ++i) {
        const tag& t = list[i];
        if (i)
            out += ',';
        out += "{\"title\": ";
        append_json_string(out, t.title);
        append_member(out, "description", t.description);
        append_member(out, "group", t.group);
        append_member(out, "condition", t.condition);
        append_next_bare_member(out, "order", std::to_string(t.order));
        append_next_bare_member(out, "builtin", t.builtin ? "true" : "false");
        append_next_bare_member(out, "hidden", t.hidden ? "true" : "false");
        out += '}';
    }
    out += ']';
    return out;
}

std::vector<tag> read_tag_list_json(std::string_view text)
{
    const auto doc = jsonread::parse(text);
    const auto& list = jsonread::array(doc, "The list");
    std::vector<tag> out;
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        try {
            out.push_back(read_tag(list[i]));
        } catch (const catalogue_format_error& e) {
            // For example, a failure in the third element reads "entry 2: " followed by the
            // original message.
            throw catalogue_format_error("entry " + std::to_string(i) + ": " + e.what());
        }
    }
    return out;
}
