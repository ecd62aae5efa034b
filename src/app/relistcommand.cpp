#include "app/relistcommand.h"

#include "app/mainframe.h"
#include "core/modelstore.h"
#include "core/partstore.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/relisting.h"
#include "settings/historyrecords.h"

void relist_from_history(mainframe& frame, const wxString& key)
{
    const std::optional<history_listing> record = read_history_listing(key.utf8_string());
    if (!record || !frame.may_leave_listing_page_for([&frame, key] { relist_from_history(frame, key); }))
        return;
    std::vector<part> parts;
    {
        parts_ref list = get_parts(false);
        parts = *list;
    }
    // The page opens the way Next opens it, from a copy of the session
    // current after the question above, and filled from the record before
    // it is shown; only then does the copy become the current session.
    frame.show_listing_page(session_from_history(frame.current_session(), *record, parts, get_models()),
                            record->title, record->description, [record](listing_page& page) {
                                if (page.form())
                                    page.form()->restore(*record);
                            });
}
