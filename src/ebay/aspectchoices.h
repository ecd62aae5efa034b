#pragma once
// What an item-specifics row offers from a category's aspects: the names a
// name box lists and the values a value box lists for a chosen name.
#include "ebay/aspects.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <optional>

// The names a row offers: the aspect names in ascending order, then
// "Assembly" and "Retail Price".
wxArrayString aspect_name_choices(const ebay::aspectmap& aspects);

// The values a row offers for a name: ["Yes"] for "Assembly", the aspect's
// values for an aspect's exact name, nothing for any other name.
std::optional<wxArrayString> aspect_value_choices(const ebay::aspectmap& aspects, const wxString& name);
