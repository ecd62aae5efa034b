#pragma once
// The fitment-mismatch dialog: eBay knows no vehicle of the fitment chart's
// make and model in the part's category. The seller continues without
// compatibility, switches to the general parts category of a vehicle type
// among the rows, or picks another category. GUI thread.
#include "editors/fitment.h"

#include <optional>
#include <set>
#include <string>

class wxWindow;

struct mismatch_choice {
    bool no_compatibility = false;          // "Continue without compatibility"
    std::optional<std::string> category;    // the new category id (decimal)
};

// Shows the dialog modally; closing it chooses nothing.
mismatch_choice show_fitment_mismatch(wxWindow* parent, const std::set<fitmentrow>& rows);
