/*
 * Keeps the session's vehicle, year and listing UUID consistent as the seller changes choices. A
 * UUID is tied to listing_identity() when it is taken. drop_uuid_of_another_listing compares an
 * unsent UUID with that identity and a sent one with its recorded part template, and clears either
 * through take_listing_uuid, which also resets the sent fields.
 */
#include "listing/listingsession.h"

#include "core/settings.h"

#include <utility>

void listing_session::set_current_model(const model& m)
{
    vehicle = m;
    // A line index chosen for the earlier model need not fit the new one, so none is chosen.
    range.reset();
}

void listing_session::choose_year_setting(int chosen)
{
    year = chosen;
    setting::year.set(chosen);
}

std::string listing_session::listing_identity() const
{
    // With no chosen part the title line is empty; a range that range_at does not resolve adds no
    // years.
    std::string identity = chosen_part ? chosen_part->title.utf8_string() : std::string();
    identity += '\n';
    identity += vehicle.models_text();
    identity += '\n';
    if (const modelrange* line = vehicle.range_at(range))
        identity += line->years_text();
    return identity;
}

void listing_session::take_listing_uuid(std::string uuid)
{
    listing_uuid = std::move(uuid);
    listing_uuid_of = listing_identity();
    listing_uuid_sent = false;
    listing_uuid_part_title.clear();
    listing_uuid_part_record = 0;
    listing_uuid_part_id = 0;
}

void listing_session::take_sent_listing_uuid(std::string uuid, const wxString& part_title, int part_id)
{
    // take_listing_uuid clears the part fields and the sent flag, so they are set after it.
    take_listing_uuid(std::move(uuid));
    // An empty uuid never counts as sent.
    listing_uuid_sent = !listing_uuid.empty();
    listing_uuid_part_title = part_title;
    listing_uuid_part_id = part_id;
    if (chosen_part) {
        listing_uuid_part_record = chosen_part->record;
        // A part_id of 0 means not known, so the chosen template's id is recorded instead.
        if (part_id == 0)
            listing_uuid_part_id = chosen_part->id;
    }
}

void listing_session::drop_uuid_of_another_listing()
{
    const bool another = [this] {
        // An unsent UUID goes with any change of the part title, the models or the years.
        if (!listing_uuid_sent)
            return listing_uuid_of != listing_identity();
        // The seller chose another part template: neither the one the record
        // names nor the one chosen with it, however renamed since.
        return chosen_part && chosen_part->title != listing_uuid_part_title &&
               chosen_part->record != listing_uuid_part_record &&
               (chosen_part->id == 0 || chosen_part->id != listing_uuid_part_id);
    }();
    if (another)
        take_listing_uuid({});
}
