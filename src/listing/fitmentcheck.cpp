// Stand-ins until the fitment check is built.
#include "listing/fitmentcheck.h"

#include "app/mainframe.h"

bool is_valid_gtin(wxString)
{
    return false;
}

void mainframe::update_fits_label(wxButton*, bool)
{
}
