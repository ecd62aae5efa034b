// The listing page's small handlers. Stand-ins until they are built.
#include "listing/pagehandlers.h"

#include "app/mainframe.h"

void filter_tags(std::vector<tag>&, int)
{
}

void append_word(wxString, std::string&)
{
}

void mainframe::on_title_text(wxCommandEvent&)
{
}

void mainframe::on_fits_button(wxCommandEvent&, bool)
{
}

void mainframe::on_mpn_text_changed(wxCommandEvent&)
{
}

void mainframe::on_fits_button_destroyed(wxWindowDestroyEvent&)
{
}

void mainframe::on_choose_video(wxCommandEvent&)
{
}

void mainframe::reload_photo_list()
{
}

void mainframe::on_vertical_split_moved(wxSplitterEvent&)
{
}

void mainframe::on_horizontal_split_moved(wxSplitterEvent&)
{
}
