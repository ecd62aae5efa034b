/*
 * Paints a button by hand with one of three looks: yellow when chosen, a flat two-tone band under
 * the mouse or focus, and a dark gradient otherwise. A yellow frame surrounds every look, and a
 * dotted inner frame marks the focus. A mouse press and the Space, Return or keypad Enter keys all
 * reach `click`, which sends wxEVT_BUTTON carrying the label. `natural_width` gives the same width
 * as the best size for a given font, without needing the button.
 */
#include "controls/groupbutton.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace {

const int margin_x = 14;
const int margin_y = 8;

}

group_button::group_button(wxWindow* parent, const wxString& label, bool chosen)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "button"),
      chosen_(chosen)
{
    SetLabel(label);
    // on_paint covers the whole client area through wxAutoBufferedPaintDC, so no background is
    // erased beforehand.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The foreground colour is the text colour on_paint uses: black on the chosen yellow, white on
    // the dark looks.
    SetForegroundColour(chosen ? *wxBLACK : *wxWHITE);
    SetBackgroundColour(chosen ? *wxYELLOW : *wxWHITE);
    Bind(wxEVT_PAINT, &group_button::on_paint, this);
    Bind(wxEVT_LEFT_DOWN, &group_button::on_left_down, this);
    Bind(wxEVT_KEY_DOWN, &group_button::on_key_down, this);
    Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& e) { hover_ = true; Refresh(); e.Skip(); });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) { hover_ = false; Refresh(); e.Skip(); });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
}

int group_button::natural_width(wxWindow* window, const wxString& label, const wxFont& font)
{
    int w = 0;
    int h = 0;
    window->GetTextExtent(label, &w, &h, nullptr, nullptr, &font);
    // Example: a label 60 wide gives 60 + 28 = 88.
    return w + 2 * margin_x;
}

wxSize group_button::DoGetBestClientSize() const
{
    int w = 0;
    int h = 0;
    GetTextExtent(GetLabel(), &w, &h);
    return wxSize(w + 2 * margin_x, h + 2 * margin_y);
}

void group_button::on_paint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int w = size.GetWidth();
    const int h = size.GetHeight();
    const bool focused = HasFocus();
    // With an odd height the lower half gets the spare pixel: a height of 25 splits into 12 and
    // 13.
    const int half = h / 2;

    if (chosen_) {
        dc.SetPen(*wxYELLOW_PEN);
        dc.SetBrush(*wxYELLOW_BRUSH);
        dc.DrawRectangle(0, 0, w, h);
    } else if (hover_ || focused) {
        const wxColour band(57, 56, 57);
        dc.SetPen(wxPen(band));
        dc.SetBrush(wxBrush(band));
        dc.DrawRectangle(0, 0, w, half);
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(0, half, w, h - half);
    } else {
        dc.GradientFillLinear(wxRect(0, 0, w, half), wxColour(23, 23, 23), wxColour(44, 44, 44), wxDOWN);
        dc.GradientFillLinear(wxRect(0, half, w, h - half), wxColour(0, 0, 0), wxColour(23, 23, 23), wxDOWN);
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // This frame is drawn over every look.
    dc.SetPen(wxPen(wxColour(255, 255, 0), 1));
    dc.DrawRectangle(0, 0, w, h);
    if (focused) {
        // The keyboard focus: a second frame inside, in the text colour.
        dc.SetPen(wxPen(GetForegroundColour(), 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(3, 3, w - 6, h - 6);
    }

    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    // Drawn as it is: a group name may hold '&', which is no mnemonic here.
    const wxSize extent = dc.GetTextExtent(GetLabel());
    // A focused label moves one pixel down and to the right.
    const int shift = focused ? 1 : 0;
    dc.DrawText(GetLabel(), (w - extent.GetWidth()) / 2 + shift, (h - extent.GetHeight()) / 2 + shift);
}

void group_button::on_left_down(wxMouseEvent&)
{
    SetFocus();
    click();
}

void group_button::on_key_down(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        click();
        break;
    default:
        event.Skip();
    }
}

void group_button::click()
{
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    event.SetString(GetLabel());
    // The label as the event's string lets one handler tell the groups apart; ProcessWindowEvent
    // runs the handlers before click returns.
    ProcessWindowEvent(event);
}
