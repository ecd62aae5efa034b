// Stand-ins until the fitment check is built.
#include "listing/fitmentcheck.h"

#include "listing/listingpage.h"

bool is_valid_gtin(wxString)
{
    return false;
}

void listing_page::update_fits_label(wxButton*, bool)
{
}
