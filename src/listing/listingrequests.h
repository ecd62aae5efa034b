#pragma once
// What the listing page has asked for off the GUI thread: whether an answer
// that comes back is still wanted, and Next's assembly of the listing (the
// wait for the pictures, the assembly, the gate that lets Back abandon it
// before it writes anything, and its hand-over to the upload). The page keeps
// the window; this reaches it only through the page's hooks.
//
// One check for every answer: a ticket, taken as the request starts, whose
// wanted() holds on the GUI thread while the page lives and nothing has made
// the answer stale since:
//
//   auto ticket = requests.until_next(requests.generation());   // a fitment check
//   ... later, on the GUI thread: if (!ticket.wanted()) return;
//
// - while_page_lives(): the mismatch answer;
// - a research run: while it is the newest run (research_runner's
//   generation), for its outcome and its rows' thumbnails;
// - until_next(): a fitment check, stale once a Next has started after it;
// - Next's own assembly: its listing goes to the page only while the page
//   lives; it goes to its upload in any case, and a stop or failure is told
//   unless the seller left the page before it wrote anything.
//
// Threads: GUI thread, except where a member says otherwise.
#include "listing/assemblelisting.h"
#include "listing/listingpageservices.h"
#include "listing/listingsession.h"
#include "listing/researchrun.h"
#include "platform/offthread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class photo_panel;
class wxWindow;

class listing_requests {
public:
    // Whether an answer is still wanted. Copies may go to any thread; wanted()
    // is asked on the GUI thread.
    class ticket {
    public:
        bool wanted() const;
        // The same as a callable (for a runner or a list that asks later).
        std::function<bool()> check() const;

    private:
        friend class listing_requests;
        struct state;
        std::shared_ptr<const state> state_;
        std::optional<std::uint64_t> asked_at_;   // stale after a later Next
        std::function<bool()> also_;              // the request's own line
    };

    // What Next needs of the page's window, on the GUI thread while it lives.
    struct page_hooks {
        // The photo list, whose picture work Next and Back wait for.
        std::function<photo_panel&()> photos;
        // What Next checks: the form, the pictures and the rest of the inputs
        // as they are now, and the session they belong to.
        std::function<listing_inputs()> inputs;
        std::function<listing_session()> session;
        // The pictures and the form take no input (true) until the listing
        // is handed over or stopped (false).
        std::function<void(bool)> hold;
        // The main window's status line ("" clears what the page wrote).
        std::function<void(const wxString&)> status;
        // The assembled listing's session (its vehicle and part), before the
        // upload starts; then, once it started, the hand-over.
        std::function<void(const listing_session&)> assembled;
        std::function<void()> handed_over;
    };

    // `page` is the window the answers are for; its life bounds them.
    listing_requests(wxWindow* page, const listing_page_services& services, page_hooks hooks);
    ~listing_requests();
    listing_requests(const listing_requests&) = delete;
    listing_requests& operator=(const listing_requests&) = delete;

    // --- tickets -------------------------------------------------------------
    // The page's generation: a new one with every Next. Any thread.
    std::uint64_t generation() const;
    // An answer wanted while the page lives (and `also` holds, when given).
    ticket while_page_lives(std::function<bool()> also = {}) const;
    // An answer to a request asked at `generation`: wanted while the page
    // lives and no Next started after it.
    ticket until_next(std::uint64_t generation) const;
    // The way back to the page for a long-lived worker (the cameras).
    const platform::window_link& link() const;

    // --- the price research ------------------------------------------------------
    // Starts a run; its outcome comes to `done` while it is the newest run
    // and the page lives, with the ticket of its rows (their thumbnails).
    // False when it is refused (a verification page is open).
    bool research(research_request request, research_services services, research_runner::verify_fn verify,
                  std::vector<searchresult> previous_active, std::function<void(research_outcome, ticket)> done);

    // --- Next -----------------------------------------------------------------
    // Assembles the listing off the GUI thread once the pictures are settled,
    // and starts its upload; `submitted` runs with the assembled session once
    // the upload has started, while the page lives. A Next while one runs or
    // waits does nothing more. While it runs the page shows the busy cursor,
    // the status line says so and the page's input is held.
    void list_item(std::function<void(const listing_session&)> submitted);
    bool assembling() const { return running; }
    bool listing_requested() const { return running || next_waiting; }
    // The one wait of Next and Back for the photo list's queued work: runs
    // `then` once the pictures are settled (the busy cursor shows over the
    // page meanwhile): false when nothing is under way (the caller goes on
    // now). A later call while it waits takes the place of the earlier.
    bool when_pictures_settled(std::function<void()> then);
    // Back or Home: drops a Next waiting for the pictures and abandons an
    // assembly still in its lookups (true: the page may go); false once it
    // has begun to write (the page stays until it is handed over).
    bool leave_assembly();
    bool can_leave_assembly() const;

private:
    struct assembly_gate;
    // The assembly's services: its question asked for the page, its
    // proceed through the gate.
    listing_services assembly_for(const std::shared_ptr<assembly_gate>& this_gate) const;
    // The page's side of an assembly's end (while the page lives).
    void assembly_ended(const std::shared_ptr<assembly_gate>& ended);
    struct upload_start;
    // The assembly's outcome while the page lives: a listing goes to its
    // upload and then to `submitted`; a stop is said.
    void handed_back(const listing_result& result, const std::shared_ptr<assembly_gate>& this_gate,
                     const upload_start& upload, const std::string& description,
                     const std::function<void(const listing_session&)>& submitted);

    wxWindow* page;
    std::shared_ptr<ticket::state> state;
    std::function<listing_services(question_parent parent)> assembly_services;
    std::function<std::vector<mpnentry>()> mpn_entries;
    std::function<void(const listing& item, const std::string& description, const listing_session& session)>
        start_upload;
    page_hooks hooks;
    research_runner runner;

    bool running = false;
    bool next_waiting = false;   // the wait for the pictures is Next's
    std::function<void()> after_settled;
    std::unique_ptr<platform::window_busy_cursor> settling;   // while the pictures are awaited
    std::shared_ptr<assembly_gate> gate;                       // of the running assembly
};
