/*
 * Builds the tag editing dialog. Title, description, group and condition boxes write into the
 * target tag through text validators, while the title-order choice is stored in EndModal. With a
 * condition list, the condition box's choices are fetched off the GUI thread, and a status text
 * shows until they arrive or the fetch fails.
 */
#include "editors/edittag.h"

#include "core/tag.h"
#include "editors/conditionvalues.h"
#include "platform/messageboxes.h"
#include "platform/offthread.h"
#include "platform/selleredits.h"

#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

const wxArrayString& tag_order_options()
{
    // Built once on first use; index i stands for order i - 2, so the four options map to orders
    // -2 to 1.
    static const wxArrayString options = [] {
        wxArrayString a;
        for (const char* text :
             {"Do not add to title", "Add to begining of title", "Add to middle of title", "Add to end of title"})
            a.Add(text);
        return a;
    }();
    return options;
}

edittag::edittag(wxWindow* parent, tag* target_, const wxArrayString& groups, bool conditionlist,
                 wxString categoryid)
    : wxDialog(parent, wxID_ANY, "Edit condition", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      target(target_)
{
    auto* grid = new wxGridBagSizer(2, 0);
    int row = 0;
    auto label = [&](const char* text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text), wxGBPosition(row, 0));
    };
    auto control = [&](wxWindow* w) { grid->Add(w, wxGBPosition(row++, 1), wxDefaultSpan, wxEXPAND); };

    label("Title:");
    // The validators copy each box's text into the target when the dialog transfers its data on
    // OK; Cancel leaves the fields unchanged.
    control(new wxTextCtrl(this, wxID_ANY, target->title, wxDefaultPosition, wxDefaultSize, 0,
                           wxTextValidator(wxFILTER_NONE, &target->title)));
    label("Description:");
    control(new wxTextCtrl(this, wxID_ANY, target->description, wxDefaultPosition, wxDefaultSize, 0,
                           wxTextValidator(wxFILTER_NONE, &target->description)));
    label("Group:");
    control(new wxComboBox(this, wxID_ANY, target->group, wxDefaultPosition, wxDefaultSize, groups, 0,
                           wxTextValidator(wxFILTER_NONE, &target->group)));
    label("Options:");
    position = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              tag_order_options(), wxCB_READONLY);
    // Order 0, for example, selects index 2, "Add to middle of title". An order outside -2 to 1
    // leaves no selection, and EndModal then keeps the stored order.
    if (target->order >= -2 && target->order <= 1)
        position->SetSelection(target->order + 2);
    control(position);
    if (conditionlist) {
        label("Condition:");
        condition = new wxComboBox(this, wxID_ANY, target->condition, wxDefaultPosition, wxDefaultSize, 0,
                                   nullptr, 0, wxTextValidator(wxFILTER_NONE, &target->condition));
        control(condition);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    status_ = new wxStaticText(this, wxID_ANY, conditionlist ? "Asking eBay for the conditions..." : "");
    buttons->Add(status_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    buttons->Add(CreateButtonSizer(wxOK | wxCANCEL), 0);
    grid->Add(buttons, wxGBPosition(row, 0), wxGBSpan(1, 2), wxEXPAND);

    grid->AddGrowableCol(1);
    for (int r = 0; r < row; ++r)
        grid->AddGrowableRow(r);
    SetSizerAndFit(grid);

    if (conditionlist) {
        // waiting_ stays true until show_names runs, whether the fetch succeeds or fails.
        waiting_ = true;
        platform::run_off_gui_thread<wxArrayString>(
            this, [categoryid] { return ask_condition_names(categoryid); },
            [this](const wxArrayString& names) { show_names(names); },
            [this](const std::string& error) {
                // A failed fetch still clears the status text through an empty list before the
                // error is shown.
                show_names({});
                platform::message_box(wxString::FromUTF8(error), "Exception", wxOK | wxICON_ERROR, this);
            });
    } else {
        status_->Hide();
    }
}

void edittag::show_names(const wxArrayString& names)
{
    // What the box shows (typed or stored) stays.
    platform::replace_choices(condition, names);
    waiting_ = false;
    status_->Hide();
    Layout();
}

void edittag::EndModal(int code)
{
    // The selection maps back by subtracting 2, so index 3 stores order 1; with no selection the
    // stored order is kept.
    if (code == wxID_OK && position->GetSelection() != wxNOT_FOUND)
        target->order = position->GetSelection() - 2;
    wxDialog::EndModal(code);
}
