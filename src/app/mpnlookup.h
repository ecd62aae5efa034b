#pragma once
// The maker's lookup of a manufacturer part number: "/mpn2part/<mpn>/".
#include <nlohmann/json.hpp>
#include <wx/string.h>

// The records the server gives for the number (a JSON array; each record
// names a "part" and a "vehicle"); a null value for an empty reply. The
// number is percent-encoded in the path. Synchronous, on the caller's
// thread; throws when the request fails or the reply is not JSON.
nlohmann::json fetch_mpn_part(const wxString& mpn);
