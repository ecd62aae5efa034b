#pragma once
// The program's main window: menus, the toolbar with Back, Home and Next (also
// Alt+Left, Alt+Home and Alt+Right), one
// page at a time in the client area, and the listing session that travels
// from page to page. The pages are windows of their own (homepage.h,
// modellistpage.h, databasepage.h, donorvehiclespage.h, partspage.h,
// conditionspage.h, listing/listingpage.h); each is given the page context
// (pagecontext.h) and asks this window for the next page through it.
//
// Threads: the window and its handlers belong to the GUI thread. Other
// threads reach it only through worker requests (workerrequests.h); work the
// window or a page sends off the GUI thread comes back through
// platform::run_off_gui_thread, only while its owner window lives.
#include "app/homepage.h"
#include "app/listingwizardpage.h"
#include "app/pagecontext.h"
#include "app/pagegate.h"
#include "app/windowclose.h"
#include "core/model.h"
#include "listing/listingsession.h"

#include <wx/frame.h>
#include <wx/string.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>
#include <set>
#include <vector>

class listing_page;
class wxToolBar;
class wxToolBarToolBase;

// The questions before the seller's work on the listing page, or the
// pictures Back took along from it, go.
inline constexpr char discard_changes_question[] = "Discard the changes to this listing?";
inline constexpr char pictures_question[] = "Discard the pictures taken for this listing?";

class mainframe : public wxFrame, public page_switcher {
public:
    mainframe();
    // The same with the home page's tiles decoded ahead (decode_home_tiles).
    explicit mainframe(std::vector<home_tile_art> home_tiles);
    ~mainframe() override;

    // --- the session ----------------------------------------------------------
    // The current session (page_switcher) and a context holding a copy of it.
    const listing_session& current_session() const override { return session; }
    page_context context() override { return page_context{*this, *this, session}; }
    // The current session becomes `chosen`; the page in view stays as it is
    // (a test that starts halfway). The window itself changes its session
    // only with the page it leads to (go_on).
    void set_session(listing_session chosen) { session = std::move(chosen); }
    // The chosen model line of the current session's vehicle; null when none.
    const modelrange* chosen_range() const { return session.vehicle.range_at(session.range); }

    // --- page switching (page_switcher) -------------------------------------
    // The page in view, as the last page switch recorded it; null when none
    // or when it is gone.
    wxWindow* page_in_view() const override;
    // Its kind; none when no page is in view.
    page_kind kind() const override;
    void delete_page_in_view();
    wxWindow* go_on(listing_session chosen, page_kind kind,
                    const std::function<built_page(const page_context&)>& build) override;
    void show_parts(listing_session chosen, const std::set<wxString>& mpn_parts = {}) override;
    void show_conditions(listing_session chosen, bool fresh) override;
    // The same from the current session.
    void show_parts() { show_parts(session); }
    void show_conditions(bool fresh) { show_conditions(session, fresh); }
    // The listing page of `chosen` with the composed title and description;
    // `fill` (when given) completes it before it is shown. As go_on: `chosen`
    // becomes the current session only once both have succeeded. A listing
    // page in view goes before the new one is built (it holds the phone
    // capture server's port and the cameras). Built by listing_wizard_page.
    void show_listing_page(listing_session chosen, const wxString& title, const wxString& description,
                           const std::function<void(listing_page&)>& fill = {}) override;
    // Records `page`, a listing page built as a child of this window, as the
    // page in view (tests build their own).
    void show_listing_page(listing_page* page);
    // The listing page in view; null when another page is.
    listing_page* listing_in_view() const;
    // The page in view as a page of the wizard (its Back, its own Next); null
    // when no page is in view.
    wizard_page* wizard_in_view() const override;
    // Whether the listing page in view (if any) may be left, for Back, Home
    // and "Try again": a Next under way ("Stop listing this part?") or typed
    // changes ("Discard the changes ...") go only after a Yes; false (the
    // page stays) while its assembly can no longer be abandoned. Pictures
    // taken or added count as changes unless they go along (Back hands them
    // to the page before).
    enum class pictures_on_leaving { dropped, go_along };
    bool may_leave_listing_page(pictures_on_leaving pictures = pictures_on_leaving::dropped);
    // A move the seller did not press on the page in view (a worker's
    // request, the completion of work, a menu command's later step): true
    // when it may replace the page in view now. A listing page asks its own
    // question first, as for Home; answered No, or while the listing is
    // handed to its upload, the page stays (false).
    bool may_replace_page_unpressed();
    // Home (homepage::go_home) from the session current when it is carried
    // out: no vehicle, part or specifics; the home page, or with the tracker
    // the donor vehicles.
    void go_home() override;

    // --- the gate (pagegate.h) ----------------------------------------------
    // Every replacement of the page in view (go_on, delete_page_in_view, the
    // listing page, Home, the hand-over after Next) and every close of this
    // window passes it: asked for while a nested loop runs, it happens once
    // the loops have ended. How many moves it holds now.
    std::size_t moves_held() const { return gate.held(); }
    // A move the seller asked for that leaves the listing page in view
    // (Home, Back, "Try again"; `again` asks for it anew): true when it may
    // go on now (the page's questions answered Yes); false when it stays,
    // or when the listing is being handed over: then the first move asked
    // for (`name`: "Home") follows the hand-over, the status line says so
    // meanwhile, and a later one is not carried out and says so. The wait's
    // text goes when the wait does.
    bool may_leave_listing_page_for(const wxString& name, const std::function<void()>& again,
                                    pictures_on_leaving pictures = pictures_on_leaving::dropped);
    // How the conditions page shows its tag list.
    conditions_view& conditions_options() override { return conditions_shown; }

    // --- menus and toolbar -------------------------------------------------
    // Log out: closes the window (through the questions of a close) and
    // forgets the sign-in once the close goes ahead; File > Logout asks first.
    void logout(wxCommandEvent& event);
    // The status line: what the window is waiting for (empty: nothing). Its
    // second field says what the running uploads do.
    void show_waiting(const wxString& text) override;
    void withdraw_waiting(const wxString& text) override;
    // The window's close and the program's end (windowclose.h): the end on
    // a signal (the session ends, Ctrl+C), waiting up to `limit`; the end an
    // upload asked for; whether the program ends once the uploads are done.
    void end_on_signal(std::chrono::milliseconds limit) { closing.end_on_signal(limit); }
    void end_once_uploads_done() { closing.end_once_uploads_done(); }
    bool ending_after_uploads() const { return closing.ending(); }
    // Runs `run` once the nested loops have ended (at once when none runs),
    // through the gate every move of this window passes.
    void after_loops(std::function<void()> run) { gate.pass({std::move(run), {}, {}, {}}); }
    // A notice on the status line for three seconds (where no desktop
    // notification can be shown); then the line shows again what it showed
    // before, unless something else was put there meanwhile.
    void show_notice_line(const wxString& text);
    bool notice_line_shown() const { return notice_timer.IsRunning(); }

    wxToolBar* toolbar = nullptr;
    wxToolBarToolBase* home_tool = nullptr;

private:
    // --- menus and toolbar: the handlers of their commands ------------------
    void on_exit(wxCommandEvent& event);
    void on_inventory(wxCommandEvent& event);
    void on_settings(wxCommandEvent& event);
    void on_reset(wxCommandEvent& event);
    void on_update_categories(wxCommandEvent& event);
    // File > Logout: logout after the user confirmed (No is the default).
    void on_logout(wxCommandEvent& event);
    void on_history(wxCommandEvent& event);
    void on_blacklist(wxCommandEvent& event);
    void on_show_types(wxCommandEvent& event);
    // The page in view again after the Show filter changed (on_show_types).
    void refresh_after_show_types();
    void on_contact(wxCommandEvent& event);
    void on_tutorials(wxCommandEvent& event);
    void on_change_lister(wxCommandEvent& event);
    void on_back(wxCommandEvent& event);
    void on_home(wxCommandEvent& event);
    void on_next(wxCommandEvent& event);
    // --- worker-to-window requests ------------------------------------------
    void on_thread_edit_model(wxThreadEvent& event);
    void on_thread_edit_part(wxThreadEvent& event);
    void on_thread_choose_category(wxThreadEvent& event);

    // What the user chose, travelling from page to page: the one current
    // session. Pages, Back, Next, Home and the commands hand a changed copy
    // on with the page it leads to; go_on alone replaces it, once that page
    // is built.
    listing_session session;
    // The page in view, as the last page switch recorded it. The pointers
    // are valid while `window` is not null.
    struct page_record {
        wxWeakRef<wxWindow> window;
        page_kind kind = page_kind::none;
        wizard_page* wizard = nullptr;     // its Back and own Next
        listing_page* listing = nullptr;   // set when it is the listing page
    } shown;
    conditions_view conditions_shown;

    void record_page(const built_page& page, page_kind kind);
    // The gate, and the listing page in view as a page of the wizard with
    // its hand-over.
    page_gate gate{[this](const wxString& text) { show_waiting(text); }};
    listing_wizard_page listing_wizard{*this, gate};
    // True when a nested loop runs: then `move` (which asks for the same
    // again) is held, to be carried out once the loops have ended while the
    // page in view is still of the kind and session it is now; false: go on
    // now.
    bool held_for_loops(std::function<void()> move);
    void build_menus();
    void build_toolbar();
    // The window's close and the program's end.
    window_close closing{*this};
    int uploads_watch = 0;
    void show_uploads();
    wxTimer notice_timer;
    wxString notice_shown;          // the notice on the status line
    wxString status_before_notice;  // what the line showed before it
    // Starts the downloads the first pages need, without waiting.
    void start_prefetches();
    // Back from the listing page: the conditions page of `next`, or of the
    // listing page's session once its picture edits are done.
    void back_to_conditions(const listing_session& next);
};
