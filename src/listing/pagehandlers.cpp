// The listing page's small handlers. Stand-ins until they are built.
#include "listing/pagehandlers.h"

#include "listing/listingpage.h"

void filter_tags(std::vector<tag>&, int)
{
}

void append_word(wxString, std::string&)
{
}

void listing_page::on_title_text(wxCommandEvent&)
{
}

void listing_page::on_fits_button(wxCommandEvent&, bool)
{
}

void listing_page::on_mpn_text_changed(wxCommandEvent&)
{
}

void listing_page::on_fits_button_destroyed(wxWindowDestroyEvent&)
{
}

void listing_page::on_choose_video(wxCommandEvent&)
{
}

void listing_page::reload_photo_list()
{
}

void listing_page::on_vertical_split_moved(wxSplitterEvent&)
{
}

void listing_page::on_horizontal_split_moved(wxSplitterEvent&)
{
}
