/*
 * Builds a dialog of check boxes for what happens when a listing is created, fills them from the
 * stored option mask, and keeps that mask in step as boxes change. The constructor lays out the
 * boxes, reads setting::inventory_options and ticks the boxes that boxes_for_mask derives from it.
 * on_none and on_option update only the member mask. EndModal is where it is stored.
 */
#include "settings/inventoryoptions.h"

#include "core/resources.h"
#include "core/settings.h"
#include "settings/inventorytags.h"
#include "settings/labelprompts.h"

#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

// Indexed by option bit: the order must match options[] and tag_option_count, since the
// constructor pairs each box with the text at its index.
const char* const option_texts[tag_option_count] = {
    "Show listing in browser",
    "Print custom inventory tag",
    "Print inventory tag style A (Dymo 30256)",
    "Print inventory tag style B (Dymo 30256)",
    "Print inventory tag style C (Dymo 30256)",
    "Print inventory tag style D (Dymo 30256)",
};

}

inventoryoptions::inventoryoptions(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Inventory Tag Options", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog")
{
    none = new wxCheckBox(this, wxID_ANY, "Show no confirmation (not recommended)");
    for (int bit = 0; bit < tag_option_count; ++bit)
        options[bit] = new wxCheckBox(this, wxID_ANY, option_texts[bit]);

    // Two columns: each Add(0, 0) leaves the right cell empty, and each 22 by 22 pair is a blank
    // row. Each style's picture lands in the same column as its box, below it.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    auto picture = [this](int id) { return new wxStaticBitmap(this, wxID_ANY, load_png(id)); };
    grid->Add(new wxStaticText(this, wxID_ANY, "When a listing is created..."));
    grid->Add(0, 0);
    grid->Add(none);
    grid->Add(0, 0);
    grid->Add(options[0]);
    grid->Add(0, 0);
    grid->Add(options[2]);
    grid->Add(options[3]);
    grid->Add(picture(150));
    grid->Add(picture(151));
    grid->Add(22, 22);
    grid->Add(22, 22);
    grid->Add(options[4]);
    grid->Add(options[5]);
    grid->Add(picture(152));
    grid->Add(picture(153));
    grid->Add(22, 22);
    grid->Add(22, 22);
    grid->Add(options[1]);
    grid->Add(new wxStaticText(this, wxID_ANY, "Contact Partwright to get a custom designed for $20."));
    grid->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL));
    // A margin all round: no text runs into the dialog's edge.
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 1, wxEXPAND | wxALL, 8);
    SetSizerAndFit(outer);

    // The mask lives in the dialog, so the handlers can change it without touching the setting
    // before OK.
    mask = setting::inventory_options.get();
    const tag_option_boxes boxes = boxes_for_mask(mask);
    none->SetValue(boxes.none);
    for (int bit = 0; bit < tag_option_count; ++bit)
        options[bit]->SetValue(boxes.options[bit]);

    none->Bind(wxEVT_CHECKBOX, &inventoryoptions::on_none, this);
    for (wxCheckBox* box : options)
        box->Bind(wxEVT_CHECKBOX, &inventoryoptions::on_option, this);
}

void inventoryoptions::on_none(wxCommandEvent&)
{
    // Unticking "none" changes neither the mask nor the option boxes.
    if (!none->GetValue())
        return;
    mask = 0;
    for (wxCheckBox* box : options)
        box->SetValue(false);
}

void inventoryoptions::on_option(wxCommandEvent&)
{
    bool ticked[tag_option_count];
    for (int bit = 0; bit < tag_option_count; ++bit)
        ticked[bit] = options[bit]->GetValue();
    // label_template_path(0) is the custom.label file in the program folder, so the check tells
    // reread_option_boxes whether a custom tag exists.
    const tag_option_change change =
        reread_option_boxes(mask, ticked, wxFileName::FileExists(label_template_path(0)));
    mask = change.mask;
    if (change.untick_none)
        none->SetValue(false);
    if (change.custom_tag_missing)
        get_label_prompts().message("Contact Partwright to have a custom inventory tag created for $20.", "Message");
}

void inventoryoptions::EndModal(int code)
{
    // On any other code the setting keeps the value read in the constructor, whatever the handlers
    // have put into mask.
    if (code == wxID_OK)
        setting::inventory_options.set(mask);
    wxDialog::EndModal(code);
}
