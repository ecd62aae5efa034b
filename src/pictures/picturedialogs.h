#pragma once
// The crop and brightness dialogs of the photo list. Both show the picture
// upright (turned by its EXIF orientation, as the edits work on it; no
// automatic crop) in a panel named
// "panel", scaled to the panel's height, with OK and Cancel below; they
// change no file. When the panel's size changes the dialog widens or narrows
// once so that the panel takes the picture's proportions (in the size
// handler, never while painting), and the scaled picture is made again then;
// a picture too wide for the screen's work area at that height (a panorama)
// makes the dialog as wide as the work area and lower, kept inside it with
// OK and Cancel.
// The picture is decoded off the GUI thread at the screen's size (never
// enlarged): the dialog shows at once, its panel empty until the picture
// arrives. A picture that cannot be read leaves the panel empty.
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dialog.h>
#include <wx/image.h>

class wxPanel;
class wxSlider;
class wxSizer;

// What both dialogs share: the frame, the picture and the fitting.
class picture_dialog : public wxDialog {
public:
    ~picture_dialog() override;

    // The size the picture is drawn at (0 x 0 before the first fit or for
    // an unreadable picture).
    wxSize scaled_size() const { return scaled_picture.IsOk() ? scaled_picture.GetSize() : wxSize(0, 0); }
    // Whether the picture's decode has ended (readable or not).
    bool picture_loaded() const { return loaded_; }
    // The picture's whole upright size (0 x 0 before it arrived or when it
    // cannot be read).
    wxSize picture_size() const { return whole_size; }
    wxPanel* picture_panel() const { return panel; }

protected:
    picture_dialog(wxWindow* parent, const wxString& title, const wxString& path);
    // Adds the controls below the panel, then the buttons; call once from the
    // derived constructor.
    void finish_layout(wxSizer* below);
    // The picture scaled to the panel changed (or first exists).
    virtual void on_scaled(wxSize old_size) { (void)old_size; }
    virtual void draw_over(wxDC& dc) { (void)dc; }
    // What the panel shows for the picture scaled as now.
    virtual wxBitmap make_shown(const wxImage& scaled) { return wxBitmap(scaled); }
    void refresh_shown();

    wxImage picture;              // upright, at most the screen's size
    wxImage scaled_picture;       // scaled with plain, fast scaling
    wxBitmap shown;

private:
    void on_panel_size(wxSizeEvent& event);
    void on_paint(wxPaintEvent& event);
    // Fits the dialog and the scaled picture to the panel's height, within
    // the work area.
    void fit_to_panel();
    // The work area of the screen the dialog is on.
    wxRect work_area() const;

    wxPanel* panel = nullptr;
    int fitted_height = -1;       // panel height of the last fit
    wxSize whole_size;            // the picture's whole upright size
    bool loaded_ = false;
};

// The crop dialog's OK is enabled once the picture is shown (a selection
// drawn on nothing would crop nothing); one that cannot be read leaves only
// Cancel.
class cropdlg : public picture_dialog {
public:
    cropdlg(wxWindow* parent, const wxString& path);
    ~cropdlg() override;

    // The selection in picture pixels, inside the picture and at least
    // 1 x 1; empty when the picture could not be read.
    wxRect get_crop_rect() const;

    // The selection in panel pixels.
    wxRect selection_rect() const { return selection; }
    // What a mouse press or move with the left button down at this panel
    // point does: the edges it grabs move there.
    void drag_to(wxPoint point);

private:
    void on_scaled(wxSize old_size) override;
    void draw_over(wxDC& dc) override;
    void on_mouse(wxMouseEvent& event);

    wxRect selection;
};

class brightnessdlg : public picture_dialog {
public:
    brightnessdlg(wxWindow* parent, const wxString& path);
    ~brightnessdlg() override;

    int brightness = 100;   // 0 to 200
    int contrast = 100;     // 0 to 200

    // A slider's change ended at this value (brightness slider or contrast).
    void set_values(int new_brightness, int new_contrast);

private:
    wxBitmap make_shown(const wxImage& scaled) override;
    void on_scroll_changed(wxScrollEvent& event);

    wxSlider* brightness_slider = nullptr;
    wxSlider* contrast_slider = nullptr;
};
