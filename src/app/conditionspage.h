#pragma once
// The conditions page: the condition, tag and damage lists and, between them,
// a scrolled column with the part numbers and item specifics known for the
// part on the vehicle, the specifics grid and the tag list.
//
// The page owns its controls and its own copy of the session: it reads the
// vehicle and the chosen part there and keeps the choices made on it there
// (collect_mpn_choices). Its Next (conditionsnext.cpp) builds the listing
// page's session from that session, the ticked rows, and the part-number
// and specifics rows. GUI thread.
#include "app/pagecontext.h"
#include "app/wizardpage.h"
#include "core/mpnentry.h"
#include "core/taglists.h"
#include "editors/fitment.h"
#include "listing/listingwords.h"
#include "listing/mpnrows.h"

#include <nlohmann/json.hpp>
#include <wx/arrstr.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

class checklist;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxFont;
class wxScrolledWindow;
class wxSizer;
class wxStaticText;
struct tagrowoptions;

class conditionspage : public wxPanel, public wizard_page {
public:
    // Builds the page for ctx's session in place of the page in view, handing
    // that session on without its specifics (they move into the page's rows
    // until Next collects them again). `fresh` forgets the rows ticked on an
    // earlier visit; the tag list shows every group when the window's
    // conditions_options() say so. then(page) runs on the page once it is
    // built. Nothing happens without a chosen part. The condition, damage
    // and tag lists are the catalogue's: when one is not at hand, the page
    // is built once the lists have come (downloaded off the GUI thread, the
    // status line saying so meanwhile), and only while the page in view at
    // the call is still there.
    static void show(page_context ctx, bool fresh, std::function<void(conditionspage&)> then = {});

    // The page in the frame's client area for ctx's session, with the
    // specifics remembered from an earlier visit and the lists it shows.
    // Use show().
    conditionspage(const page_context& ctx, bool fresh, std::map<wxString, wxString> remembered,
                   const condition_lists& lists);
    ~conditionspage() override;
    conditionspage(const conditionspage&) = delete;
    conditionspage& operator=(const conditionspage&) = delete;

    const bool fresh;               // as the page was built

    // What it was built from, and its own session with what was chosen so far.
    const page_context& context() const { return ctx; }
    // The session with the ticked rows of the three lists.
    wizard_choice choice() const;
    // Back: the parts page, no part chosen.
    back_step back_from(const listing_session& current) const override;
    // Next: with a condition ticked and the part-number rows there (until
    // then it waits, and the status line says so), the category's item
    // aspects are asked off the GUI thread; then the ticked rows become the
    // listing's words and specifics, the title is composed off the GUI
    // thread, and the listing page follows while this page is in view.
    void next(const page_context& current) override;
    // A list save the server refused: the page again, keeping its ticks.
    void catalogue_changed() override { rebuild(false); }
    // The part-number rows and the specifics grid are there: the maker's
    // server has answered (until then the column says "Loading...").
    bool loaded() const { return rows_shown; }
    // The maker's suggestions the page shows (cleaned; empty when none).
    const nlohmann::json& suggested_mpns() const { return suggestions; }
    // The page's controls, for tests: the three lists, the part-number and
    // specific rows of the middle column (in page order), the specifics grid
    // (name box, value box and save button per row), the middle column, and
    // the Assembly row's "Fits" button (null when the page has none).
    struct test_controls {
        checklist* conditions;
        checklist* tags;
        checklist* damages;
        const std::vector<wxCheckBox*>& checks;
        wxSizer* specifics;
        wxScrolledWindow* middle;
        wxButton* assembly_fits;
    };
    test_controls controls_for_tests() const
    {
        return {conditions, tags, damages, number_boxes, specifics_grid, middle, assembly_button};
    }

    // Writes the ticked number and specific rows and the typed grid rows into
    // the page's session's specifics; returns the chosen part numbers.
    std::set<wxString> collect_mpn_choices();
    // Copies of the MPN database entries of the session's part, vehicle and
    // year, as read off the GUI thread while the page loaded (none before
    // loaded()). Asks nothing.
    std::vector<mpnentry> find_mpn_entries() const { return member_entries; }
    // Appends a row to the specifics grid (nulls: an empty row).
    void add_specific_row(const wchar_t* name, const wchar_t* value);
    // Builds the page again as it was built (fresh or not, unless told),
    // keeping what the user chose on it: the ticked list entries, the ticked
    // rows and the typed specifics. Run it after the event that asks for it:
    // the page goes.
    void rebuild();
    void rebuild(bool fresh);

private:
    page_context ctx;
    listing_session& session = ctx.session;
    checklist* conditions = nullptr;
    checklist* tags = nullptr;
    checklist* damages = nullptr;
    wxScrolledWindow* middle = nullptr;
    wxSizer* specifics_grid = nullptr;
    // The rows' names from eBay could not be loaded, and the seller was told.
    bool aspects_failure_told = false;
    std::vector<wxCheckBox*> number_boxes;
    nlohmann::json suggestions = nlohmann::json::array();
    std::vector<mpnentry> member_entries;
    wxButton* assembly_button = nullptr;
    std::set<wxString> all_mpns;    // every part number the page shows
    wxFont big;                     // the font of the lists and rows
    wxSizer* number_rows = nullptr; // the middle column above the tag list
    wxStaticText* waiting = nullptr;
    bool rows_shown = false;

    tagrowoptions fill_condition_lists(const condition_lists& lists);
    static void build(page_context ctx, bool fresh, condition_lists lists,
                      const std::function<void(conditionspage&)>& then);
    void fit_middle_column();
    void start_loading();
    void show_number_rows(const std::vector<mpnentry>& entries, const nlohmann::json& maker, const wxImage& picture);
    struct mpn_column;
    void build_mpn_column(wxSizer* column, const std::vector<mpnentry>& entries, const wxImage& picture);
    void build_specifics_grid(wxSizer* column);
    void recount_assembly_fits();
    void on_assembly_fits(const std::set<wxString>& all_numbers);
    void show_fitment(const std::set<wxString>& numbers);
    // What Next takes from the page besides its session (choice()): the
    // identity hashes of the ticked rows of the three lists, and the
    // part-number rows with their ticks and the typed grid rows once they
    // are there.
    struct next_rows {
        ticked_rows ticked;
        std::vector<mpnrow> number_rows;
        std::vector<bool> number_ticks;
        std::vector<gridrow> typed_rows;
    };
    next_rows rows_for_next(const listing_session& chosen) const;
    // Next's checks: false (after saying so) when no condition is ticked.
    bool ready_for_next(const wizard_choice& chosen) const;
    struct next_aspects;
    void finish_next(const next_aspects& asked);
    // The part-number rows with their ticks and the typed grid rows.
    void read_number_rows(std::vector<mpnrow>& rows, std::vector<bool>& ticked, std::vector<gridrow>& grid) const;
    // The specifics grid's handlers.
    std::vector<wxComboBox*> name_boxes() const;
    void fill_name_boxes(const wxString& category);
    void on_specific_name(wxComboBox* name, wxComboBox* value);
    void on_specific_value(wxComboBox* value, size_t count_when_made);
    void on_add_to_mpn_database(wxComboBox* name_box, wxComboBox* value_box);
};
