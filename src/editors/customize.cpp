/*
 * Builds the Customize dialog's check boxes, each bound by a validator to a show_choices field or
 * a group's flag, so the dialog's data transfer copies the values in and out.
 */
#include "editors/customize.h"

#include "core/partstore.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

namespace {

std::map<wxString, bool> cached_template_groups()
{
    // The cache as it stands: never waits for a download on the GUI thread.
    parts_ref parts;
    return template_groups(*parts);
}

}

customize::customize() : customize(cached_template_groups()) {}

customize::customize(std::map<wxString, bool> groups_in)
    : wxDialog(nullptr, wxID_ANY, "Customize"), groups(std::move(groups_in))
{
    build();
}

void customize::build()
{
    // Three columns are filled row by row: the headings, then the Partwright, Custom and Hidden
    // rows across Models, Parts and Conditions, then Variations in the middle column, then a
    // Groups heading with two spacers, so the groups start in the first column.
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    const auto text = [&](const wxString& label) { grid->Add(new wxStaticText(this, wxID_ANY, label)); };
    const auto empty = [&] { grid->AddSpacer(0); };
    // Records each field's box so that boxes can follow show_choices field order rather than grid
    // order; at() throws for a field with no box.
    std::map<bool*, wxCheckBox*> by_field;
    const auto box = [&](const wxString& label, bool& field) {
        auto* b = new wxCheckBox(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                 wxGenericValidator(&field));
        by_field[&field] = b;
        grid->Add(b);
    };

    text("Models:");
    text("Parts:");
    text("Conditions:");
    box("&Partwright", models_builtin);
    box("Pa&rtwright", parts_builtin);
    box("P&artwright", conditions_builtin);
    box("Cu&stom", models_custom);
    box("&Custom", parts_custom);
    box("C&ustom", conditions_custom);
    box("Hi&dden", models_hidden);
    box("&Hidden", parts_hidden);
    box("H&idden", conditions_hidden);
    empty();
    box("&Variations", variations);
    empty();
    text("Groups:");
    empty();
    empty();

    for (bool* field : {&parts_builtin, &parts_custom, &parts_hidden, &variations, &conditions_builtin,
                        &conditions_custom, &conditions_hidden, &models_builtin, &models_custom, &models_hidden})
        boxes.push_back(by_field.at(field));

    for (auto& [name, shown] : groups) {
        // A "&" in a name is shown, not taken as an access key.
        wxString label = name;
        label.Replace("&", "&&");
        auto* b = new wxCheckBox(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                 wxGenericValidator(&shown));
        boxes.push_back(b);
        grid->Add(b);
    }

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL));
    SetSizerAndFit(sizer);
}
