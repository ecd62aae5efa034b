#pragma once
// Stand-in declarations of the catalogue records (vehicle model, part
// template, condition entry) and of the price-search row that the main
// window holds by value, until the catalogue records and the eBay search
// land. Field for field a subset of what those records hold, with the same
// names and defaults. When they land, this file becomes:
//   #include "core/model.h"
//   #include "core/part.h"
//   #include "core/tag.h"
//   #include "ebay/search.h"
#include <wx/string.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct modelrange {
    wxString name;
    wxString submodel;    // empty or "--" means none
    int firstyear = 0;
    int lastyear = 0;     // inclusive
};

// A reference to one model line of a model, kept as an index; empty = none.
using range_index = std::optional<std::size_t>;

struct model {
    wxString make;
    wxString title;
    wxString keywords;
    wxString store_category;
    wxString vehicle_type;
    std::vector<modelrange> ranges;
    bool from_database = false;
    bool builtin = false;
    bool hidden = false;

    modelrange* range_at(range_index index)
    {
        return index && *index < ranges.size() ? &ranges[*index] : nullptr;
    }
    const modelrange* range_at(range_index index) const
    {
        return index && *index < ranges.size() ? &ranges[*index] : nullptr;
    }
};

struct part {
    int id = 0;
    wxString title;
    wxString listing_title;
    wxString category;
    wxString keywords;
    wxString equation = "avg";
    wxString store_category;
    wxString group;
    wxString groups;
    wxString image;
    wxString stock_location;
    wxString conditions;
    wxString variations;
    float min_price = 0;
    float max_price = 0;
    int weight_major = 0;
    int weight_minor = 0;
    int width = 0;
    int length = 0;
    int depth = 0;
    int min_pictures = 0;
    bool builtin = false;
    bool hidden = false;
    std::set<wxString> words;
};

struct tag {
    wxString title;
    wxString description;
    wxString group;
    wxString condition = "Used";
    int order = 0;
    bool builtin = false;
    bool hidden = false;
};

struct searchresult {
    std::string item_id;
    std::string title;
    std::string url;
    std::string image_url;
    std::string seller;
    std::string date;
    double price = 0;
    double shipping = 0;
};
