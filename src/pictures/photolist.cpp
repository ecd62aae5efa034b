// The photo list of the listing page and its picture tools. Stand-ins until
// they are built.
#include "app/mainframe.h"

bool mainframe::add_picture(const wxString&)
{
    return false;
}

void mainframe::show_preview(wxListEvent&)
{
}

void mainframe::on_add_pictures(wxCommandEvent&)
{
}

void mainframe::on_delete_pictures(wxCommandEvent&)
{
}

void mainframe::on_rotate_left(wxCommandEvent&)
{
}

void mainframe::on_rotate_right(wxCommandEvent&)
{
}

void mainframe::on_crop(wxCommandEvent&)
{
}

void mainframe::on_brightness(wxCommandEvent&)
{
}

void mainframe::on_auto_brightness(wxCommandEvent&)
{
}

void mainframe::on_auto_crop_mode(wxCommandEvent&)
{
}
