#pragma once
// Driving a modal dialog from a GUI test: the test's actions run once the
// dialog is shown, and press() clicks one of its buttons as the user would.
#include <wx/app.h>
#include <wx/dialog.h>

#include <gtest/gtest.h>

#include <functional>

namespace testing_support {

inline int run_modal(wxDialog& dialog, std::function<void()> act)
{
    wxTheApp->CallAfter([act] { act(); });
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

}
