#include "listing/listingsession.h"

#include "core/settings.h"

#include <utility>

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

std::string listing_session::listing_identity() const
{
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
}

void listing_session::drop_uuid_of_another_listing()
{
    if (listing_uuid_of != listing_identity()) {
        listing_uuid.clear();
        listing_uuid_of.clear();
    }
}
