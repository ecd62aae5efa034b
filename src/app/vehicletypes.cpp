/*
 * Maps vehicle type names to the one-letter database codes and to the resource ids of the tile
 * pictures. The code table feeds both vehicle_type_code and the first ten home tile names, so a
 * row added there gets a code and a home tile at once, but a picture only once it is also added to
 * the maps. Picture lookups lower-case the name before searching maps whose keys are written in
 * lower case.
 */
#include "app/vehicletypes.h"

#include <map>
#include <string_view>

namespace {

struct type_code_entry {
    const char* name;
    char code;
};

// The vehicles database is keyed by these letters.
const type_code_entry code_table[] = {
    {"Sportbike", 'S'}, {"Cruiser", 'C'}, {"Dirtbike", 'D'},   {"Chopper", 'R'},    {"ATV", 'A'},
    {"UTV", 'U'},       {"Scooter", 'O'}, {"PWC", 'P'},        {"Snowmobile", 'N'}, {"Golf Cart", 'G'},
};

// Only A to Z are folded, whatever the locale; other bytes, non-ASCII ones included, are compared
// as they are.
char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

using picture_map = std::map<wxString, int>;

int lookup(const picture_map& pictures, const wxString& name)
{
    // "ATV" becomes "atv"; the picker map has no "aircraft", "golf cart", "chopper" or "boat", so
    // those names give 0 there.
    auto it = pictures.find(name.Lower());
    return it == pictures.end() ? 0 : it->second;
}

}

char vehicle_type_code(const char* type)
{
    if (!type)
        return 0;
    // The table's names are distinct, so at most one row can match.
    for (const auto& row : code_table)
        if (equal_ignoring_ascii_case(row.name, type))
            return row.code;
    return 0;
}

const std::vector<std::string>& home_tile_names()
{
    // The list is built once, on the first call; the language makes this initialisation of a
    // function-local static thread-safe.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& row : code_table)
            out.emplace_back(row.name);
        for (const char* name : {"Apparel", "Tires & Accessories", "Aircraft", "Boat"})
            out.emplace_back(name);
        return out;
    }();
    return names;
}

bool home_type_without_vehicle(const wxString& type)
{
    // These comparisons are exact and case-sensitive, unlike the picture lookups.
    return type == "Apparel" || type == "Tires & Accessories" || type == "Aircraft" || type == "Boat";
}

bool picker_type_without_vehicle(const wxString& type)
{
    return type == "Apparel" || type == "Tires & Accessories";
}

int home_tile_picture(const wxString& name)
{
    static const picture_map pictures = {
        {"apparel", 119}, {"atv", 120},        {"car", 121},        {"cruiser", 122},
        {"dirtbike", 123}, {"pwc", 124},       {"scooter", 125},    {"snowmobile", 126},
        {"sportbike", 127}, {"tires & accessories", 128}, {"truck", 129}, {"utv", 130},
        {"aircraft", 136}, {"golf cart", 139}, {"chopper", 138},    {"boat", 137},
    };
    return lookup(pictures, name);
}

int picker_tile_picture(const wxString& name)
{
    static const picture_map pictures = {
        {"apparel", 119},  {"atv", 120},       {"car", 121},        {"cruiser", 122},
        {"dirtbike", 123}, {"pwc", 124},       {"scooter", 125},    {"snowmobile", 126},
        {"sportbike", 127}, {"tires & accessories", 128}, {"truck", 129}, {"utv", 130},
    };
    return lookup(pictures, name);
}
