#pragma once
// What a page of the main window is given when it is built: the main window
// as the parent of pages and dialogs, the listing session it reads and adds
// to, the frame guard its requests keep, and the page switcher through which
// it asks the main window for the next page. A page reaches nothing else of
// the main window.
//
// Threads: everything here belongs to the GUI thread; a completion that
// comes back from another thread reaches the session only while the guard
// says the window is alive.
#include "core/model.h"
#include "listing/listingsession.h"

#include <wx/string.h>
#include <wx/thread.h>

#include <functional>
#include <memory>
#include <set>

class mainframe;
class wxFrame;
class wxWindow;

// Shared between the main window and everything that may reach it from
// another thread after it is gone. `lock` is the frame lock; `alive` turns
// false (under the lock) as the window's destruction begins, and `window` is
// valid only while `alive` is true.
struct frame_guard {
    wxCriticalSection lock;   // recursive
    bool alive = true;
    mainframe* window = nullptr;
};

// What the page in view is. Vehicle tile pages of both roads are `tiles`;
// what they stand for is in the session.
enum class page_kind { none, home, tiles, donor_panel, parts, conditions, listing };

// Page switching, as the main window offers it to its pages.
class page_switcher {
public:
    // build() makes the next page (a child of the main window) and returns
    // it; then the page that was in view goes, the new one is recorded as of
    // `kind` and laid out. When build() throws, what it made goes and the
    // page in view stays as it was.
    virtual wxWindow* replace_page(page_kind kind, const std::function<wxWindow*()>& build) = 0;
    // The page in view (null when none), and its kind.
    virtual wxWindow* page_in_view() const = 0;
    virtual page_kind kind() const = 0;
    virtual void delete_page_in_view() = 0;
    // The parts page of the session's vehicle; with an MPN, the parts it
    // names; the second form with the part names of an MPN lookup already
    // known.
    virtual void show_parts(const wxString* mpn = nullptr) = 0;
    virtual void show_parts_page(const std::set<wxString>& mpn_parts) = 0;
    // What the Home tool does.
    virtual void go_home() = 0;

protected:
    ~page_switcher() = default;
};

struct page_context {
    wxFrame& frame;
    listing_session& session;
    std::shared_ptr<frame_guard> guard;
    page_switcher& pages;

    // `session.vehicle` becomes m and no model line is chosen.
    void set_current_model(const model& m) const;
    // The chosen model line of `session.vehicle`; null when none.
    modelrange* chosen_range() const { return session.vehicle.range_at(session.range); }
    // The session's year becomes `year`, which the "Year" setting keeps.
    void choose_year_setting(int year) const;
    // The window title: the program's name and ": " + rest; the second form
    // the program's name alone.
    void set_title(const wxString& rest) const;
    void reset_title() const;
};
