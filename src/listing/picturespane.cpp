/*
 * Lays out the photo list, which takes all spare height, above a picture status label with a
 * 4-pixel border. The full status text is kept so that the label can be wrapped again each time
 * the pane is resized.
 */
#include "listing/picturespane.h"

#include "core/settings.h"
#include "listing/picturestatus.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

listing_pictures_pane::listing_pictures_pane(wxWindow* parent, const photo_panel::hooks& hooks)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    photos_ = new photo_panel(this, hooks);
    status_ = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "pictureStatus");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(photos_, 1, wxEXPAND);
    column->Add(status_, 0, wxALL, 4);
    SetSizer(column);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        wrap_status();
        event.Skip();
    });
}

void listing_pictures_pane::show_status(int pictures, int part_minimum)
{
    status_full_ = picture_status_text(pictures, part_minimum, setting::min_pictures.get());
    wrap_status();
    Layout();
}

void listing_pictures_pane::wrap_status()
{
    // The 8 pixels are the label's 4-pixel border on both sides. At 40 pixels or less the line is
    // left unwrapped.
    const int width = GetClientSize().x - 8;
    // Each wrap starts from the unwrapped text, so breaks made at an earlier, narrower width do
    // not stay.
    status_->SetLabel(status_full_);
    if (width > 40)
        status_->Wrap(width);
}
