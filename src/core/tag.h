#pragma once
// One entry of the condition, tag or damage list.
#include <wx/string.h>

#include <cstdint>

struct tag {
    wxString title;
    wxString description;        // text added to the listing description
    wxString group;
    wxString condition = "Used"; // eBay condition the entry stands for
    int order = 0;               // place in the listing title: -2 not added, -1 first, 0 middle, 1 last
    bool builtin = false;
    bool hidden = false;

    // Identity: title, group and the builtin flag.
    std::uint32_t hash() const;
};
