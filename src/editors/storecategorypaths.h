#pragma once
// Store categories as the editors show them: by path ("Brakes > Rotors").
// A record may still hold a category's id; the editors show its path.
#include <wx/string.h>

#include <map>
#include <string>

// The path of the store category whose id equals value, or value itself when
// no category has that id (a path already, free text, empty).
wxString store_category_path(const wxString& value, const std::map<wxString, std::string>& categories);
