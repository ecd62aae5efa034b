#pragma once
// The item aspects behind the specifics rows of the conditions page: one
// cache for the program, from a part's category text to the category's
// aspects, read and written under the frame lock; and the name and value
// choices the rows offer from them.
#include "ebay/aspects.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <optional>

// Stores the aspects of a category. An empty map never replaces aspects
// already kept (a reply still pending answers with an empty map).
void store_specific_aspects(const wxString& category, const ebay::aspectmap& aspects);
// The aspects kept for the category; empty when none.
ebay::aspectmap specific_aspects(const wxString& category);
// Empties the cache (tests).
void forget_specific_aspects();

// The names a row offers: the aspect names in ascending order, then
// "Assembly" and "Retail Price".
wxArrayString aspect_name_choices(const ebay::aspectmap& aspects);

// The values a row offers for a name: ["Yes"] for "Assembly", the aspect's
// values for an aspect's exact name, nothing for any other name.
std::optional<wxArrayString> aspect_value_choices(const ebay::aspectmap& aspects, const wxString& name);
