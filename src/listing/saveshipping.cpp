// "Save for part" of the shipping block. Stand-in until it is built.
#include "listing/listingpage.h"

void listing_page::on_save_shipping_for_part(wxCommandEvent&)
{
}
