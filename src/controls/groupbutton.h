#pragma once
// A group button of the parts page, drawn like the tiles of the vehicle
// pages (dark bands in a yellow frame, white text); the chosen group's button
// is yellow with black text. A click, Space or Enter sends wxEVT_BUTTON. GUI
// thread only.
#include <wx/control.h>

class group_button : public wxControl {
public:
    group_button(wxWindow* parent, const wxString& label, bool chosen);

    bool is_chosen() const { return chosen_; }
    bool AcceptsFocus() const override { return true; }

    // The width the label needs in the given font, with the button's margins.
    static int natural_width(wxWindow* window, const wxString& label, const wxFont& font);

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void on_paint(wxPaintEvent& event);
    void on_left_down(wxMouseEvent& event);
    void on_key_down(wxKeyEvent& event);
    void click();

    bool chosen_;
    bool hover_ = false;
};
