#include "pictures/picturedialogs.h"

#include "pictures/cropgeometry.h"
#include "pictures/pictureops.h"
#include "platform/offthread.h"

#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

struct picture_for_dialog {
    wxImage picture;
    wxSize upright_size;
};

}

picture_dialog::picture_dialog(wxWindow* parent, const wxString& title, const wxString& path)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxGetDisplaySize() / 2,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog")
{
    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, "panel");
    panel->Bind(wxEVT_SIZE, &picture_dialog::on_panel_size, this);
    panel->Bind(wxEVT_PAINT, &picture_dialog::on_paint, this);
    // Decoded off the GUI thread at the screen's size: the dialog opens at
    // once and the picture fills it when it is ready.
    const wxSize screen = wxGetDisplaySize();
    platform::run_off_gui_thread<picture_for_dialog>(
        this,
        [path = path.Clone(), screen] {
            picture_for_dialog loaded;
            loaded.picture = load_picture_for_screen(path, screen, &loaded.upright_size);
            return loaded;
        },
        [this](picture_for_dialog& loaded) {
            picture = std::move(loaded.picture);
            whole_size = picture.IsOk() ? loaded.upright_size : wxSize(0, 0);
            loaded_ = true;
            fit_to_panel();
        });
}

picture_dialog::~picture_dialog() = default;

void picture_dialog::finish_layout(wxSizer* below)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(panel, 1, wxEXPAND);
    if (below)
        column->Add(below, 0, wxEXPAND | wxALL, 5);
    if (auto* buttons = CreateStdDialogButtonSizer(wxOK | wxCANCEL))
        column->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(column);
    Layout();
}

void picture_dialog::on_panel_size(wxSizeEvent& event)
{
    event.Skip();
    fit_to_panel();
}

wxRect picture_dialog::work_area() const
{
    const int display = wxDisplay::GetFromWindow(this);
    return wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
}

void picture_dialog::fit_to_panel()
{
    const wxSize client = panel->GetClientSize();
    if (!picture.IsOk() || client.x <= 0 || client.y <= 0)
        return;
    // The picture at the panel's height, unless it would be wider than the
    // room the work area leaves beside the dialog's frame (a panorama):
    // then as wide as that room and lower, so that the dialog, OK and
    // Cancel stay on the screen.
    const wxRect area = work_area();
    const int widest = std::max(1, area.width - (GetSize().x - client.x));
    wxSize size(std::max(1, width_at_height(whole_size, client.y)), client.y);
    if (size.x > widest)
        size = wxSize(widest, std::max(1, height_at_width(whole_size, widest)));
    // Once per new height: the dialog takes the picture's proportions. A
    // window manager that refuses the new size leaves the picture clipped,
    // never a loop of resizes.
    if (client.y != fitted_height) {
        fitted_height = size.y;
        if (size != client) {
            wxRect frame(GetPosition(), GetSize() + size - client);
            // Moved back inside the work area where the new size leaves it.
            frame.x = std::max(area.x, std::min(frame.x, area.GetRight() + 1 - frame.width));
            frame.y = std::max(area.y, std::min(frame.y, area.GetBottom() + 1 - frame.height));
            SetSize(frame);
        }
    }
    const wxSize old_size = scaled_size();
    if (old_size != size) {
        scaled_picture = picture.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL);
        on_scaled(old_size);
        refresh_shown();
    }
}

void picture_dialog::refresh_shown()
{
    shown = scaled_picture.IsOk() ? make_shown(scaled_picture) : wxBitmap();
    panel->Refresh();
}

void picture_dialog::on_paint(wxPaintEvent&)
{
    wxPaintDC dc(panel);
    if (!shown.IsOk())
        return;
    dc.DrawBitmap(shown, 0, 0);
    draw_over(dc);
}

cropdlg::cropdlg(wxWindow* parent, const wxString& path) : picture_dialog(parent, "Crop", path)
{
    picture_panel()->Bind(wxEVT_MOTION, &cropdlg::on_mouse, this);
    picture_panel()->Bind(wxEVT_LEFT_DOWN, &cropdlg::on_mouse, this);
    finish_layout(nullptr);
    // Nothing to crop before the picture is shown: OK waits for it.
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->Disable();
}

cropdlg::~cropdlg() = default;

void cropdlg::on_scaled(wxSize old_size)
{
    const wxSize now = scaled_size();
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->Enable(now.x > 0 && now.y > 0);
    if (old_size.x <= 0 || old_size.y <= 0 || selection.IsEmpty()) {
        selection = wxRect(now);
        return;
    }
    // The same part of the picture at the new scale.
    selection = keep_crop_inside(crop_in_picture(selection, old_size, now), now);
}

void cropdlg::draw_over(wxDC& dc)
{
    selection = keep_crop_inside(selection, scaled_size());
    dc.SetPen(*wxBLACK_DASHED_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(selection);
}

void cropdlg::drag_to(wxPoint point)
{
    const wxSize bounds = scaled_size();
    selection = drag_crop_edges(selection, crop_hit_test(selection, point), point, bounds);
    picture_panel()->Refresh();
}

void cropdlg::on_mouse(wxMouseEvent& event)
{
    event.Skip();
    const wxPoint point = event.GetPosition();
    const int flags = crop_hit_test(selection, point);
    wxStockCursor cursor = wxCURSOR_ARROW;
    if (flags == crop_left || flags == crop_right)
        cursor = wxCURSOR_SIZEWE;
    else if (flags == crop_top || flags == crop_bottom)
        cursor = wxCURSOR_SIZENS;
    else if (flags == (crop_left | crop_top) || flags == (crop_right | crop_bottom))
        cursor = wxCURSOR_SIZENWSE;
    else if (flags == (crop_right | crop_top) || flags == (crop_left | crop_bottom))
        cursor = wxCURSOR_SIZENESW;
    picture_panel()->SetCursor(wxCursor(cursor));
    if (event.LeftIsDown() || event.LeftDown())
        drag_to(point);
}

wxRect cropdlg::get_crop_rect() const
{
    return crop_in_picture(selection, scaled_size(), picture_size());
}

brightnessdlg::brightnessdlg(wxWindow* parent, const wxString& path)
    : picture_dialog(parent, "Brightness & Contrast", path)
{
    auto* below = new wxBoxSizer(wxVERTICAL);
    below->Add(new wxStaticText(this, wxID_ANY, "Brightness"));
    brightness_slider = new wxSlider(this, wxID_ANY, brightness, 0, 200, wxDefaultPosition, wxDefaultSize,
                                     wxSL_HORIZONTAL, wxDefaultValidator, "slider");
    below->Add(brightness_slider, 0, wxEXPAND);
    below->Add(new wxStaticText(this, wxID_ANY, "Contrast"));
    contrast_slider = new wxSlider(this, wxID_ANY, contrast, 0, 200, wxDefaultPosition, wxDefaultSize,
                                   wxSL_HORIZONTAL, wxDefaultValidator, "slider");
    below->Add(contrast_slider, 0, wxEXPAND);
    brightness_slider->Bind(wxEVT_SCROLL_CHANGED, &brightnessdlg::on_scroll_changed, this);
    contrast_slider->Bind(wxEVT_SCROLL_CHANGED, &brightnessdlg::on_scroll_changed, this);
    finish_layout(below);
}

brightnessdlg::~brightnessdlg() = default;

void brightnessdlg::set_values(int new_brightness, int new_contrast)
{
    brightness = std::clamp(new_brightness, 0, 200);
    contrast = std::clamp(new_contrast, 0, 200);
    brightness_slider->SetValue(brightness);
    contrast_slider->SetValue(contrast);
    refresh_shown();
}

void brightnessdlg::on_scroll_changed(wxScrollEvent& event)
{
    set_values(brightness_slider->GetValue(), contrast_slider->GetValue());
    event.Skip();
}

wxBitmap brightnessdlg::make_shown(const wxImage& scaled)
{
    // Plain scaling picks pixels, so adjusting the scaled picture shows
    // exactly the adjusted picture scaled.
    return wxBitmap(adjust_brightness(scaled, brightness, contrast));
}
