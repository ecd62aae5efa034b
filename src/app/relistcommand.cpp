#include "app/relistcommand.h"

#include "app/mainframe.h"
#include "core/modelstore.h"
#include "core/partstore.h"
#include "core/textutil.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/relist.h"

void relist_from_history(mainframe& frame, const wxString& key)
{
    const relist_record record = read_relist_record(key);
    {
        parts_ref parts = get_parts(false);
        for (const part& p : *parts)
            if (p.title == record.part) {
                frame.current_part = p;
                break;
            }
    }
    [&] {
        for (const model& m : get_models()) {
            if (from_utf8(m.models_text()) != record.model)
                continue;
            for (const modelrange& range : m.ranges) {
                if (wxString::FromUTF8(range.years_text()) != record.years)
                    continue;
                model chosen = m;
                chosen.ranges = {range};
                frame.set_current_model(chosen);
                frame.current_range = 0;
                return;
            }
        }
    }();
    frame.pictures = relist_pictures(record);

    frame.show_listing_page(record.title, record.description);
    if (auto* page = dynamic_cast<listing_page*>(frame.page_in_view()); page && page->form())
        page->form()->fill_from_history(record);
}
