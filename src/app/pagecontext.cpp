/*
 * Implements page_context's window titles, its owner for work off the GUI thread (the page in
 * view, else the main frame), and built_page's form for a listing page.
 */
#include "app/pagecontext.h"

#include "listing/listingpage.h"
#include "platform/programname.h"

#include <wx/frame.h>

void page_context::set_title(const wxString& rest) const
{
    frame.SetTitle(wxString::FromUTF8(programname) + ": " + rest);
}

void page_context::reset_title() const
{
    frame.SetTitle(wxString::FromUTF8(programname));
}

wxWindow* page_context::owner() const
{
    if (wxWindow* page = pages.page_in_view())
        return page;
    return &frame;
}

built_page::built_page(listing_page* page) : window(page), listing(page)
{
}
