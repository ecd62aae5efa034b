#include "app/relistcommand.h"

#include "app/mainframe.h"
#include "core/modelstore.h"
#include "core/partstore.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "settings/historyrecords.h"

void relist_from_history(mainframe& frame, const wxString& key)
{
    const std::optional<history_listing> record = read_history_listing(key.utf8_string());
    if (!record)
        return;
    {
        parts_ref parts = get_parts(false);
        if (const part* p = find_history_part(*parts, *record))
            frame.current_part = *p;
    }
    if (const std::optional<model> vehicle = find_history_vehicle(get_models(), *record)) {
        frame.set_current_model(*vehicle);
        frame.current_range = 0;
    }
    frame.pictures = record->pictures;

    frame.show_listing_page(record->title, record->description);
    if (auto* page = dynamic_cast<listing_page*>(frame.page_in_view()); page && page->form())
        page->form()->fill_from_history(*record);
}
