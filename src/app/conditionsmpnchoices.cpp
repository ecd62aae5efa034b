// MPN selection of the conditions page: the ticked and typed rows turned into
// the listing's item specifics.
#include "app/conditionspage.h"

#include "core/settings.h"
#include "listing/mpnrows.h"
#include "listing/mpnselection.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>

namespace {

// The rows a page box stands for, kept with the box (mpnrowdata, see the
// conditions page). A box without one is read by its label.
mpnrow checked_mpn_row(wxCheckBox* box)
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

void conditionspage::read_number_rows(std::vector<mpnrow>& rows, std::vector<bool>& ticked,
                                      std::vector<gridrow>& grid) const
{
    for (wxCheckBox* box : number_boxes) {
        rows.push_back(checked_mpn_row(box));
        ticked.push_back(box->GetValue());
    }
    const wxSizerItemList& items = specifics_grid->GetChildren();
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

std::set<wxString> conditionspage::collect_mpn_choices()
{
    // Before the rows are there, what an earlier visit chose is still all in
    // the specifics.
    if (!rows_shown)
        return {};
    std::vector<mpnrow> rows;
    std::vector<bool> ticked;
    std::vector<gridrow> grid;
    read_number_rows(rows, ticked, grid);
    return collect_choices(rows, ticked, grid, session.specifics);
}
