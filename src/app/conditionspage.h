#pragma once
// The conditions page: the condition, tag and damage lists and, between them,
// a scrolled column with the part numbers and item specifics known for the
// part on the vehicle, the specifics grid and the tag list.
//
// The page owns its controls. It reads the vehicle and the chosen part from
// the main window's listing session and writes the choices made on it back
// there (collect_mpn_choices, ticked rows on Next). GUI thread.
#include "core/mpnentry.h"
#include "editors/fitment.h"

#include <nlohmann/json.hpp>
#include <wx/arrstr.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <memory>
#include <set>
#include <vector>

class checklist;
class mainframe;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxFont;
class wxScrolledWindow;
class wxSizer;
class wxStaticText;
struct frame_guard;
struct listing_session;
struct tagrowoptions;

class conditionspage : public wxPanel {
public:
    // Builds the page in the frame's client area for the frame's session.
    // `fresh` forgets the rows ticked on an earlier visit. The tag list shows
    // every group when the frame's show_all_groups says so.
    conditionspage(mainframe& frame, bool fresh);
    ~conditionspage() override;
    conditionspage(const conditionspage&) = delete;
    conditionspage& operator=(const conditionspage&) = delete;

    const unsigned serial;          // different for every page built
    const bool fresh;               // as the page was built

    // The page's controls, for reading (the wizard and tests).
    checklist* conditions_list() const { return conditions; }
    checklist* tags_list() const { return tags; }
    checklist* damages_list() const { return damages; }
    // The part-number and specific rows of the middle column, in page order.
    const std::vector<wxCheckBox*>& checks() const { return number_boxes; }
    // The specifics grid: name box, value box and save button per row.
    wxSizer* specifics_sizer() const { return specifics_grid; }
    wxScrolledWindow* conditions_panel() const { return middle; }
    // The maker's suggestions the page shows (cleaned; empty when none).
    const nlohmann::json& suggested_mpns() const { return suggestions; }
    // The Assembly row's "Fits" button; null when the page has none.
    wxButton* assembly_fits() const { return assembly_button; }
    // The part-number rows and the specifics grid are there: the maker's
    // server has answered (until then the column says "Loading...").
    bool loaded() const { return rows_shown; }

    // Writes the ticked number and specific rows and the typed grid rows into
    // the session's specifics; returns the chosen part numbers.
    std::set<wxString> collect_mpn_choices();
    // Copies of the MPN database entries of the session's part, vehicle and
    // year, as read off the GUI thread while the page loaded (none before
    // loaded()). Asks nothing.
    std::vector<mpnentry> find_mpn_entries() const { return member_entries; }
    // Appends a row to the specifics grid (nulls: an empty row).
    void add_specific_row(const wchar_t* name, const wchar_t* value);

private:
    mainframe& frame;
    listing_session& session;
    const std::shared_ptr<frame_guard> guard;
    checklist* conditions = nullptr;
    checklist* tags = nullptr;
    checklist* damages = nullptr;
    wxScrolledWindow* middle = nullptr;
    wxSizer* specifics_grid = nullptr;
    std::vector<wxCheckBox*> number_boxes;
    nlohmann::json suggestions = nlohmann::json::array();
    std::vector<mpnentry> member_entries;
    wxButton* assembly_button = nullptr;
    std::set<wxString> all_mpns;    // every part number the page shows
    wxFont big;                     // the font of the lists and rows
    wxSizer* number_rows = nullptr; // the middle column above the tag list
    wxStaticText* waiting = nullptr;
    bool rows_shown = false;

    tagrowoptions fill_condition_lists();
    void fit_middle_column();
    void start_loading();
    void show_number_rows(const std::vector<mpnentry>& entries, const nlohmann::json& maker, const wxImage& picture);
    void build_mpn_column(wxSizer* column, const std::vector<mpnentry>& entries, const wxImage& picture);
    void build_specifics_grid(wxSizer* column);
    void recount_assembly_fits();
    void on_assembly_fits(const std::set<wxString>& all_numbers);
    void show_fitment(const std::set<wxString>& numbers);
    // The specifics grid's handlers.
    std::vector<wxComboBox*> name_boxes() const;
    void fill_name_boxes(const wxString& category);
    void on_specific_name(wxComboBox* name, wxComboBox* value);
    void on_specific_value(wxComboBox* value, size_t count_when_made);
    void on_add_to_mpn_database(wxComboBox* name_box, wxComboBox* value_box);
};

// The conditions page in view; with a serial, only the page built as that
// one. Null otherwise.
conditionspage* conditions_page_in_view(mainframe& frame, unsigned serial = 0);

// Rebuilds the page in view as it was built (fresh or not, unless told) and
// keeps what the user chose on it: the ticked list entries, the ticked rows
// and the typed specifics. GUI thread.
void rebuild_conditions_page(mainframe& frame);
void rebuild_conditions_page(mainframe& frame, bool fresh);
