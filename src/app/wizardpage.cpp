/*
 * Next handling shared by the wizard's pages for the steps that belong to no page.
 */
#include "app/wizardpage.h"

#include "app/modellistpage.h"
#include "app/pagecontext.h"
#include "app/wizarddialogs.h"
#include "app/wizardsteps.h"

bool wizard_page::next_not_own(const page_context& current, const wizard_view& view)
{
    const next_step step = next_step_for(view);
    if (const char* message = next_message(step)) {
        wizard_message(message);
        return true;
    }
    if (step != next_step::all_makes)
        return false;
    // A copy, so clearing the vehicle type to reach the makes of every type leaves `current` as it
    // was.
    page_context makes = current;
    makes.session.vehicle_type.clear();
    model_list_page::refresh_navigation(makes);
    return true;
}
