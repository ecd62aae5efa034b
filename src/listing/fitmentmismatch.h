#pragma once
// The fitment-mismatch dialog: eBay knows no vehicle of the fitment chart's
// make and model in the part's category. The seller continues without
// compatibility, switches to the general parts category of a vehicle type
// among the rows, or picks another category. GUI thread.
#include "editors/fitment.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

class wxDialog;
class wxWindow;

struct mismatch_choice {
    bool no_compatibility = false;          // "Continue without compatibility"
    std::optional<std::string> category;    // the new category id (decimal)
};

// Shows the dialog without a modal loop of its own and returns it (named
// "fitment mismatch"). It is a child of `parent` and goes with it; a button
// hands its choice to `chosen` and closes the dialog, closing it otherwise
// chooses nothing and calls nothing. Callers reach their page through its
// weak reference (platform::window_link) in `chosen`: the page may have gone
// meanwhile.
wxDialog* show_fitment_mismatch(wxWindow* parent, const std::set<fitmentrow>& rows,
                                std::function<void(const mismatch_choice&)> chosen);
