#pragma once
// The part templates as the maker's server keeps them: the "/parts.json"
// list it sends, the single template a save posts (form field "part") and
// the body of a delete.
//
// The writer's byte layout is fixed (the server compares it). It writes the
// shipping blocks' flat flags as the digits 1 and 0, while the reader takes
// only JSON booleans there, as the server sends them.
#include "core/part.h"

#include <nlohmann/json.hpp>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The number a template's store category is sent with: the id of the
// category whose path it names among the store's categories (path -> id,
// see load_store_categories), else the text itself, read as a signed 64-bit
// decimal (leading digits; 0 when there are none).
std::int64_t store_category_number(const wxString& store_category,
                                   const std::map<wxString, std::string>& store_categories);

// One template in the layout of a save. "store_category" is written when
// store_category is not 0; "id" when the template has one; "equation" when
// it is not empty; "category" when it is a whole decimal number (anything
// else would break the list for every reader, so it is left out). Every
// text goes through json_escape. Throws catalogue_format_error when the
// template's specifics JSON is not a list of specifics.
std::string write_part_json(const part& p, std::int64_t store_category);

// The body of a delete request: {"group" : ...,"title" : ...,"builtin" : ...}.
std::string write_part_remove_json(const part& p);

// The templates of a parts list, in list order. A text that is not JSON
// throws the parser's exception; a list element with a required member
// ("title", "listing_title", "keywords", "id") missing, or any member of the
// wrong JSON type, throws catalogue_format_error naming the element. A
// missing "equation" reads as empty (a template saved with an empty
// equation is sent without one).
std::vector<part> read_parts_json(std::string_view text);

// Appends one option per element of a "domestic" or "intl" array: "rate"
// (number) and "service" (string) required, "locations" (strings) optional.
void parse_shipping_options(const nlohmann::json& options, std::vector<shippingoption>& out);

// The specifics of a specifics list [{name, value, user}]: "name" and
// "value" required texts, "user" an optional number. Null gives none.
std::vector<specific> read_specifics_json(const nlohmann::json& list);
