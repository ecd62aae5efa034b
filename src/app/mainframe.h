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
// threads reach it only through worker requests (workerrequests.h) and
// through the frame guard: a completion keeps the guard, never a bare
// pointer, and touches the page only through with_frame() (under the frame
// lock, while the window is alive) or frame_call_after() (on the GUI thread,
// while the window is alive).
#include "app/pagecontext.h"
#include "core/model.h"
#include "listing/listingsession.h"

#include <wx/frame.h>
#include <wx/string.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <set>

class wxCloseEvent;
class wxToolBar;
class wxToolBarToolBase;

// Runs fn(window) under the frame lock while the window is alive; returns
// false (without running fn) when it is gone. Any thread.
bool with_frame(const std::shared_ptr<frame_guard>& guard, const std::function<void(mainframe&)>& fn);

// Queues fn(window) to the GUI thread without waiting; it runs only when the
// window is still alive then. Any thread.
void frame_call_after(std::shared_ptr<frame_guard> guard, std::function<void(mainframe&)> fn);

// How the conditions page shows its tag list, kept for the window's life.
struct conditions_view {
    bool show_all_groups = false;   // every group's tags, not only the part's
};

class mainframe : public wxFrame, public page_switcher {
public:
    mainframe();
    ~mainframe() override;

    // The guard that completions keep instead of a pointer to the window.
    std::shared_ptr<frame_guard> get_guard() const { return guard; }
    // What a page is given: this window, the session, the guard, the switcher.
    page_context context() { return page_context{*this, session, guard, *this}; }

    // --- page switching (page_switcher) -------------------------------------
    // The page in view: the most recently created child window of the client
    // area (neither a bar nor a dialog); null when none.
    wxWindow* page_in_view() const override;
    void delete_page_in_view() override;
    wxWindow* replace_page(page_kind kind, const std::function<wxWindow*()>& build) override;
    // The kind of the page in view: what the builder of that page said it
    // was; none when no page, or a page built otherwise, is in view.
    page_kind kind() const override;
    void page_built(wxWindow* page, page_kind kind);
    void show_parts(const wxString* mpn = nullptr) override;
    void show_parts_page(const std::set<wxString>& mpn_parts) override;
    // The conditions page; `fresh` forgets the rows ticked on an earlier visit.
    void show_conditions(bool fresh);
    // The listing page with the composed title and description.
    void show_listing_page(wxString title, wxString description);
    // Home: no vehicle, part or specifics; the home page, or with the tracker
    // the donor vehicles.
    void go_home() override;

    // Session helpers (page_context has the same).
    void set_current_model(const model& m) { context().set_current_model(m); }
    modelrange* chosen_range() { return session.vehicle.range_at(session.range); }
    void choose_year_setting(int year) { context().choose_year_setting(year); }
    // How the conditions page shows its tag list.
    conditions_view& conditions_options() { return conditions_shown; }

    // --- menus and toolbar -------------------------------------------------
    void on_exit(wxCommandEvent& event);
    void on_inventory(wxCommandEvent& event);
    void on_settings(wxCommandEvent& event);
    void on_reset(wxCommandEvent& event);
    void on_update_categories(wxCommandEvent& event);
    void logout(wxCommandEvent& event);
    // File > Logout: logout after the user confirmed (No is the default).
    void on_logout(wxCommandEvent& event);
    void on_history(wxCommandEvent& event);
    void on_blacklist(wxCommandEvent& event);
    void on_show_types(wxCommandEvent& event);
    void on_contact(wxCommandEvent& event);
    void on_tutorials(wxCommandEvent& event);
    void on_change_lister(wxCommandEvent& event);
    void on_back(wxCommandEvent& event);
    void on_home(wxCommandEvent& event);
    void on_next(wxCommandEvent& event);
    // Closing the window while a listing is assembled or uploaded asks, and
    // then closes only once that work is done; it never cuts an upload.
    void on_close(wxCloseEvent& event);
    // A listing assembled by Next or an upload still running.
    bool listing_work_running() const;
    // The status line: what the window is waiting for (empty: nothing).
    void show_waiting(const wxString& text);

    // --- worker-to-window requests ----------------------------------------
    void on_thread_edit_model(wxThreadEvent& event);
    void on_thread_edit_part(wxThreadEvent& event);
    void on_thread_choose_category(wxThreadEvent& event);

private:
    const std::shared_ptr<frame_guard> guard;
    wxWeakRef<wxWindow> built_page;   // null once that page is gone
    page_kind built_kind = page_kind::none;
    conditions_view conditions_shown;

    void build_menus();
    void build_toolbar();
    // Back or Home on the listing page: false (the page stays) while its
    // assembly can no longer be abandoned.
    bool may_leave_listing_page();
    bool close_when_done = false;
    wxTimer close_timer;
    // Starts the downloads the first pages need, without waiting.
    void start_prefetches();

public:
    // What the user chose, travelling from page to page.
    listing_session session;
    wxToolBar* toolbar = nullptr;
    wxToolBarToolBase* home_tool = nullptr;
    wxCriticalSection& frame_lock;   // the guard's lock; the outer lock wherever two are held
};
