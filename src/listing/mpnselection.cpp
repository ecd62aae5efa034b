// MPN selection of the conditions page: the database entries of the current
// part and vehicle, and the ticked and typed rows turned into the listing's
// item specifics.
#include "listing/mpnselection.h"

#include "app/mainframe.h"
#include "core/mpndatabase.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "listing/mpnrows.h"
#include "platform/notices.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>

#include <algorithm>
#include <mutex>

namespace {

// The rows a page box stands for, kept with the box (mpnrowdata, see the
// conditions page). A box without one is read by its label.
mpnrow row_of(wxCheckBox* box)
{
    if (auto* data = dynamic_cast<mpnrowdata*>(box->GetClientObject()))
        return data->row;
    mpnrow row;
    row.label = box->GetLabel();
    if (row.label.StartsWith("Assembly")) {
        row.what = mpnrow::kind::assembly;
    } else {
        row.what = mpnrow::kind::remembered;
        row.number = row.label.Mid(5);
    }
    return row;
}

}

std::vector<mpnentry> mpn_entries_for(const wxString& part_title, const model& vehicle, const modelrange* line,
                                      int year)
{
    if (!line)
        return {};
    const wxString part = part_title.Lower();
    std::vector<std::string> names;
    try {
        names = get_mpn_parts();
    } catch (const std::exception& e) {
        platform::notice n;
        n.text = std::string("Failed to load MPN database: ") + e.what();
        platform::show_notice(std::move(n));
        return {};
    }
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& name) { return from_utf8(name).Lower() == part; }))
        return {};

    const std::string key = to_utf8(part);
    mpnmakes& tree = get_mpn_database(key.c_str());
    std::lock_guard lock(mpnlock());
    auto make = tree.find(vehicle.make.Lower());
    if (make == tree.end())
        return {};
    auto models = make->second.find(line->name.Lower());
    if (models == make->second.end())
        return {};
    std::vector<const mpnyears*> used;
    if (auto sub = models->second.find(line->submodel.Lower()); sub != models->second.end()) {
        used.push_back(&sub->second);
    } else {
        for (const auto& [name, years] : models->second)
            used.push_back(&years);
    }
    std::vector<mpnentry> out;
    for (const mpnyears* years : used)
        if (auto it = years->find(year); it != years->end())
            out.push_back(it->second);
    return out;
}

std::vector<mpnentry> mainframe::find_mpn_entries()
{
    return mpn_entries_for(current_part.title, current_model, chosen_range(), read_registry_dword("Year", 0));
}

std::set<wxString> mainframe::collect_mpn_choices()
{
    std::vector<mpnrow> rows;
    std::vector<bool> ticked;
    for (wxCheckBox* box : checks) {
        rows.push_back(row_of(box));
        ticked.push_back(box->GetValue());
    }
    std::vector<gridrow> grid;
    if (specifics_sizer) {
        const wxSizerItemList& items = specifics_sizer->GetChildren();
        std::vector<wxWindow*> windows;
        for (wxSizerItem* item : items)
            windows.push_back(item->GetWindow());
        for (size_t i = 0; i + 1 < windows.size(); i += 3) {
            auto* name = dynamic_cast<wxComboBox*>(windows[i]);
            auto* value = dynamic_cast<wxComboBox*>(windows[i + 1]);
            if (name && value)
                grid.push_back({name->GetValue(), value->GetValue()});
        }
    }
    return collect_choices(rows, ticked, grid, specifics);
}
