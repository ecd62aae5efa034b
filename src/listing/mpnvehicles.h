#pragma once
// What the smart listing title reads of the MPN database.
#include "core/mpnentry.h"
#include "listing/title.h"

#include <wx/string.h>

#include <vector>

class mainframe;

// Every entry of the part's MPN database with its place and numbers
// (the database is loaded for the part when needed). GUI thread.
std::vector<mpn_vehicle_entry> mpn_vehicle_entries(const wxString& part_title);

// Copies of the member MPN entries of the main window's vehicle and part
// (mainframe::find_mpn_entries). GUI thread.
std::vector<mpnentry> member_mpn_entries(mainframe& frame);
