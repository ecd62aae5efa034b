#pragma once
// The part numbers the maker's server suggests for a part on a vehicle
// ("/partwright-suggested/").
#include <nlohmann/json.hpp>
#include <wx/string.h>

#include <string>

// "/partwright-suggested/?make=..&model=..&year=..&part=..", each value
// percent-encoded.
std::string suggestion_path(const wxString& make, const wxString& model, int year, const wxString& part);

// Asks the maker's server (synchronously, bypassing caches) and returns the
// usable suggestions (clean_suggestions, listing/mpnrows.h). A failed request,
// a refused or malformed reply counts as no suggestions: an empty array.
nlohmann::json fetch_suggestions(const wxString& make, const wxString& model, int year, const wxString& part);
