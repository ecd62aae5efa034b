#pragma once
// What the vehicle model editor composes and looks up without a window: the
// two Auto Fill texts, the eBay categories its lookups walk, the union of the
// compatibility values over them, and the vehicle types of the part
// templates.
#include <wx/arrstr.h>
#include <wx/string.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

struct model;
struct part;

// The title prefix from the first range: "05-07 Honda CBR600RR" ("%02i-%02i
// make models"), or "99 Honda CBR600RR" when its years are equal. The models
// text is model::models_text. A model without ranges gives the make and the
// models text alone.
wxString auto_fill_title(const model& m);

// The search prefix: "(" the years as two digits, then as full years, each
// pass ending once the text is longer than 95 characters, ") ", the make, a
// blank and the models text: "(05,06,07,2005,2006,2007) Honda CBR600RR".
wxString auto_fill_search(const model& m);

// The eBay categories of the vehicle types, in the order the lookups walk.
const std::vector<std::string>& vehicle_type_categories();

// The compatibility values for the make, model name and submodel (absent:
// the submodels; present, even empty: the years; an empty model name: the
// models; an empty make: the makes) over every vehicle type category, each
// value once, sorted. Without an access token there are none and nothing is
// asked. An error reply throws ebay::compatibility_error. Waits for eBay:
// not on the GUI thread.
std::set<wxString> compatibility_lookup(const wxString& make, const wxString& model_name,
                                        const std::optional<wxString>& submodel);

// The distinct groups of the templates, in the order they first occur.
wxArrayString vehicle_type_names(const std::vector<part>& parts);
