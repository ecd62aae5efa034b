#pragma once
// Driving a modal dialog from a GUI test: the test's actions run once the
// dialog is shown, and press() clicks one of its buttons as the user would.
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <functional>

namespace testing_support {

// Shows the dialog modally and runs act once it is up; a dialog that act
// left open (a refused OK) is ended with Cancel, so the test never hangs.
inline int run_modal(wxDialog& dialog, std::function<void()> act)
{
    wxTheApp->CallAfter([&dialog, act] {
        act();
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    return dialog.ShowModal();
}

// Presses the dialog's button with that id, as a click does.
inline void press(wxDialog& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Types `title` into the dialog's first text box (a tag's title) and presses
// OK, as the seller does; a dialog the OK left open is ended with Cancel.
inline void ok_with_title(wxDialog& dialog, const wxString& title)
{
    for (wxWindow* child : dialog.GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
            text->ChangeValue(title);
            break;
        }
    press(dialog, wxID_OK);
    if (dialog.IsModal())
        dialog.EndModal(wxID_CANCEL);
}

}
