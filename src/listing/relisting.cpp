/*
 * Builds the session for listing a history record again from the current one. It takes over the
 * record's part template, vehicle and pictures, and clears the sources and rows that belong to the
 * old listing.
 */
#include "listing/relisting.h"

listing_session session_from_history(listing_session current, const history_listing& record,
                                     const std::vector<part>& parts, const std::vector<model>& models)
{
    listing_session s = std::move(current);
    if (const part* p = find_history_part(parts, record))
        s.chosen_part = *p;
    if (std::optional<model> vehicle = find_history_vehicle(models, record)) {
        s.vehicle = *vehicle;
        s.range = vehicle->ranges.empty() ? range_index{} : range_index{0};
    }
    s.pictures = record.pictures;
    // Sent again with the UUID of its first AddItem: eBay lists it once.
    s.take_sent_listing_uuid(record.uuid, record.part, record.part_id);
    s.picture_sources.clear();
    s.specifics.clear();
    s.condition_rows.clear();
    s.tag_rows.clear();
    s.damage_rows.clear();
    return s;
}
