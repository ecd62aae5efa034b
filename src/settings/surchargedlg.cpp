#include "settings/surchargedlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valnum.h>

#include <limits>

namespace {

const char* const weight_bands[9] = {"1", "2", "3", "4", "5-10", "11-20", "21-30", "31-50", "50+"};
const char* const size_bands[9] = {"1-10", "11-20", "21-30", "31-40", "41-50", "51-60", "61-70", "71-80", "80+"};

wxTextCtrl* amount_box(wxWindow* parent, double& value)
{
    wxFloatingPointValidator<double> validator(15, &value, wxNUM_VAL_ZERO_AS_BLANK | wxNUM_VAL_NO_TRAILING_ZEROES);
    validator.SetRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    auto* box = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, validator);
    box->SetInitialSize(wxSize(box->GetBestSize().x / 3, -1));
    return box;
}

void add_labels(wxWindow* parent, wxFlexGridSizer* grid, const char* const (&labels)[9], const char* unit)
{
    grid->AddSpacer(0);
    for (const char* label : labels)
        grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_HORIZONTAL);
    grid->Add(new wxStaticText(parent, wxID_ANY, unit));
}

}

surchargedlg::surchargedlg(wxWindow* parent, surcharge_bands& weight, surcharge_bands& size)
    : wxDialog(parent, wxID_ANY, "Partwright")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Alaska, Puerto Rico, Hawaii surcharge:"), 0, wxALL, 5);
    top->Add(new wxStaticText(this, wxID_ANY,
                              "Enter a dollar amount in each box... the higher of the two values will be used."),
             0, wxLEFT | wxRIGHT | wxBOTTOM, 5);

    auto* grid = new wxFlexGridSizer(11, 4, 4);
    grid->Add(new wxStaticText(this, wxID_ANY, "By Weight:"), 0, wxALIGN_CENTER_VERTICAL);
    for (int i = 0; i < 9; ++i)
        grid->Add(weight_boxes[i] = amount_box(this, weight[i]));
    grid->AddSpacer(0);
    add_labels(this, grid, weight_bands, "lb");
    grid->Add(new wxStaticText(this, wxID_ANY, "By Size:\n(Length+Girth)"), 0, wxALIGN_CENTER_VERTICAL);
    for (int i = 0; i < 9; ++i)
        grid->Add(size_boxes[i] = amount_box(this, size[i]));
    grid->AddSpacer(0);
    add_labels(this, grid, size_bands, "in");
    top->Add(grid, 0, wxALL, 5);

    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
}
