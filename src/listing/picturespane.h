#pragma once
// The pictures pane of the listing page: the photo list (photo_panel) and,
// under it, the status line of the pictures (picture_status_text), wrapped
// to the pane's width on a small screen. GUI thread.
#include "pictures/photopanel.h"

#include <wx/panel.h>
#include <wx/string.h>

class wxStaticText;

class listing_pictures_pane : public wxPanel {
public:
    listing_pictures_pane(wxWindow* parent, const photo_panel::hooks& hooks);

    photo_panel* photos() const { return photos_; }
    // The status line for `pictures` pictures, against the part's minimum
    // and the setting's.
    void show_status(int pictures, int part_minimum);

private:
    void wrap_status();

    photo_panel* photos_ = nullptr;
    wxStaticText* status_ = nullptr;
    wxString status_full_;   // the status line before it is wrapped
};
