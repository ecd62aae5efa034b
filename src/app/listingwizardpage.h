#pragma once
// The listing page as a page of the wizard: the page itself lives below the
// application and knows nothing of the wizard, so the main window answers
// for whichever listing page is in view through this. GUI thread.
#include "app/wizardpage.h"

class listing_wizard_page : public wizard_page {
public:
    // Back: the conditions page of the listing's part, its ticks kept.
    back_step back_from(const listing_session& current) const override;
};
