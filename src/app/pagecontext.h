#pragma once
// What a page of the main window is given when it is built: the main window
// as the parent of pages and dialogs, the page's own copy of the listing
// session, and the page switcher. A page reports what the user chose by
// handing a new session value on (go_on, show_parts, show_conditions): the
// main window keeps the one current session and builds the next page from
// it. A page reaches nothing else of the main window and writes no session
// but its own copy.
//
// Threads: everything here belongs to the GUI thread. A page's work off the
// GUI thread goes through platform::run_off_gui_thread with the page as its
// owner, so that its outcome comes back only while the page lives.
#include "app/wizardpage.h"
#include "core/model.h"
#include "listing/listingsession.h"

#include <wx/string.h>

#include <functional>
#include <set>
#include <type_traits>

class listing_page;
class wxFrame;
class wxWindow;
struct page_context;

// What the page in view is. Vehicle tile pages of both roads are `tiles`;
// what they stand for is in the session.
enum class page_kind { none, home, tiles, donor_panel, parts, conditions, listing };

// How the conditions page shows its tag list, kept for the window's life.
struct conditions_view {
    bool show_all_groups = false;   // every group's tags, not only the part's
};

// A page as its build made it: the window, and what the main window asks of
// it besides, as the page's class offers it (null: it offers nothing of
// that). Made from the page's own pointer: no window is ever asked what
// class it is.
struct built_page {
    wxWindow* window = nullptr;
    wizard_page* wizard = nullptr;     // its Back and own Next
    listing_page* listing = nullptr;   // the listing page

    built_page() = default;
    built_page(listing_page* page);
    template <class Page>
    built_page(Page* page) : window(page)
    {
        if constexpr (std::is_base_of_v<wizard_page, Page>)
            wizard = page;
    }
};

// Page switching, as the main window offers it to its pages.
class page_switcher {
public:
    // The current session: the one the page in view was built from, with
    // what was handed on since.
    virtual const listing_session& current_session() const = 0;
    // A context holding a copy of the current session.
    virtual page_context context() = 0;
    // `chosen` becomes the current session and build() makes the next page
    // (a child of the main window) from a context holding it; then the page
    // that was in view goes, the new one is recorded as of `kind` and laid
    // out. When build() throws, what it made goes, and the page in view and
    // the current session stay as they were.
    virtual wxWindow* go_on(listing_session chosen, page_kind kind,
                            const std::function<built_page(const page_context&)>& build) = 0;
    // The same for the parts page of `chosen`'s vehicle, with the part names
    // of an MPN lookup (empty: no MPN).
    virtual void show_parts(listing_session chosen, const std::set<wxString>& mpn_parts = {}) = 0;
    // The same for the conditions page; `fresh` forgets the rows ticked on an
    // earlier visit.
    virtual void show_conditions(listing_session chosen, bool fresh) = 0;
    // The same for the listing page of `chosen` with the composed title and
    // description; `fill` (when given) completes it before it is shown.
    virtual void show_listing_page(listing_session chosen, const wxString& title, const wxString& description,
                                   const std::function<void(listing_page&)>& fill = {}) = 0;
    // The page in view (null when none), its kind, and the page as a page of
    // the wizard (its Back and own Next).
    virtual wxWindow* page_in_view() const = 0;
    virtual page_kind kind() const = 0;
    virtual wizard_page* wizard_in_view() const = 0;
    // What the Home tool does.
    virtual void go_home() = 0;
    // How the conditions page shows its tag list.
    virtual conditions_view& conditions_options() = 0;
    // The status line: what the window is waiting for (empty: nothing).
    virtual void show_waiting(const wxString& text) = 0;
    // Empties the status line while it still shows `text` (what another
    // wrote since stays).
    virtual void withdraw_waiting(const wxString& text) = 0;

protected:
    ~page_switcher() = default;
};

struct page_context {
    wxFrame& frame;
    page_switcher& pages;
    // The page's own copy: what it was built from and what the user chose on
    // it so far. Nothing reads it but the page until it is handed on.
    listing_session session;

    // The chosen model line of `session.vehicle`; null when none.
    modelrange* chosen_range() { return session.vehicle.range_at(session.range); }
    const modelrange* chosen_range() const { return session.vehicle.range_at(session.range); }
    // The window title: the program's name and ": " + rest; the second form
    // the program's name alone.
    void set_title(const wxString& rest) const;
    void reset_title() const;

    // What a step's work off the GUI thread belongs to: the page in view
    // (its outcome is dropped once another page came), or the main window
    // when no page is in view.
    wxWindow* owner() const;

    // Hands `session` on (page_switcher::go_on, show_parts, show_conditions).
    wxWindow* go_on(page_kind kind, const std::function<built_page(const page_context&)>& build) const
    {
        return pages.go_on(session, kind, build);
    }
    void go_on_to_parts(const std::set<wxString>& mpn_parts = {}) const { pages.show_parts(session, mpn_parts); }
    void go_on_to_conditions(bool fresh) const { pages.show_conditions(session, fresh); }
};
