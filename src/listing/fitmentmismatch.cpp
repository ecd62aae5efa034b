#include "listing/fitmentmismatch.h"

#include "editors/treedlg.h"
#include "listing/listingformrules.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

mismatch_choice show_fitment_mismatch(wxWindow* parent, const std::set<fitmentrow>& rows)
{
    mismatch_choice choice;
    wxDialog dialog(parent, wxID_ANY, "Partwright", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                    "dialog");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(&dialog, wxID_ANY,
                                 "Vehicles in fitment chart do not match the ebay category selected."),
                0, wxALL, 10);
    auto add_button = [&](const wxString& label, std::function<void()> action) {
        auto* button = new wxButton(&dialog, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
        button->Bind(wxEVT_BUTTON, [&dialog, action](wxCommandEvent&) {
            action();
            dialog.EndModal(wxID_OK);
        });
        column->Add(button, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    };
    add_button("Continue without compatibility", [&choice] { choice.no_compatibility = true; });
    for (const category_offer& offer : mismatch_offers(rows)) {
        const std::string id = offer.category_id;
        add_button(offer.label, [&choice, id] { choice.category = id; });
    }
    add_button("Select different category", [&choice] {
        treedlg tree;
        if (tree.ShowModal() == wxID_OK)
            choice.category = std::to_string(tree.category);
    });
    dialog.SetSizerAndFit(column);
    dialog.CentreOnParent();
    dialog.ShowModal();
    return choice;
}
