// Back and Next of the listing wizard. Neither keeps a page history: the
// page in view says where its Back leads and what its Next does
// (wizardpage.h), judged from the vehicle state and what the page is; the
// window switches to the page Back names. Both run on the GUI thread.
#include "app/mainframe.h"

#include "app/databasepage.h"
#include "app/donorvehiclespage.h"
#include "app/homepage.h"
#include "app/modellistpage.h"
#include "app/vehicletypes.h"
#include "app/wizardpage.h"
#include "app/wizardsteps.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/vehicles.h"
#include "listing/listingpage.h"
#include "platform/programname.h"

#include <wx/weakref.h>

#include <string>

namespace {

// Back from the parts page of the database road: the submodels, or the
// models when the model has none.
void back_to_submodels(page_context back)
{
    database_page::with_database(back, [back](const nlohmann::json& db) mutable {
        listing_session& next = back.session;
        const modelrange* range = back.chosen_range();
        const char code = vehicle_type_code(to_utf8(next.vehicle_type).c_str());
        if (range && database_has_submodels(db, code, range->firstyear, next.vehicle.make, range->name)) {
            database_page::show_submodels(back);
            return;
        }
        // The models page, in the state it leaves: no model chosen yet.
        next.range.reset();
        next.vehicle.ranges.front().name.clear();
        database_page::show_models(back);
    });
}

}

// Back and Next build the page they lead to from a copy of the current
// session, taken once the listing page in view may be left (its question may
// have let other work in meanwhile); the copy becomes the current session
// only with that page (go_on), so a page that cannot be built leaves both the
// page in view and the session as they were.
void mainframe::on_back(wxCommandEvent&)
{
    // Back asked during the hand-over is for the listing page it was asked
    // on: gone with its listing, Back leads nowhere and says so.
    const wxWeakRef<listing_page> asked_on(listing_in_view());
    if (!may_leave_listing_page_for(
            "Back",
            [this, asked_on] {
                if (asked_on.get() != listing_in_view()) {
                    show_waiting("Back was not carried out: the listing went to its upload.");
                    return;
                }
                wxCommandEvent again(wxEVT_TOOL);
                on_back(again);
            },
            pictures_on_leaving::go_along))
        return;
    // With no page in view (the next one is on its way) there is nothing to
    // go back from.
    const wizard_page* page = wizard_in_view();
    if (!page)
        return;
    page_context back = context();
    listing_session& next = back.session;
    switch (page->back_from(session)) {
    case back_step::vehicle_types:
        // Back to the home page leaves an MPN search.
        next.specifics.erase("Manufacturer Part Number");
        homepage::show_vehicle_types(back);
        break;
    case back_step::database_years:
        database_page::show_database_years(back);
        break;
    case back_step::makes:
        SetTitle(wxString::FromUTF8(programname));
        next.vehicle.make.clear();
        model_list_page::refresh_navigation(back);
        break;
    case back_step::make_tile:
        model_list_page::on_make_tile(back);   // without a tile
        break;
    case back_step::database_makes:
        next.vehicle.make.clear();
        database_page::show_database_makes(back);
        break;
    case back_step::database_models:
        next.vehicle.ranges.front().name.clear();
        database_page::show_models(back);
        break;
    case back_step::home: {
        wxCommandEvent home(wxEVT_TOOL, wxID_HOME);
        on_home(home);
        break;
    }
    case back_step::donor_panel:
        donor_vehicles_page::reopen_record(back, get_custom_label());
        break;
    case back_step::variation_parts:
        next.variation_titles.Clear();
        next.specifics.clear();
        show_parts(next);
        break;
    case back_step::database_submodels:
        back_to_submodels(back);
        break;
    case back_step::model_tile:
        model_list_page::on_model_tile(back);
        break;
    case back_step::parts:
        next.chosen_part.reset();
        next.specifics.clear();
        show_parts(next);
        break;
    case back_step::conditions:
        back_to_conditions(next);
        break;
    }
}

void mainframe::back_to_conditions(const listing_session& next)
{
    // The listing page hands back what it collected (its pictures), once
    // the seller's queued picture edits are done; what the seller answered
    // before holds then.
    listing_page* page = listing_in_view();
    if (!page) {
        show_conditions(next, false);
        return;
    }
    page->hand_back([this](const listing_session& handed) { show_conditions(handed, false); });
}

void mainframe::on_next(wxCommandEvent&)
{
    if (ending_after_uploads()) {
        show_waiting("No new listing is started: Partwright ends when the running uploads finish.");
        return;
    }
    // Next is the page's own; with no page in view (the next one is on its
    // way) there is nothing to go on from.
    if (wizard_page* page = wizard_in_view())
        page->next(context());
}
