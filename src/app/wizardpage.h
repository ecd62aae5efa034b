#pragma once
// A page's answer to Next: what the user chose on it, as one value. The
// main window asks the page in view for it with one call and never reads
// the page's controls. GUI thread.
#include "app/wizardsteps.h"
#include "core/mpnentry.h"
#include "listing/listingsession.h"
#include "listing/listingwords.h"
#include "listing/mpnrows.h"

#include <optional>
#include <vector>

// What the conditions page has to say beyond its session.
struct conditions_choice {
    // The part-number rows and the specifics grid are there: the maker's
    // server has answered (until then Next waits).
    bool loaded = false;
    // The identity hashes of the ticked rows of the three lists.
    ticked_rows ticked;
    // The part-number rows with their ticks and the typed specifics rows, as
    // collect_choices() turns them into item specifics.
    std::vector<mpnrow> number_rows;
    std::vector<bool> number_ticks;
    std::vector<gridrow> typed_rows;
    // The MPN database entries of the part, vehicle and year, as read when
    // the page loaded.
    std::vector<mpnentry> member_entries;
};

struct wizard_choice {
    // The page's own session with what was chosen on it (the conditions
    // page: the ticked rows of its lists).
    listing_session session;
    std::optional<donor_fields> donor;            // the donor-vehicle panel's boxes
    std::optional<conditions_choice> conditions;  // the conditions page's rows
};

class wizard_page {
public:
    virtual wizard_choice choice() const = 0;

protected:
    ~wizard_page() = default;
};
