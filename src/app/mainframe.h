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
#include "ebay/search.h"

#include <nlohmann/json.hpp>
#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/string.h>
#include <wx/thread.h>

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

class HttpCaptureServer;
class checklist;
class icon_grid;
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

// The part hashes (item data) of the selected rows of a parts list.
std::set<std::uint32_t> selected_part_hashes(icon_grid* list);

class mainframe : public wxFrame {
public:
    // The data behind one row of a research list.
    struct listinginfo {
        std::string item_id;
        std::string url;      // row 0: the eBay search the list stands for
        std::string seller;
        std::string title;
        std::string date;
        double price = 0;
        double total = 0;     // price plus shipping (shipping counted only above 0)
    };

    mainframe();
    ~mainframe() override;

    // The guard that completions keep instead of a pointer to the window.
    std::shared_ptr<frame_guard> get_guard() const { return guard; }

    // The page in view: the most recently created child window of the client
    // area (neither a bar nor a dialog); null when none. A page builder deletes
    // it before it builds the next page and then sends the frame a size event.
    wxWindow* page_in_view() const;
    void delete_page_in_view();

    // `current_model` becomes m and no model line is chosen.
    void set_current_model(const model& m);
    // The chosen model line of `current_model`; null when none.
    modelrange* chosen_range() { return current_model.range_at(current_range); }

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
    // Builds a tile page in place of nothing (the caller has removed the page
    // in view): the tiles in label order, then the add tiles when add_label
    // is given; `menu` (may be null) serves the named tiles' context menus.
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
    void on_recent_vehicle(const tile_pick* pick);
    void on_recent_menu(const tile_pick* pick);
    void on_ignore_recent(const wxString& label);
    // The donor-vehicle panel filled from the record (may be null: empty boxes).
    void show_tracker_record(const wxString& name, const recentbike* record);

    // The parts page of the current vehicle; with an MPN, the parts it names.
    void show_parts(const wxString* mpn = nullptr);
    // Refills the parts page's list: the templates of `vehicle_parts` that the
    // chosen group, the variation drill-down, the MPN's part names and the
    // search text let through.
    void fill_parts(icon_grid* list, const std::set<wxString>& mpn_parts, const wxString& search);
    // Item activation on the parts list; opens the template after the event.
    void open_part(wxListEvent& event);
    // Opens the catalogue template with that identity: its variations, or
    // the conditions page with `current_part` set to a copy of it.
    void open_part(std::uint32_t part_hash);
    void on_part_selected(wxListEvent& event);
    void on_parts_search(icon_grid* list, const std::set<wxString>& mpn_parts);
    void on_parts_hover(wxMouseEvent& event);
    // Group buttons: empty = "ALL".
    void on_part_group(const wxString& group);
    void on_group_menu(const wxString& group);
    void on_hide_group(const wxString& group);
    void on_delete_group(const wxString& group);
    // The conditions page; `fresh` forgets the rows ticked on an earlier visit.
    void show_conditions(bool fresh);
    // The picture-count line of the listing page.
    void update_picture_status();

    // --- listing workflow --------------------------------------------------
    void show_listing_page(wxString title, wxString description);
    // Next on the listing page: assembles the listing and starts its upload.
    // GUI thread, frame lock held.
    void list_item();
    std::set<wxString> collect_mpn_choices();
    // Copies of the MPN database entries of the current part, vehicle and year.
    std::vector<mpnentry> find_mpn_entries();
    void add_specific_row(const wchar_t* name, const wchar_t* value);
    void edit_part_mpn(part& p);
    void search_prices(wxCommandEvent& event);
    // A research-row thumbnail arrived (run under the frame lock through the
    // frame guard, from a network thread).
    void on_research_thumbnail(wxListCtrl* list, long row, const std::string& reply);
    void on_research_key(wxKeyEvent& event);
    void on_more_results(wxCommandEvent& event);
    void on_research_hover(wxMouseEvent& event);
    void on_active_order(wxCommandEvent& event);
    void on_sold_order(wxCommandEvent& event);
    void on_show_titles(wxCommandEvent& event);
    void on_link(wxListEvent& event);
    void on_research_activated(wxListEvent& event);
    void on_research_menu(wxContextMenuEvent& event);
    void on_edit_price(wxCommandEvent& event);
    void on_edit_listing(wxCommandEvent& event);
    void on_title_text(wxCommandEvent& event);
    void on_fits_button(wxCommandEvent& event, bool assembly);
    void update_fits_label(wxButton* fits, bool assembly);
    void on_mpn_text_changed(wxCommandEvent& event);
    void on_fits_button_destroyed(wxWindowDestroyEvent& event);
    void on_choose_video(wxCommandEvent& event);
    void reload_photo_list();
    void on_vertical_split_moved(wxSplitterEvent& event);
    void on_horizontal_split_moved(wxSplitterEvent& event);
    void on_save_shipping_for_part(wxCommandEvent& event);
    std::pair<wxComboBox*, wxTextCtrl*> add_shipping_row(int position, bool international, bool flat);
    void on_add_domestic_row(wxCommandEvent& event);
    void on_add_international_row(wxCommandEvent& event);
    void on_domestic_flat(wxCommandEvent& event);
    void on_domestic_calculated(wxCommandEvent& event);
    void on_international_flat(wxCommandEvent& event);
    void on_international_calculated(wxCommandEvent& event);
    void on_worldwide(int index);

    // --- pictures and cameras ----------------------------------------------
    // The phone capture server's callback (on the server's thread).
    void on_phone_upload(const char* data, unsigned size, const char* filename);
    bool add_picture(const wxString& path);
    void show_preview(wxListEvent& event);
    void on_add_pictures(wxCommandEvent& event);
    void on_take_picture(wxCommandEvent& event);
    void on_mobile_capture(wxCommandEvent& event);
    void on_delete_pictures(wxCommandEvent& event);
    void on_rotate_left(wxCommandEvent& event);
    void on_rotate_right(wxCommandEvent& event);
    void on_crop(wxCommandEvent& event);
    void on_brightness(wxCommandEvent& event);
    void on_auto_brightness(wxCommandEvent& event);
    void on_auto_crop_mode(wxCommandEvent& event);
    void stop_ccapi_polling(const std::shared_ptr<std::atomic<bool>>& running);

private:
    const std::shared_ptr<frame_guard> guard;

    void build_menus();
    void build_toolbar();
    // Starts the downloads the first pages need, without waiting.
    void start_prefetches();

public:
    // --- state of the listing in preparation and the page controls ---------
    void* camera_ref = nullptr;              // the listing page's camera; null = none
    model current_model;
    range_index current_range;               // index into current_model.ranges; empty = none
    part current_part;
    tag current_condition;
    std::vector<searchresult> active_results;
    std::vector<searchresult> sold_results;
    double price_factor = 1.0;
    wxToolBar* toolbar = nullptr;
    wxToolBarToolBase* home_tool = nullptr;
    wxCriticalSection& frame_lock;           // the guard's lock; the outer lock wherever two are held
    bool no_compatibility = false;
    wxString vehicle_type;
    wxString part_group;
    wxArrayString variation_titles;
    wxArrayString variation_groups;
    std::vector<part> vehicle_parts;
    checklist* conditions_list = nullptr;    // app/checklist.h
    checklist* tags_list = nullptr;
    checklist* damages_list = nullptr;
    std::vector<wxCheckBox*> checks;
    wxSizer* specifics_sizer = nullptr;
    wxScrolledWindow* conditions_panel = nullptr;
    std::vector<int> condition_rows;
    std::vector<int> tag_rows;
    std::vector<int> damage_rows;
    nlohmann::json suggested_mpns = nlohmann::json::array();
    bool show_all_groups = false;

    // Listing page: pictures and research.
    wxListCtrl* photo_list = nullptr;
    wxStaticBitmap* photo_preview = nullptr;
    wxBitmapButton* auto_crop_button = nullptr;
    wxStaticText* picture_status = nullptr;
    wxListCtrl* active_list = nullptr;       // null whenever no listing page is shown
    wxListCtrl* sold_list = nullptr;         // null whenever no listing page is shown
    wxStaticText* active_header = nullptr;
    wxStaticText* sold_header = nullptr;
    wxChoice* active_order_choice = nullptr;
    wxChoice* sold_order_choice = nullptr;
    wxTextCtrl* search_text = nullptr;
    wxTextCtrl* or_text = nullptr;
    wxTextCtrl* min_price_text = nullptr;
    wxTextCtrl* max_price_text = nullptr;
    float research_min = 0;
    float research_max = 0;
    // Listing page: the form.
    wxTextCtrl* listing_title_text = nullptr;
    wxStaticText* title_counter = nullptr;
    wxTextCtrl* subtitle_text = nullptr;
    wxTextCtrl* description_text = nullptr;
    wxTextCtrl* price_text = nullptr;
    wxTextCtrl* bin_text = nullptr;
    wxCheckBox* best_offer_check = nullptr;
    wxTextCtrl* quantity_text = nullptr;
    wxTextCtrl* brand_text = nullptr;
    wxTextCtrl* mpn_text = nullptr;
    wxTextCtrl* video_text = nullptr;
    wxStaticBox* shipping_box = nullptr;
    wxRadioButton* domestic_flat = nullptr;
    wxRadioButton* domestic_calculated = nullptr;
    wxRadioButton* international_flat = nullptr;
    wxRadioButton* international_calculated = nullptr;
    wxTextCtrl* length_text = nullptr;
    wxTextCtrl* width_text = nullptr;
    wxTextCtrl* depth_text = nullptr;
    wxTextCtrl* pounds_text = nullptr;
    wxTextCtrl* ounces_text = nullptr;
    wxComboBox* store_category_box = nullptr;
    wxTextCtrl* mileage_text = nullptr;
    wxTextCtrl* batch_text = nullptr;
    wxTextCtrl* stock_location_text = nullptr;
    wxTextCtrl* stock_number_text = nullptr;
    // The donor-vehicle panel of the tracker.
    wxTextCtrl* tracker_name = nullptr;
    wxTextCtrl* tracker_price = nullptr;
    wxTextCtrl* tracker_year = nullptr;
    wxTextCtrl* tracker_speedo = nullptr;
    wxTextCtrl* tracker_video = nullptr;
    wxTextCtrl* tracker_title_mileage = nullptr;   // non-null exactly while the panel is in view

    // Thumbnails. Each list is given to its control before the one it
    // replaces is deleted, and the pages go before the lists do.
    std::unique_ptr<wxImageList> picture_images;
    std::unique_ptr<wxImageList> parts_images;
    std::unique_ptr<wxImageList> research_images;

    std::map<wxString, wxString> specifics;   // item specifics of the listing; cleared by Home
    int donor_speedo_mileage = 0;
    float donor_purchase_price = 0;
    // Shipping rows: (service box, rate box) and (rate box, service box, ship-to codes).
    std::vector<std::pair<wxComboBox*, wxTextCtrl*>> domestic_rows;
    std::vector<std::tuple<wxTextCtrl*, wxComboBox*, std::set<wxString>>> international_rows;
    std::map<wxWindow*, std::map<long, listinginfo>> research_rows;
    std::vector<wxString> pictures;           // at most 24
    std::map<std::string, recentbike> recent_vehicles;
    std::unique_ptr<HttpCaptureServer> capture_server;   // only while a listing page is shown
};
