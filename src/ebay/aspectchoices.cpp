/*
 * Turns a category's aspect map into the lists an item-specifics row offers, adding the two fixed
 * names "Assembly" and "Retail Price" after the aspect names.
 */
#include "ebay/aspectchoices.h"

#include "core/textutil.h"

wxArrayString aspect_name_choices(const ebay::aspectmap& aspects)
{
    wxArrayString names;
    for (const auto& [name, values] : aspects)
        names.Add(from_utf8(name));
    names.Add("Assembly");
    names.Add("Retail Price");
    return names;
}

std::optional<wxArrayString> aspect_value_choices(const ebay::aspectmap& aspects, const wxString& name)
{
    // Checked before the map, so "Assembly" offers only "Yes" even when an aspect has that name.
    if (name == "Assembly") {
        wxArrayString yes;
        yes.Add("Yes");
        return yes;
    }
    auto it = aspects.find(to_utf8(name));
    if (it == aspects.end())
        return std::nullopt;
    wxArrayString values;
    for (const std::string& v : it->second)
        values.Add(from_utf8(v));
    return values;
}
