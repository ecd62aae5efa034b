#pragma once
// A page of the listing wizard. Each says where its Back leads, judged from
// the current session and what the page is; some have a Next of their own:
// they build the next page's choice from their own context and hand it on
// (or say why they cannot). The main window only switches pages. GUI thread.
#include "listing/listingsession.h"

enum class back_step;   // wizardsteps.h

// What the user chose on a page so far.
struct wizard_choice {
    // The page's own session with what was chosen on it.
    listing_session session;
};

class wizard_page {
public:
    // Where Back leads from the page, judged from `current` (the window's
    // current session: the page's own with what was handed on since); the
    // main window switches to that page.
    virtual back_step back_from(const listing_session& current) const = 0;
    // Next pressed while the page is in view, on a page whose Next is its
    // own (next_step_for says which). What it starts off the GUI thread
    // comes back only while the page lives. Nothing by default.
    virtual void next() {}
    // The catalogue's lists the page shows changed under it (a save the
    // server refused): it shows them again as they are stored, keeping what
    // the user chose on it. Nothing by default.
    virtual void catalogue_changed() {}

protected:
    ~wizard_page() = default;
};
