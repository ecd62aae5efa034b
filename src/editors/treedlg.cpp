/*
 * Builds the category dialog from a tree of stored categories and a digits-only box, and on OK
 * lets decide_category weigh the typed number against the selected item, keeping the dialog open
 * with a message when it refuses.
 */
#include "editors/treedlg.h"

#include "editors/categorytree.h"
#include "platform/messageboxes.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <vector>

treedlg::treedlg()
    : wxDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, "Select Category", wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Select Category:"), 0, wxALL, 5);
    tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(400, 400),
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
    sizer->Add(tree, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Or enter numeric category ID:"), 0, wxALL, 5);
    wxTextValidator digits(wxFILTER_DIGITS);
    number = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, digits);
    sizer->Add(number, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(sizer);

    tree_data_ = load_category_tree();
    const wxTreeItemId root = tree->AddRoot("Root");
    std::vector<wxTreeItemId> items;
    for (const category_tree_row& row : category_tree_rows(tree_data_)) {
        // A row's parent is the index of an earlier row, so parents must come before their
        // children; a negative parent hangs the item under the hidden root.
        const wxTreeItemId parent = row.parent < 0 ? root : items[row.parent];
        const wxTreeItemId item = tree->AppendItem(parent, row.name);
        items.push_back(item);
        // Keyed by the item's id pointer so EndModal can map the selection back to its category.
        item_ids[item.GetID()] = row.id;
    }
}

void treedlg::EndModal(int code)
{
    // Any close other than OK clears the choice without running the checks.
    if (code != wxID_OK) {
        category = 0;
        wxDialog::EndModal(code);
        return;
    }
    std::optional<int> selected;
    if (const wxTreeItemId item = tree->GetSelection(); item.IsOk()) {
        if (auto it = item_ids.find(item.GetID()); it != item_ids.end())
            selected = it->second;
    }
    const category_decision d = decide_category(number->GetValue(), selected, tree_data_);
    if (!d.accepted) {
        platform::message_box(d.message, "Message", wxOK | wxCENTRE, this);
        // Returning without ending the modal loop leaves the dialog open for another try.
        return;
    }
    category = d.category;
    wxDialog::EndModal(code);
}
