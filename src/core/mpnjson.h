#pragma once
// The MPN entries as the maker's server keeps them: the per-part reply
// ("/media/mpn/by-part/<part>.json": make, model, submodel and year levels
// down to one entry each) and the saved-entry form field "mpn".
#include "core/mpnentry.h"

#include <nlohmann/json.hpp>
#include <wx/string.h>

#include <map>
#include <string>

using mpnyears = std::map<int, mpnentry>;
using mpnsubmodels = std::map<wxString, mpnyears>;
using mpnmodels = std::map<wxString, mpnsubmodels>;
using mpnmakes = std::map<wxString, mpnmodels>;

// One entry of the per-part reply: "id" (number) required; "assembly"
// (boolean), "image" ({"url" string required, "by" number optional}),
// "specifics" ([{name, value, user}], all required) and "variations"
// ([{variation, mpn, old mpn (optional), url, user}]) optional. Throws
// catalogue_format_error for a missing or mistyped member.
mpnentry read_mpn_entry(const nlohmann::json& entry);

// Puts every entry of a per-part reply into the part's tree, under the
// lower-cased make, model and submodel and the year key's leading decimal
// number (a later entry of the same place replaces an earlier one). Throws
// catalogue_format_error when a level is not an object or an entry cannot
// be read; the entries put in before stay.
void fill_mpn_tree(const nlohmann::json& reply, mpnmakes& tree);

// The saved-entry JSON: five nested one-member objects (part, make, model,
// submodel, year; keys as given, escaped) around the entry's "assembly",
// "deleted", "variations" and "specifics". The id, picture and users are not
// written.
std::string write_mpn_json(const wxString& part, const wxString& make, const wxString& model,
                           const wxString& submodel, int year, const mpnentry& entry);

// The name of the picture fields of a saved entry: part, make, model,
// submodel and year joined by '_' ("fuel tank_honda_cr250r_--_2004"), with
// control characters made '_' so that the name stays one header line.
std::string mpn_picture_key(const wxString& part, const wxString& make, const wxString& model,
                            const wxString& submodel, int year);
