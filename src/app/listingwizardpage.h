#pragma once
// The listing page as a page of the wizard: the page itself lives below the
// application and knows nothing of the wizard, so the main window answers
// for whichever listing page is in view through this. Its Next hands the
// listing to its upload, and this owns that hand-over: whether it is under
// way, the status line's word while the seller waits for it, and the first
// move the seller asked for meanwhile (Home, Back, "Try again"), which
// follows it. The preparation, from Next until the page after the listing
// comes, is seller work the close and the end wait for (sellerwork.h).
// GUI thread.
#include "app/wizardpage.h"

#include <wx/string.h>

#include <functional>

class listing_page;
class mainframe;
class page_gate;

class listing_wizard_page : public wizard_page {
public:
    // For the listing pages of `frame`, whose moves pass `gate`.
    listing_wizard_page(mainframe& frame, page_gate& gate);
    listing_wizard_page(const listing_wizard_page&) = delete;
    listing_wizard_page& operator=(const listing_wizard_page&) = delete;

    // The listing page of `chosen` with the composed title and description
    // in place of the page in view (a listing page in view goes first: it
    // holds the phone capture server's port and the cameras); `fill` (when
    // given) completes it before it is shown.
    void show(listing_session chosen, const wxString& title, const wxString& description,
              const std::function<void(listing_page&)>& fill);
    // Back: the conditions page of the listing's part, its ticks kept.
    back_step back_from(const listing_session& current) const override;
    // Next: the listing page in view assembles its listing and hands it to
    // its upload. Submitted, the page goes with its listing (it is not
    // listed twice) and the next page comes, from the session current then:
    // the vehicle as the assembly left it, no part chosen, the next listing
    // empty; the parts page, or the home page for a vehicle without
    // keywords. Both as one move: asked inside a nested loop, they come once
    // the loops have ended, and the hand-over counts as under way meanwhile.
    // Nothing while the submitted listing waits for a loop to end.
    void next(const page_context& current) override;

    // Whether the listing in view is being handed to its upload (past the
    // point where it can be abandoned).
    bool handing_over() const;
    // Whether the submitted listing waits for a nested loop to end before
    // it goes to its upload.
    bool waits_for_loop() const { return held; }
    // The status line says the window waits for the hand-over, until it has
    // ended; then the move kept for it runs.
    void wait();
    // Keeps `again` (the seller's move `name`) for after the hand-over, the
    // first one only (a later one says it was not carried out); false when
    // no hand-over is under way.
    bool follow(const wxString& name, const std::function<void()>& again);

private:
    mainframe& frame;
    page_gate& gate;
    std::function<void()> move_after;
    wxString move_after_name;
    bool wait_shown = false;
    bool held = false;

    // The listing went to its upload: the page after it.
    void done(const listing_session& submitted);
};
