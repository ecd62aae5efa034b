/*
 * Turns the vehicle model list into the labels of each page of the model-list road, and every
 * filter goes through model_passes. Sets give sorted, distinct labels, so models that share a
 * text, range name or submodel collapse into one tile. first_range_named, find_submodel_range and
 * find_model map a chosen label or hash back to the first match. "All Submodels" stands for an
 * empty submodel or "--", both when labels are built and when they are matched.
 */
#include "app/modelroad.h"

#include "app/showfilter.h"

#include <climits>

namespace {

bool is_no_submodel(const wxString& submodel)
{
    return submodel.empty() || submodel == "--";
}

}

bool model_passes(const model& m, const wxString& vehicle_type, int show)
{
    if (!vehicle_type.empty() && vehicle_type != m.vehicle_type)
        return false;
    // Whether the model shows then depends on class_shown, given the Show setting, the models
    // catalogue and the model's built-in and hidden flags.
    return class_shown(show, catalogue_kind::models, m.builtin, m.hidden);
}

std::set<wxString> model_list_types(const std::vector<model>& models)
{
    std::set<wxString> out;
    for (const auto& m : models)
        if (!m.vehicle_type.empty())
            out.insert(m.vehicle_type);
    // These two types are listed even when no model has them.
    out.insert("Apparel");
    out.insert("Tires & Accessories");
    return out;
}

std::set<wxString> model_list_makes(const std::vector<model>& models, const wxString& vehicle_type, int show)
{
    std::set<wxString> out;
    for (const auto& m : models)
        if (model_passes(m, vehicle_type, show))
            out.insert(m.make);
    return out;
}

std::set<wxString> model_texts(const std::vector<model>& models, const wxString& make, const wxString& vehicle_type,
                               int show)
{
    std::set<wxString> out;
    for (const auto& m : models)
        if (m.make == make && model_passes(m, vehicle_type, show))
            out.insert(wxString::FromUTF8(m.models_text()));
    return out;
}

std::vector<model_entry> model_entries(const std::vector<model>& models, const wxString& make, const wxString& text,
                                       const wxString& vehicle_type, int show)
{
    std::vector<model_entry> out;
    // This is a vector in list order, so duplicate years texts are kept as separate entries, each
    // with its own hash.
    for (const auto& m : models)
        if (m.make == make && wxString::FromUTF8(m.models_text()) == text && model_passes(m, vehicle_type, show))
            out.push_back({m.years_text(), m.hash(), m.builtin});
    return out;
}

const model* find_model(const std::vector<model>& models, std::uint32_t hash)
{
    for (const auto& m : models)
        if (m.hash() == hash)
            return &m;
    return nullptr;
}

std::set<wxString> range_names(const model& m)
{
    std::set<wxString> out;
    for (const auto& r : m.ranges)
        out.insert(r.name);
    return out;
}

range_index first_range_named(const model& m, const wxString& name)
{
    for (std::size_t i = 0; i < m.ranges.size(); ++i)
        if (m.ranges[i].name == name)
            return i;
    return std::nullopt;
}

std::set<wxString> submodel_labels(const model& m, const wxString& range_name)
{
    std::set<wxString> out;
    for (const auto& r : m.ranges)
        if (r.name == range_name)
            out.insert(is_no_submodel(r.submodel) ? wxString("All Submodels") : r.submodel);
    return out;
}

range_index find_submodel_range(const model& m, const wxString& range_name, const wxString& label)
{
    for (std::size_t i = 0; i < m.ranges.size(); ++i) {
        const auto& r = m.ranges[i];
        if (r.name != range_name)
            continue;
        // "All Submodels" matches the first range of the name whose submodel is empty or "--". Any
        // other label must equal the submodel exactly.
        if (label == "All Submodels" ? is_no_submodel(r.submodel) : r.submodel == label)
            return i;
    }
    return std::nullopt;
}

std::set<wxString> range_year_names(const modelrange& r)
{
    std::set<wxString> out;
    // For example, a range from 2001 to 2003 gives {"2001", "2002", "2003"}.
    for (int y : r.each_year())
        out.insert(wxString::Format("%d", y));
    return out;
}

int leading_digits(const wxString& text)
{
    long long value = 0;
    for (wxUniChar c : text) {
        // Reading stops at the first non-digit. "2005 LX" gives 2005, and " 2005" gives 0.
        if (c < '0' || c > '9')
            break;
        // Once value reaches INT_MAX it grows no further. For example, "99999999999" gives
        // INT_MAX.
        if (value < INT_MAX)
            value = std::min<long long>(INT_MAX, value * 10 + (c.GetValue() - '0'));
    }
    return static_cast<int>(value);
}

std::vector<wxString> tile_menu_items(const std::vector<model>& models, const wxString& label)
{
    std::vector<wxString> items = {"&Set Image", "&Delete Image"};
    bool any_hidden = false;
    bool any_shown = false;
    for (const auto& m : models) {
        if (m.make != label)
            continue;
        (m.hidden ? any_hidden : any_shown) = true;
    }
    if (any_hidden)
        items.push_back("&Show");
    if (any_shown)
        items.push_back("&Hide");
    return items;
}
