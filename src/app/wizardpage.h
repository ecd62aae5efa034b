#pragma once
// A page of the listing wizard. Each says where its Back leads and what its
// Next does, judged from the current session and what the page is: the
// pages before a part is chosen say what is missing or lead to the makes of
// every vehicle type; the donor panel, the conditions page and the listing
// page build the next page's choice from their own context and hand it on
// (or say why they cannot). The main window only switches pages. GUI thread.
#include "listing/listingsession.h"

enum class back_step;   // wizardsteps.h
struct page_context;    // pagecontext.h
struct wizard_view;     // wizardsteps.h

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
    // Next pressed while the page is in view; `current` holds a copy of the
    // window's current session. What it starts off the GUI thread comes back
    // only while the page lives.
    virtual void next(const page_context& current) = 0;
    // The catalogue's lists the page shows changed under it (a save the
    // server refused): it shows them again as they are stored, keeping what
    // the user chose on it. Nothing by default.
    virtual void catalogue_changed() {}
    // A template save the server refused was rolled back: a page that shows
    // the templates shows them again as the server holds them. Nothing by
    // default.
    virtual void templates_rolled_back() {}

protected:
    ~wizard_page() = default;
    // Next at the step `view` (the page's view of `current`) leads to, where
    // that step is no page's own: the message of what is not chosen yet, or
    // the makes of every vehicle type (true); false at a step that is the
    // page's own (the donor record, the listing prepared, the item listed).
    static bool next_not_own(const page_context& current, const wizard_view& view);
};
