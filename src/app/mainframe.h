#pragma once
// The program's main window: menus, the toolbar with Back, Home and Next, one
// page at a time in the client area, and the state of the listing being
// prepared.
//
// Threads: the window and its handlers belong to the GUI thread. Other
// threads reach it only through worker requests (workerrequests.h) and
// through the frame guard: a completion keeps the guard, never a bare
// pointer, and touches the page only through with_frame() (under the frame
// lock, while the window is alive) or frame_call_after() (on the GUI thread,
// while the window is alive).
#include "app/recentbike.h"
#include "app/tile.h"
#include "core/model.h"
#include "core/part.h"
#include "core/tag.h"
#include "listing/listingsession.h"

#include <nlohmann/json_fwd.hpp>
#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/string.h>
#include <wx/thread.h>
#include <wx/weakref.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class checklist;
class conditionspage;
class wxFont;
struct tagrowoptions;
class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxChoice;
class wxContextMenuEvent;
class wxListCtrl;
class wxListEvent;
class wxRadioButton;
class wxScrolledWindow;
class wxSizer;
class wxSplitterEvent;
class wxStaticBitmap;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;
class wxToolBar;
class wxToolBarToolBase;
class wxWindowDestroyEvent;
struct mpnentry;

class mainframe;

// Shared between the main window and everything that may reach it from
// another thread after it is gone. `lock` is the frame lock; `alive` turns
// false (under the lock) as the window's destruction begins, and `window` is
// valid only while `alive` is true.
struct frame_guard {
    wxCriticalSection lock;   // recursive
    bool alive = true;
    mainframe* window = nullptr;
};

// Runs fn(window) under the frame lock while the window is alive; returns
// false (without running fn) when it is gone. Any thread.
bool with_frame(const std::shared_ptr<frame_guard>& guard, const std::function<void(mainframe&)>& fn);

// Queues fn(window) to the GUI thread without waiting; it runs only when the
// window is still alive then. Any thread.
void frame_call_after(std::shared_ptr<frame_guard> guard, std::function<void(mainframe&)> fn);

// What the page in view is. Vehicle tile pages of both roads are `tiles`;
// what they stand for is in the vehicle state.
enum class page_kind { none, home, tiles, donor_panel, parts, conditions, listing };

class mainframe : public wxFrame {
public:
    mainframe();
    ~mainframe() override;

    // The guard that completions keep instead of a pointer to the window.
    std::shared_ptr<frame_guard> get_guard() const { return guard; }

    // The page in view: the most recently created child window of the client
    // area (neither a bar nor a dialog); null when none.
    wxWindow* page_in_view() const;
    void delete_page_in_view();
    // Page switching: build() makes the next page (a child of this window)
    // and returns it; then the page that was in view goes, the new one is
    // recorded as of `kind` and the frame lays it out. When build() throws,
    // what it made goes and the page in view stays as it was.
    wxWindow* replace_page(page_kind kind, const std::function<wxWindow*()>& build);
    // The kind of the page in view: what the builder of that page said it
    // was (page_built); none when no page, or a page built otherwise, is in
    // view.
    page_kind kind() const;
    void page_built(wxWindow* page, page_kind kind);

    // `session.vehicle` becomes m and no model line is chosen.
    void set_current_model(const model& m);
    // The chosen model line of `session.vehicle`; null when none.
    modelrange* chosen_range() { return session.vehicle.range_at(session.range); }
    // The session's year becomes `year`, which the "Year" setting keeps.
    void choose_year_setting(int year);

    // --- menus and toolbar -------------------------------------------------
    void on_exit(wxCommandEvent& event);
    void on_inventory(wxCommandEvent& event);
    void on_settings(wxCommandEvent& event);
    void on_reset(wxCommandEvent& event);
    void on_update_categories(wxCommandEvent& event);
    void logout(wxCommandEvent& event);
    void on_history(wxCommandEvent& event);
    void on_blacklist(wxCommandEvent& event);
    void on_show_types(wxCommandEvent& event);
    void on_contact(wxCommandEvent& event);
    void on_tutorials(wxCommandEvent& event);
    void on_change_lister(wxCommandEvent& event);
    void on_back(wxCommandEvent& event);
    void on_home(wxCommandEvent& event);
    void on_next(wxCommandEvent& event);

    // --- worker-to-window requests ----------------------------------------
    void on_thread_edit_model(wxThreadEvent& event);
    void on_thread_edit_part(wxThreadEvent& event);
    void on_thread_choose_category(wxThreadEvent& event);

    // --- pages of the shell ------------------------------------------------
    // The home page: the vehicle-type tiles, "My Vehicles" and the MPN search.
    void show_vehicle_types();
    void on_vehicle_type(const tile_pick* pick);
    // Searches the MPN typed in the home page's box; nothing when it is empty.
    void on_mpn_search();

    // --- vehicle navigation: tile pages -------------------------------------
    // A tile handler gets the chosen tile, or null when called without one.
    using tile_handler = void (mainframe::*)(const tile_pick* pick);
    // Builds a tile page in place of the page in view: the tiles in label
    // order, then the add tiles when add_label is given; `menu` (may be null)
    // serves the named tiles' context menus.
    wxWindow* make_tile_panel(std::vector<tile> tiles, const char* add_label, bool ascending, tile_handler click,
                              tile_handler menu);
    // The same with one tile per name, each with its tile picture file.
    wxWindow* show_tiles(const std::set<wxString>& names, const char* add_label, bool ascending, tile_handler click,
                         tile_handler menu);
    // Replaces the page in view by the makes of the own model list.
    void refresh_navigation();

    // The own model list ("My Vehicles").
    void show_type_picker();
    void on_picker_type(const tile_pick* pick);
    void show_makes();
    void on_make_tile(const tile_pick* pick = nullptr);
    void on_model_tile(const tile_pick* pick = nullptr);
    void on_model_years(const tile_pick* pick = nullptr);
    // Context menu of a year-range tile (app/modelmenu.h).
    void on_model_menu(const tile_pick* pick);
    void on_range_name(const tile_pick* pick);
    void show_submodel_tiles();
    void on_submodel_tile(const tile_pick* pick);
    void show_year_page();
    void on_year_tile(const tile_pick* pick);
    void choose_year(int year);
    // The model editor on a new model of the current make; the accepted
    // model (already appended to the list and saved), else an empty model.
    model add_model();
    // Context menu of the make and model-text tiles, and its actions.
    void on_tile_menu(const tile_pick* pick);
    void on_set_image(const wxString& label);
    void on_delete_image(const wxString& label);
    void on_show_make(const wxString& label);
    void on_hide_make(const wxString& label);

    // The vehicles database.
    void show_database_years();
    void on_database_year(const tile_pick* pick);
    void show_database_makes();
    void on_database_make(const tile_pick* pick);
    void show_models();
    void on_database_model(const tile_pick* pick);
    void show_submodels();
    void on_database_submodel(const tile_pick* pick = nullptr);

    // Donor vehicles of the tracker ("Enable RideRoster").
    // Fetches "/recent.json" into recent_vehicles; the names to show.
    std::set<wxString> load_recent();
    // The same off the GUI thread: then(frame, names) runs on the GUI thread
    // once the list is there; a failure is told in a message box instead.
    void with_recent(std::function<void(mainframe&, const std::set<wxString>&)> then);
    // Reads a "/recent.json" reply into recent_vehicles; the names to show.
    std::set<wxString> take_recent(const nlohmann::json& reply);
    void on_recent_vehicle(const tile_pick* pick);
    void on_recent_menu(const tile_pick* pick);
    void on_ignore_recent(const wxString& label);
    // The donor-vehicle panel filled from the record (may be null: empty boxes).
    void show_tracker_record(const wxString& name, const recentbike* record);

    // The parts page of the current vehicle; with an MPN, the parts it names.
    void show_parts(const wxString* mpn = nullptr);
    // The same with the part names of an MPN lookup already known.
    void show_parts_page(const std::set<wxString>& mpn_parts);
    // The conditions page; `fresh` forgets the rows ticked on an earlier visit.
    void show_conditions(bool fresh);

    // --- listing workflow --------------------------------------------------
    // The listing page with the composed title and description.
    void show_listing_page(wxString title, wxString description);
    void edit_part_mpn(part& p);

private:
    const std::shared_ptr<frame_guard> guard;
    wxWeakRef<wxWindow> built_page;   // null once that page is gone
    page_kind built_kind = page_kind::none;

    void build_menus();
    void build_toolbar();
    // Starts the downloads the first pages need, without waiting.
    void start_prefetches();

public:
    // --- state of the listing in preparation and the page controls ---------
    // What the user chose.
    listing_session session;
    wxToolBar* toolbar = nullptr;
    wxToolBarToolBase* home_tool = nullptr;
    wxCriticalSection& frame_lock;           // the guard's lock; the outer lock wherever two are held
    // The variation drill-down of the parts page: the titles and groups of
    // the opened template's variations (empty: none).
    wxArrayString variation_titles;
    wxArrayString variation_groups;

    std::map<std::string, recentbike> recent_vehicles;
    // The conditions page lists the tags of every group, not only the part's
    // (kept for the window's life).
    bool show_all_groups = false;
};
