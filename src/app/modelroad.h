#pragma once
// The walk of the model-list road over the user's own vehicle models
// (get_models): type, make, model text, model entry, model name, submodel
// and year. A model takes part when it passes the model filter: the vehicle
// type filter is empty or equal to the model's type (exactly), and "Show"
// shows the model's class.
#include "core/model.h"

#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

bool model_passes(const model& m, const wxString& vehicle_type, int show);

// The type picker's names: every non-empty vehicle type of the list (the
// filter does not apply), plus "Apparel" and "Tires & Accessories".
std::set<wxString> model_list_types(const std::vector<model>& models);

// The makes that have at least one model passing the filter.
std::set<wxString> model_list_makes(const std::vector<model>& models, const wxString& vehicle_type, int show);

// model::models_text of every passing model of that make.
std::set<wxString> model_texts(const std::vector<model>& models, const wxString& make, const wxString& vehicle_type,
                               int show);

// One model entry of a make and model text: its years text and identity.
struct model_entry {
    wxString years;   // model::years_text
    std::uint32_t hash = 0;
    bool builtin = false;
};
std::vector<model_entry> model_entries(const std::vector<model>& models, const wxString& make, const wxString& text,
                                       const wxString& vehicle_type, int show);

// The first model with that identity; null when none.
const model* find_model(const std::vector<model>& models, std::uint32_t hash);

// The distinct range names of a model.
std::set<wxString> range_names(const model& m);
// The first range with that name; empty when none.
range_index first_range_named(const model& m, const wxString& name);

// The submodel labels of the ranges with that name: the submodel, or "All
// Submodels" for an empty one or "--".
std::set<wxString> submodel_labels(const model& m, const wxString& range_name);
// The first range with that name whose submodel matches the label; empty when none.
range_index find_submodel_range(const model& m, const wxString& range_name, const wxString& label);

// The decimal texts of every year of the range (none when the first year is after the last).
std::set<wxString> range_year_names(const modelrange& r);

// The number of the leading decimal digits of text; 0 when there are none
// (values beyond int's range stop growing).
int leading_digits(const wxString& text);

// The items of a make or model-text tile's context menu: "&Set Image",
// "&Delete Image", then "&Show" when a model of that make is hidden and
// "&Hide" when one is not.
std::vector<wxString> tile_menu_items(const std::vector<model>& models, const wxString& label);
