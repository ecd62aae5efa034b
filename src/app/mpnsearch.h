#pragma once
// The MPN lookup of the home page: which parts (and for which vehicle type)
// the maker's server knows for a manufacturer part number ("/mpn2part/").
#include <nlohmann/json.hpp>
#include <wx/string.h>

#include <set>
#include <string>

// "/mpn2part/" + the MPN + "/". The MPN is percent-encoded as one path
// piece: letters, digits and "-._~" stay as typed (so ordinary part numbers
// go out unchanged), every other byte of its UTF-8 form becomes %XX, and an
// MPN of only dots has its dots encoded too, so it cannot climb the path.
std::string mpn_lookup_path(const wxString& mpn);

// Asks the maker's server synchronously (a ServerRequest with reload) and
// returns the parsed reply: a JSON array of records, or null for an empty
// reply. Throws what the request throws: the outage
// (platform::unreachable_error), or a platform::reply_error in the seller's
// words for a refusal and a reply that is no JSON array.
nlohmann::json fetch_mpn_part(const wxString& mpn);

// The vehicle type of a lookup reply: the last non-empty "vehicle" of its
// records; empty when there is none (also for a null reply and for records
// without "vehicle"). A record that is not an object, or a "vehicle" that is
// not a string, throws the JSON reader's type error; a reply that is neither
// null nor an array throws std::runtime_error.
wxString mpn_reply_vehicle(const nlohmann::json& reply);

// The part names of a lookup of the MPN (asked again), with the MPN database
// of each part loaded; throws when the lookup or a part's database cannot be
// had. Any thread.
std::set<wxString> mpn_part_names(const wxString& mpn);
