// Closed drop-downs under a display, driven by real wheel turns and key
// presses (the X test extension): the wheel scrolls the form around them and
// leaves their value; the stepping keys leave it too.
#include "platform/quietdropdowns.h"
#include "support/guitest.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

// A form taller than its window: a text, a service choice, a combo, more text.
struct scrolled_form {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "drop-downs", wxPoint(0, 0), wxSize(400, 300));
    wxScrolledWindow* form = new wxScrolledWindow(frame, wxID_ANY);
    wxChoice* choice = nullptr;
    wxComboBox* combo = nullptr;

    scrolled_form()
    {
        auto* column = new wxBoxSizer(wxVERTICAL);
        const wxString services[] = {"-", "USPS Priority Mail", "UPS Ground", "FedEx Home Delivery"};
        choice = new wxChoice(form, wxID_ANY, wxDefaultPosition, wxDefaultSize, 4, services);
        choice->SetSelection(1);
        combo = new wxComboBox(form, wxID_ANY, "Brand", wxDefaultPosition, wxDefaultSize, 4, services,
                               wxCB_DROPDOWN);
        combo->SetSelection(1);
        column->Add(new wxStaticText(form, wxID_ANY, "Shipping"), 0, wxALL, 4);
        column->Add(choice, 0, wxALL, 4);
        column->Add(combo, 0, wxALL, 4);
        column->Add(new wxStaticText(form, wxID_ANY, "end"), 0, wxTOP, 2000);
        form->SetSizer(column);
        form->SetScrollRate(0, 10);
        frame->Show();
        frame->Raise();
        wait_until([&] { return frame->IsShownOnScreen() && choice->IsShownOnScreen(); });
        pump_events();
    }
    ~scrolled_form()
    {
        frame->Destroy();
        pump_events();
    }
    int scrolled() const { return form->GetViewStart().y; }
};

// Turns the wheel a notch down over the window's middle, with the pointer
// put there first.
void wheel_down_over(wxWindow* window)
{
    wxUIActionSimulator input;
    const wxRect r = window->GetScreenRect();
    input.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    pump_events();
    ASSERT_EQ(std::system("xdotool click 5"), 0);
}

}

TEST(QuietDropdowns, TheWheelOverAClosedDropdownScrollsTheFormAndKeepsItsValue)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is needed for wheel turns";
    scrolled_form f;
    ASSERT_EQ(f.scrolled(), 0);
    wheel_down_over(f.choice);
    EXPECT_TRUE(wait_until([&] { return f.scrolled() > 0; })) << "the form did not scroll";
    EXPECT_EQ(f.choice->GetSelection(), 1);
    EXPECT_EQ(f.choice->GetStringSelection(), "USPS Priority Mail");

    // Back to the top, then the same over the combo.
    f.form->Scroll(0, 0);
    pump_events();
    const wxString before = f.combo->GetValue();
    wheel_down_over(f.combo);
    EXPECT_TRUE(wait_until([&] { return f.scrolled() > 0; })) << "the form did not scroll";
    EXPECT_EQ(f.combo->GetValue(), before);
}

TEST(QuietDropdowns, SteppingKeysLeaveAClosedDropdownsValue)
{
    scrolled_form f;
    // A key the control saw has had its whole say: the toolkit hands it on
    // within the same dispatch.
    int keys_seen = 0;
    auto count = [&](wxKeyEvent& event) {
        ++keys_seen;
        event.Skip();
    };
    f.choice->Bind(wxEVT_KEY_DOWN, count);
    f.combo->Bind(wxEVT_KEY_DOWN, count);
    wxUIActionSimulator input;
    auto press = [&](int key) {
        const int before = keys_seen;
        input.Char(key);
        return wait_until([&] { return keys_seen > before; }, 3000);
    };
    f.choice->SetFocus();
    ASSERT_TRUE(wait_until([&] { return wxWindow::FindFocus() == f.choice; }));
    for (int key : {WXK_DOWN, WXK_END, WXK_UP, WXK_HOME, WXK_PAGEDOWN}) {
        ASSERT_TRUE(press(key)) << "key " << key;
        EXPECT_EQ(f.choice->GetSelection(), 1) << "key " << key;
    }

    // In the combo's text Home and End still move the cursor; Up and Down
    // step nothing.
    f.combo->SetFocus();
    ASSERT_TRUE(wait_until([&] { return f.combo->HasFocus() || wxWindow::FindFocus() == f.combo; }));
    f.combo->SetInsertionPoint(0);
    for (int key : {WXK_DOWN, WXK_UP, WXK_PAGEDOWN}) {
        ASSERT_TRUE(press(key)) << "key " << key;
        EXPECT_EQ(f.combo->GetValue(), "USPS Priority Mail") << "key " << key;
    }
    ASSERT_TRUE(press(WXK_END));
    EXPECT_TRUE(wait_until([&] { return f.combo->GetInsertionPoint() == f.combo->GetLastPosition(); }));
    EXPECT_EQ(f.combo->GetValue(), "USPS Priority Mail");
}
