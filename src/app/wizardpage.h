#pragma once
// A page of the listing wizard that has a Next of its own: it builds the
// next page's choice from its own context and hands it on (or says why it
// cannot), so that the main window only switches pages. GUI thread.
#include "listing/listingsession.h"

// What the user chose on a page so far.
struct wizard_choice {
    // The page's own session with what was chosen on it.
    listing_session session;
};

class wizard_page {
public:
    virtual wizard_choice choice() const = 0;
    // Next pressed while the page is in view. What it starts off the GUI
    // thread comes back only while the page lives.
    virtual void next() = 0;
    // The catalogue's lists the page shows changed under it (a save the
    // server refused): it shows them again as they are stored, keeping what
    // the user chose on it. Nothing by default.
    virtual void catalogue_changed() {}

protected:
    ~wizard_page() = default;
};
