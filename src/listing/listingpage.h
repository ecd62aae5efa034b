#pragma once
// The listing page: the last page of the listing wizard. On its left the
// pictures of the part (photo_panel), on its right the listing form
// (listing_form_panel), below both the price research: the search boxes and
// the current offers and sold listings (research_panel). Building it starts
// the phone capture server, the cameras, the first price research and the
// fitment check; Next (list_item) assembles the listing and hands it to an
// upload thread.
//
// The page is given the listing session and keeps its own copy; session()
// hands it back (with the pictures collected) when the wizard goes Back.
//
// Threads: the page and its handlers belong to the GUI thread. Requests run
// off it; their answers, camera and phone pictures come back to the GUI
// thread and are used only while they are still wanted (listing_requests:
// while the page lives; a fitment check only until the next Next), and the
// seller's answer to the mismatch question counts for as long as the page
// lives.
#include "listing/listingpageservices.h"
#include "listing/listingrequests.h"
#include "listing/listingsession.h"

#include <wx/panel.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class HttpCaptureServer;
class camera_feeds;
class listing_form_panel;
class listing_pictures_pane;
class photo_panel;
class research_panel;
class research_search_row;
class wxContextMenuEvent;
class wxListCtrl;
class wxListEvent;
class wxSplitterWindow;
class wxStaticText;
class wxTextCtrl;
struct research_outcome;
struct searchresult;
struct listing;

class listing_page : public wxPanel {
public:
    listing_page(wxWindow* parent, listing_session session, const wxString& title, const wxString& description,
                 listing_page_services services = default_listing_page_services());
    ~listing_page() override;
    listing_page(const listing_page&) = delete;
    listing_page& operator=(const listing_page&) = delete;

    // The session with the page's pictures, as Back hands it on.
    listing_session session() const;
    // What closing the page would lose: what the seller typed or picked in
    // the form, or the pictures on the page (taken, added, or carried over
    // from an earlier visit).
    bool has_sellers_work() const;

    // Next on the listing page: assembles the listing off the GUI thread
    // (its lookups and the stock-number report are requests; a question
    // comes back to the GUI thread) and starts its upload. `submitted` runs
    // on the GUI thread once the upload has started, with the session as
    // the assembly left it and the pictures that were checked, while the page
    // is alive. A Next while the assembly runs does nothing; a check that
    // stops shows its message and the page stays. While it runs, the page
    // shows the busy cursor, the main window's status line says so, and the
    // photo list and the form are held as they were checked (what is listed
    // is what Next checked). A listing assembled after the page
    // is gone still goes to its upload, and a stop or failure is still shown.
    void list_item(std::function<void(const listing_session&)> submitted) { requests->list_item(std::move(submitted)); }
    bool assembling() const { return requests->assembling(); }
    // Next was pressed and its listing is neither handed over nor stopped
    // (it may still wait for the pictures).
    bool listing_requested() const { return requests->listing_requested(); }
    // Back hands the page's session on (session()), its pictures as the
    // seller's queued edits leave them: at once when the photo list has no
    // picture work under way; otherwise the page shows the busy cursor,
    // stays responsive, and hands it on, on the GUI thread, once the work is
    // done, while the page lives. Asked while a Next or Back waits, the later
    // `then` takes the place of the earlier (Back after Next goes back).
    void hand_back(std::function<void(const listing_session&)> then);
    // Back or Home while Next assembles: a Next waiting for the pictures is
    // dropped, an assembly still in its lookups is
    // abandoned with nothing written or sent, and the page may go (true);
    // one that has begun to write its settings or tell the server is
    // finished and handed to its upload, and the page must stay until then
    // (false). True when nothing is assembling.
    bool leave_assembly() { return requests->leave_assembly(); }
    // Whether leave_assembly would let the page go now (it changes nothing).
    bool can_leave_assembly() const { return requests->can_leave_assembly(); }

    // --- price research ----------------------------------------------------
    // A research run of the boxes' words; `seller_asked` false for the run
    // the page starts as it shows (research_request::asked).
    void search_prices(bool seller_asked = true);
    void on_more_results();
    // A row picked (selected) or opened (activated) in a research list.
    void on_research_activated(wxListEvent& event);
    void on_link(wxListEvent& event);
    // The context menu of a research list; it opens once per request, after
    // the events of the same press (open_research_menu).
    void on_research_menu(wxContextMenuEvent& event);
    void on_edit_price(wxCommandEvent& event);
    void on_edit_listing(wxCommandEvent& event);
    void on_show_titles(wxCommandEvent& event);

    // --- the form ------------------------------------------------------------
    // "Continue without compatibility" was chosen (cleared by every build).
    bool without_compatibility() const { return no_compatibility; }
    // The fitment check's answer: eBay's values for the first fitment row's
    // make and model in the part's category. None: the mismatch question,
    // asked only while `generation` is still the page's.
    void on_compatibility_values(const std::vector<std::string>& values, const std::set<fitmentrow>& rows,
                                 std::uint64_t generation);
    // "Save for part": the shipping rows written into the part template.
    void on_save_shipping_for_part();

    // --- pictures ------------------------------------------------------------
    void reload_photo_list();
    void update_picture_status(int pictures, int part_minimum);

    // Parts the tests and the wizard look at.
    listing_form_panel* form() const { return form_panel; }
    photo_panel* photos() const { return photo_part; }
    research_panel* research() const { return research_lists; }
    HttpCaptureServer* capture() const { return capture_server.get(); }
    wxTextCtrl* search_box() const;
    wxTextCtrl* or_box() const;
    wxTextCtrl* max_price_box() const;
    std::uint64_t generation() const { return requests->generation(); }
    // Runs started so far (the first one included).
    int research_runs() const { return runs_started; }

private:
    void check_token();
    void open_research_menu(wxListCtrl* list);
    void build_pictures_pane(const std::string& photos_folder);
    // The capture server and the cameras, which hand pictures over from
    // other threads.
    void start_picture_sources(const std::string& photos_folder);
    void build_research_area(wxWindow* parent, const wxString& search, const wxString& or_words);
    void apply_sash_positions();
    void start_compatibility_check(const std::set<fitmentrow>& rows);
    void show_research(research_outcome outcome);
    listing_requests::page_hooks next_hooks();
    // The main window's status line (services.status). Clearing it clears
    // only what this page wrote there and nobody has replaced since.
    void show_status(const wxString& text);
    wxString status_written;
    // While Next prepares the listing from the form, the form and the
    // pictures are held: nothing writes into the listing's values. A write
    // the seller asked for meanwhile is not made, and the status line says
    // so (`not_done`); true then.
    bool values_held(const wxString& not_done);
    bool form_held = false;

    listing_session chosen;
    listing_page_services services;
    // Next, and whether an answer is still wanted: the page's one check.
    std::unique_ptr<listing_requests> requests;
    bool no_compatibility = false;
    bool show_titles = false;
    int runs_started = 0;
    std::vector<searchresult> last_active;
    wxWeakRef<wxWindow> mismatch_question;

    wxSplitterWindow* top_bottom = nullptr;
    wxSplitterWindow* left_right = nullptr;
    listing_pictures_pane* pictures_pane = nullptr;
    photo_panel* photo_part = nullptr;
    listing_form_panel* form_panel = nullptr;
    research_panel* research_lists = nullptr;
    research_search_row* search_row = nullptr;

    std::unique_ptr<camera_feeds> cameras;
    std::unique_ptr<HttpCaptureServer> capture_server;   // last built, first stopped
};
