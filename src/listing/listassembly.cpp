// Next on the listing page. Stand-in until the listing assembly is built.
#include "listing/listingpage.h"
#include "platform/notbuilt.h"

void listing_page::list_item()
{
    show_not_built("Submitting a listing");
}
