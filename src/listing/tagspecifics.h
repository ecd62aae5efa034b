#pragma once
// The item specifics that the tags ticked for a listing stand for.
#include "core/tag.h"

#include <wx/string.h>

#include <map>
#include <vector>

// The "OEM" tag of the group "Brand" (any letter case): eBay no longer takes
// OEM as a brand, so this tag never maps onto an aspect.
bool is_oem_brand(const tag& t);

// Adds what one (non-OEM) tag gives: its title under every aspect name that
// its lower-cased group contains (lower-cased), in the order given; when no
// aspect matches, its title under the group's own name. A tag without a
// group gives nothing. Empty aspect names are ignored.
void add_tag_specifics(const tag& t, const std::vector<wxString>& aspect_names,
                       std::map<wxString, wxString>& specifics);
