/*
 * Builds a modeless dialog with a column of buttons: continue without compatibility, one per
 * category that mismatch_offers finds among the rows, and a category tree picker. Each button runs
 * an action that yields an optional choice. finish then hides the dialog, passes the choice to
 * chosen and destroys the dialog if it still exists. Closing the window destroys it without
 * calling chosen.
 */
#include "listing/fitmentmismatch.h"

#include "editors/treedlg.h"
#include "listing/listingformrules.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

wxDialog* show_fitment_mismatch(wxWindow* parent, const std::set<fitmentrow>& rows,
                                std::function<void(const mismatch_choice&)> chosen)
{
    // Not modal: a nested loop here would run on while the main window is
    // closed and its children (this dialog among them) are destroyed.
    auto* dialog = new wxDialog(parent, wxID_ANY, "Partwright", wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_DIALOG_STYLE, "fitment mismatch");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(dialog, wxID_ANY,
                                 "Vehicles in fitment chart do not match the ebay category selected."),
                0, wxALL, 10);
    // A choice is made once: the dialog is gone after it.
    auto finish = [chosen](wxWindow* window, const mismatch_choice& choice) {
        // chosen may destroy the parent, and this dialog with it, so the weak reference is checked
        // before each touch of the window.
        wxWeakRef<wxWindow> still_there(window);
        if (still_there)
            still_there->Hide();
        chosen(choice);
        if (still_there)
            still_there->Destroy();
    };
    // It is called only while this function runs, so capturing by reference is enough here. The
    // click handler copies dialog, action and finish because it runs later.
    auto add_button = [&](const wxString& label, std::function<std::optional<mismatch_choice>()> action) {
        auto* button = new wxButton(dialog, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button");
        button->Bind(wxEVT_BUTTON, [dialog, action, finish](wxCommandEvent&) {
            wxWeakRef<wxWindow> still_there(dialog);
            const std::optional<mismatch_choice> choice = action();
            // The category tree runs its own loop: the window may have gone.
            if (!still_there)
                return;
            if (choice)
                finish(dialog, *choice);
        });
        column->Add(button, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    };
    add_button("Continue without compatibility", [] {
        mismatch_choice choice;
        choice.no_compatibility = true;
        return std::optional<mismatch_choice>(choice);
    });
    for (const category_offer& offer : mismatch_offers(rows)) {
        const std::string id = offer.category_id;
        add_button(offer.label, [id] {
            mismatch_choice choice;
            choice.category = id;
            return std::optional<mismatch_choice>(choice);
        });
    }
    add_button("Select different category", [] {
        mismatch_choice choice;
        treedlg tree;
        if (tree.ShowModal() == wxID_OK)
            choice.category = std::to_string(tree.category);
        // On any answer but wxID_OK, category stays empty and no_compatibility stays false, and
        // that choice is still handed on.
        return std::optional<mismatch_choice>(choice);
    });
    // A close from the title bar ends here: the dialog goes without a choice.
    dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent&) { dialog->Destroy(); });
    dialog->SetSizerAndFit(column);
    dialog->CentreOnParent();
    dialog->Show();
    return dialog;
}
