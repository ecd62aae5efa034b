#include "app/listingwizardpage.h"

#include "app/homepage.h"
#include "app/mainframe.h"
#include "app/pagegate.h"
#include "app/sellerwork.h"
#include "app/wizardsteps.h"
#include "listing/listingpage.h"
#include "listing/listingpageservices.h"
#include "listing/mpnselection.h"

#include <wx/weakref.h>

#include <utility>
#include <vector>

namespace {

const wxString hand_over_text = "Handing the listing to its upload...";

}

listing_wizard_page::listing_wizard_page(mainframe& f, page_gate& g) : frame(f), gate(g)
{
}

void listing_wizard_page::show(listing_session chosen, const wxString& title, const wxString& description,
                               const std::function<void(listing_page&)>& fill)
{
    // Both as one move with the page that comes.
    if (frame.listing_in_view())
        frame.delete_page_in_view();
    listing_page_services services = default_listing_page_services();
    services.status = {[this](const wxString& text) { frame.show_waiting(text); },
                       [this](const wxString& text) { frame.withdraw_waiting(text); }};
    // The MPN entries of the part for this vehicle and year, as the listing
    // was prepared.
    services.mpn_entries = [prepared = chosen] {
        if (!prepared.chosen_part)
            return std::vector<mpnentry>{};
        return mpn_entries_for(prepared.chosen_part->title, prepared.vehicle,
                               prepared.vehicle.range_at(prepared.range), prepared.year);
    };
    frame.go_on(std::move(chosen), page_kind::listing, [&](const page_context& next) {
        auto* page = new listing_page(&next.frame, next.session, title, description, std::move(services));
        if (fill)
            fill(*page);
        return page;
    });
}

back_step listing_wizard_page::back_from(const listing_session& current) const
{
    return back_step_for(wizard_view_of(current));
}

void listing_wizard_page::next(const page_context& current)
{
    // The listing in view goes to its upload once the loop it came in has
    // ended: no second Next for it.
    if (held || next_not_own(current, wizard_view_of(current.session)))
        return;
    listing_page* page = frame.listing_in_view();
    if (!page)
        return;
    // The preparation is seller work the close and the end wait for, until
    // the listing is handed over and the page after it comes; a stop said
    // on the page ends it with its completion.
    const wxString title = current.session.chosen_part ? current.session.chosen_part->title : wxString("The part");
    // Once it has begun to write it goes on to its upload, also after the
    // page went: the stop then fails.
    seller_work::waited prepared{"its listing was being prepared", [page = wxWeakRef<listing_page>(page)] {
                                     return page && page->leave_assembly();
                                 }};
    auto work = seller_work::begin_waited(current, page_kind::listing, "\"" + title + "\" was not listed",
                                          std::move(prepared));
    page->list_item([this, work](const listing_session& submitted) {
        if (!page_gate::loops_open()) {
            work->end();
            done(submitted);
            return;
        }
        // Inside a loop: the hand-over waits for it to end, and counts as
        // under way meanwhile (no second Next, Home and Back follow it).
        held = true;
        gate.pass({[this, submitted, work] {
                       work->end();
                       done(submitted);
                   },
                   {},
                   {},
                   {}});
    });
}

void listing_wizard_page::done(const listing_session& submitted)
{
    held = false;
    frame.delete_page_in_view();
    page_context after = frame.context();
    listing_session& next = after.session;
    next.vehicle = submitted.vehicle;
    next.chosen_part.reset();
    next.variation_titles.Clear();
    next.specifics.clear();
    next.tag_specifics.clear();
    next.pictures.clear();
    next.picture_sources.clear();
    next.take_listing_uuid({});
    if (!next.vehicle.keywords.empty())
        frame.show_parts(next);
    else
        homepage::show_vehicle_types(after);
}

bool listing_wizard_page::handing_over() const
{
    if (held)
        return true;
    listing_page* page = frame.listing_in_view();
    return page && page->assembling() && !page->can_leave_assembly();
}

void listing_wizard_page::wait()
{
    frame.show_waiting(hand_over_text);
    if (wait_shown)
        return;
    wait_shown = true;
    page_gate::move after;
    after.run = [this] {
        // The wait is over: its text goes, and the move kept for it runs.
        wait_shown = false;
        frame.withdraw_waiting(hand_over_text);
        move_after_name.clear();
        if (auto move = std::exchange(move_after, nullptr))
            move();
    };
    after.ready = [this] { return !handing_over(); };
    gate.pass(std::move(after));
}

bool listing_wizard_page::follow(const wxString& name, const std::function<void()>& again)
{
    if (!handing_over())
        return false;
    if (move_after) {
        frame.show_waiting(name + " was not carried out: " + move_after_name +
                           " comes once the listing is handed to its upload.");
        return true;
    }
    move_after = again;
    move_after_name = name;
    wait();
    return true;
}
