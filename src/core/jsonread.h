#pragma once
// Reading members of the catalogue JSON into records. A required member that
// is missing, or any member of the wrong JSON type, throws
// catalogue_format_error naming the member.
#include <nlohmann/json.hpp>
#include <wx/string.h>

#include <stdexcept>
#include <string>
#include <string_view>

struct catalogue_format_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace jsonread {

using json = nlohmann::json;

// Parses a whole reply; a text that is not JSON throws the parser's exception.
json parse(std::string_view text);

// The array at the top of a reply (what names the reply in messages).
const json& array(const json& value, const char* what);
// An element of an array that must be an object.
const json& object(const json& value, const char* what);

// Required members.
const json& member(const json& object, const char* key);
wxString text(const json& object, const char* key);
bool flag(const json& object, const char* key);
// A JSON number (a fraction is cut off) or a boolean.
int number(const json& object, const char* key);

// Optional members: absent gives the default; present must have the right type.
wxString text_or(const json& object, const char* key, const wxString& absent);

// Converts a JSON value to an int (number or boolean); throws naming key
// otherwise, and when the number does not fit an int.
int to_int(const json& value, const char* key);
wxString to_text(const json& value, const char* key);

}
