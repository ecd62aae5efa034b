#pragma once
// The walk of the vehicles-database road over the maker's vehicles database
// (get_vehicles): type code -> year -> make -> model -> submodel -> title and
// keywords. The top level is keyed by strings of type codes; an entry applies
// to every type whose code the key contains. Levels of another JSON kind
// than an object are passed over.
#include <nlohmann/json.hpp>
#include <wx/string.h>

#include <set>

// True when the top-level key applies to the type code (the key contains
// the code); code 0 (a type without code) matches nothing. The vehicle pages
// and Back both match keys by this rule.
bool vehicles_key_matches(const std::string& key, char code);

// Every year key below every matching entry.
std::set<wxString> database_years(const nlohmann::json& db, char code);
// The makes of that year.
std::set<wxString> database_makes(const nlohmann::json& db, char code, int year);
// The models of that year and make.
std::set<wxString> database_models(const nlohmann::json& db, char code, int year, const wxString& make);
// The submodels of that year, make and model; the empty key (no submodel) is named "--".
std::set<wxString> database_submodels(const nlohmann::json& db, char code, int year, const wxString& make,
                                      const wxString& model_name);

// What a submodel tile gives the vehicle.
struct database_vehicle {
    wxString title;      // the vehicle's words in listing titles
    wxString keywords;   // price-search words
    wxString submodel;   // empty for "--" and "All Submodels"
};

// The vehicle of a submodel choice: "All Submodels" takes the title and
// keywords of the first submodel entry of the last matching entry that has
// any; another value those of the first matching entry that holds it ("--"
// stands for the empty key). A missing "title" or "keywords" gives empty
// text; one that is not a string throws the JSON reader's type error.
database_vehicle find_database_vehicle(const nlohmann::json& db, char code, int year, const wxString& make,
                                       const wxString& model_name, const wxString& value);
