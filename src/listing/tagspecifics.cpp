/*
 * Turns one ticked tag into item specifics by matching its group against aspect names, falling
 * back to the group itself.
 */
#include "listing/tagspecifics.h"

bool is_oem_brand(const tag& t)
{
    return t.group.Lower() == "brand" && t.title.Lower() == "oem";
}

void add_tag_specifics(const tag& t, const std::vector<wxString>& aspect_names,
                       std::map<wxString, wxString>& specifics)
{
    if (t.group.empty())
        return;
    const wxString group = t.group.Lower();
    bool matched = false;
    for (const auto& name : aspect_names) {
        // A substring match: group "Front Brake Brand" contains aspect "Brand", so the tag's title
        // goes under "Brand".
        if (!name.empty() && group.Contains(name.Lower())) {
            specifics[name] = t.title;
            matched = true;
        }
    }
    if (!matched)
        specifics[t.group] = t.title;
}
