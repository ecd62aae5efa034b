#include "app/listingwizardpage.h"

#include "app/wizardsteps.h"

back_step listing_wizard_page::back_from(const listing_session& current) const
{
    return back_step_for(wizard_view_of(current));
}
