#pragma once
// "Try again" in the history: a listing sent before opens on the listing
// page again, with the part template, the vehicle and the pictures it had
// where the catalogue still holds them.
#include "listing/listingsession.h"
#include "settings/historyrecords.h"

#include <vector>

// The session to open the record with: `current` with the record's part
// template, vehicle (its one model line chosen) and pictures; what the
// catalogue no longer holds stays as in `current`, and the record's UUID
// (none: the listing page draws one). No part specifics or ticked rows carry
// over.
listing_session session_from_history(listing_session current, const history_listing& record,
                                     const std::vector<part>& parts, const std::vector<model>& models);
