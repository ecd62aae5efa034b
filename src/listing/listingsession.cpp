#include "listing/listingsession.h"

#include "core/settings.h"

void listing_session::set_current_model(const model& m)
{
    vehicle = m;
    range.reset();
}

void listing_session::choose_year_setting(int chosen)
{
    year = chosen;
    setting::year.set(chosen);
}
