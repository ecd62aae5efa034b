#pragma once
// What the smart listing title reads of the MPN database.
#include "core/mpnentry.h"
#include "listing/title.h"

#include <wx/string.h>

#include <vector>

// Every entry of the part's MPN database with its place and numbers
// (the database is loaded for the part when needed, without holding
// the MPN store's lock); none for a part the maker's list of parts with
// MPN data does not name. Throws when the list or the part's entries cannot
// be had (mpn_part_listed, get_mpn_database). Any thread.
std::vector<mpn_vehicle_entry> mpn_vehicle_entries(const wxString& part_title);
