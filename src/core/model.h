#pragma once
// A vehicle model of the catalogue: a make with its title words and the model
// lines (ranges) with their years.
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Model years: 0 stands for "not set"; any other year lies within these.
constexpr int first_model_year = 1900;
constexpr int last_model_year = 2100;
bool is_model_year(int year);   // 0 or within first_model_year..last_model_year

// One model line of a vehicle model: model name, submodel and model years.
struct modelrange {
    wxString name;
    wxString submodel;    // empty or "--" means none
    int firstyear = 0;
    int lastyear = 0;     // inclusive

    // "2005" when both years are equal, else "2005-2009".
    std::string years_text() const;
    // Each year from firstyear to lastyear that lies within the model years
    // (so never more than their span, whatever the range holds).
    std::vector<int> each_year() const;
};

// A reference to one model line of a model, kept as an index so it stays
// valid when the model's range list is reassigned or grows; empty = none.
using range_index = std::optional<std::size_t>;

struct model {
    wxString make;
    wxString title;            // title words used in listing titles
    wxString keywords;         // words added to price searches
    wxString store_category;
    wxString vehicle_type;
    std::vector<modelrange> ranges;   // "submodels" in the server's JSON
    bool from_database = false;       // built from the vehicles database, not copied from the model list
    bool builtin = false;
    bool hidden = false;

    // Every year of every range (a range whose first year is above its last adds none).
    std::set<int> years() const;
    // The ranges' years texts joined by '/': "2005/2005-2009".
    wxString years_text() const;
    // Each range's name, followed by a blank and the submodel when it is
    // neither empty nor "--"; joined by '/' (no '/' while the text is still empty).
    std::string models_text() const;
    // Identity: make, title, years text and the builtin flag.
    std::uint32_t hash() const;

    // The range an index refers to; null when the index is empty or out of range.
    modelrange* range_at(range_index index);
    const modelrange* range_at(range_index index) const;
};
