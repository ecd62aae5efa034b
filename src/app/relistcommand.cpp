#include "app/relistcommand.h"

#include "app/mainframe.h"
#include "app/pagecontext.h"
#include "app/sellerwork.h"
#include "core/modelstore.h"
#include "core/partstore.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/relisting.h"
#include "platform/offthread.h"
#include "settings/historyrecords.h"

#include <optional>
#include <vector>

namespace {

// What a relisted record is matched against: the catalogue's templates and models.
struct relist_catalogue {
    std::vector<part> parts;
    std::vector<model> models;
};

}

void relist_from_history(mainframe& frame, const wxString& key)
{
    const std::optional<history_listing> record = read_history_listing(key.utf8_string());
    if (!record || !frame.may_leave_listing_page_for("Try again", [&frame, key] { relist_from_history(frame, key); }))
        return;
    // The catalogue may have to be downloaded first: off the GUI thread. The
    // page opens in place of the page Try again was asked on, however often
    // that was rebuilt meanwhile; when another page came first, the status
    // line says the listing was not opened.
    const page_context asked = frame.context();
    auto work = seller_work::begin(asked, asked.pages.kind(),
                                   "The listing page of \"" + record->title + "\" was not opened");
    platform::run_off_gui_thread<relist_catalogue>(
        &frame,
        [] {
            relist_catalogue catalogue;
            {
                parts_ref list = get_parts(false);
                catalogue.parts = *list;
            }
            catalogue.models = get_models();
            return catalogue;
        },
        [&frame, record, work](relist_catalogue& catalogue) {
            if (!work->stands_now())
                return;
            // The page opens the way Next opens it, from a copy of the
            // current session, and filled from the record before it is
            // shown; only then does the copy become the current session.
            frame.show_listing_page(
                session_from_history(frame.current_session(), *record, catalogue.parts, catalogue.models),
                record->title, record->description, [record](listing_page& page) {
                    if (page.form())
                        page.form()->restore(*record);
                });
        },
        seller_work::ends_on_failure(work), {.busy_cursor = true});
}
