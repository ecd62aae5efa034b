#pragma once
// One tile of the vehicle pages, drawn by the program itself (a native
// button cannot be painted over under GTK): a dark two-band face with a
// yellow frame, an optional picture and a label, with hover, press and
// keyboard-focus feedback.
//
// A left-button press, or Enter or Space while the tile has the keyboard
// focus, activates it; the context-menu event (right button, menu key) asks
// for its menu. Both reach their callbacks later from the event loop, never
// from inside the tile's own event handling, so a callback may destroy the
// page the tile belongs to. The second press of a double click is not a new
// activation (it would otherwise land on the next page's tile).
// GUI thread only.
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/font.h>

#include <functional>

class tilewindow : public wxControl {
public:
    // Drawn in font, or without one in the font of the toolkit's buttons.
    tilewindow(wxWindow* parent, const wxString& label, const wxBitmap& picture = wxBitmap(),
               const wxString& name = "button", const wxFont& font = wxNullFont);

    void set_picture(const wxBitmap& picture);
    const wxBitmap& picture() const { return picture_; }

    void on_activate(std::function<void()> fn) { activate_fn_ = std::move(fn); }
    void on_menu(std::function<void()> fn) { menu_fn_ = std::move(fn); }
    bool has_menu() const { return static_cast<bool>(menu_fn_); }

    // Drawn as the chosen tile of a row (a yellow inner frame).
    void set_chosen(bool chosen);
    bool chosen() const { return chosen_; }

    // What a press does: shows the tile pressed and queues the activation.
    void activate();
    // What the context-menu event does: queues the menu callback.
    void request_menu();

    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }

    bool AcceptsFocus() const override { return true; }
    bool HasTransparentBackground() override { return false; }

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void on_paint(wxPaintEvent& event);
    void on_left_down(wxMouseEvent& event);
    void on_key_down(wxKeyEvent& event);
    void on_context_menu(wxContextMenuEvent& event);
    void run_activation();
    void run_menu();
    const wxBitmap& scaled_picture(wxSize size);

    wxBitmap picture_;
    wxBitmap scaled_;
    std::function<void()> activate_fn_;
    std::function<void()> menu_fn_;
    bool hovered_ = false;
    bool pressed_ = false;
    bool chosen_ = false;
    bool queued_ = false;
};
