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
// usable suggestions (clean_suggestions, listing/mpnrows.h); an empty array
// only when the server answered that it has none. A failure is no answer: it
// throws platform::unreachable_error (the outage, told once), or a
// platform::reply_error in the seller's words (a refusal, a reply that is no
// list of part numbers).
nlohmann::json fetch_suggestions(const wxString& make, const wxString& model, int year, const wxString& part);
