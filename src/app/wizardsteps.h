#pragma once
// The decisions of the wizard's Back and Next: which page is in view, judged
// from the state the pages leave in the main window, and what comes before
// or after it; the checks of Next with their messages; and the donor-vehicle
// record that Next posts from the donor-vehicle panel.
#include "core/money.h"
#include "listing/listingsession.h"

#include <nlohmann/json.hpp>
#include <wx/string.h>

#include <map>
#include <string>

struct model;
struct modelrange;

// What the main window's state says about the page in view.
struct wizard_view {
    const model* vehicle = nullptr;      // current model (required)
    const modelrange* range = nullptr;   // the chosen model line; null = none
    bool part_chosen = false;            // the current part has a title
    bool rideroster = false;             // "Enable RideRoster" is on
    bool donor_panel = false;            // the donor-vehicle panel is in view
    bool variations = false;             // the parts page lists a part's variations
    bool conditions_page = false;        // the conditions lists exist
};

enum class back_step {
    vehicle_types,           // vehicle-type page -> home page
    database_years,          // makes of the database road -> its years
    makes,                   // model grid of a make -> makes (make cleared)
    make_tile,               // below a make on the model-list road -> that make's models
    database_makes,          // models of the database road -> its makes (make cleared)
    database_models,         // submodels of the database road -> its models (model name cleared)
    home,                    // donor-vehicle panel -> Home
    donor_panel,             // parts page below the donor panel -> that panel again
    variation_parts,         // a part's variations -> the whole parts page
    database_submodels,      // parts page, database road -> submodels, or models when there are none
    model_tile,              // parts page, model-list road -> the model's years
    parts,                   // conditions page -> parts page
    conditions,              // listing page -> conditions page (ticks kept)
};

back_step back_step_for(const wizard_view& view);

// The view of `current` (the window's current session) from a page that is
// neither the donor-vehicle panel nor the conditions page; those two set
// their own flag.
wizard_view wizard_view_of(const listing_session& current);

enum class next_step {
    all_makes,               // no make: the makes of every vehicle type
    model_missing,           // "Model not selected."
    years_missing,           // "Years not selected."
    donor_update,            // post the donor-vehicle panel, then the parts page
    part_missing,            // "Part not selected."
    list_item,               // listing page: submit
    prepare_listing,         // conditions page: on to the listing page
};

next_step next_step_for(const wizard_view& view);

// The message Next shows for a step, or null when the step shows none.
const char* next_message(next_step step);
// Next on the conditions page without a ticked condition.
extern const char* const condition_missing_message;   // "Please select a condition to continue."

// Whether the database offers a submodel page for the model line: some entry
// of the type holds, below year, make and model name, a submodel other than
// none (an empty key or "--"). Entries are matched to the type as the vehicle
// pages match them (the key contains the type's code); levels that are
// missing or not objects count as none.
bool database_has_submodels(const nlohmann::json& db, char code, int year, const wxString& make,
                            const wxString& model_name);

// The C library's reading of a decimal field: leading white space, an
// optional sign, then the leading digits; 0 when there is none. Out-of-range
// values saturate.
int leading_int(const wxString& text);

// The texts of the donor-vehicle panel.
struct donor_fields {
    wxString name;            // "Name of Bike:"
    wxString price;           // "Purchase Price:"
    wxString year;            // "Year:"
    wxString speedo;          // "Speedo Mileage:"
    wxString title_mileage;   // "Title Mileage:"
    wxString video;           // "Video:"
};

struct donor_numbers {
    money purchase_price;
    int speedo_mileage = 0;
    int year = 0;
};

// The form of "/updatebike".
std::map<std::string, std::string> updatebike_form(const donor_fields& fields, const donor_numbers& numbers);

// The message for the first number box of the panel that is neither empty
// nor a number (the price read as money, the others as whole numbers, both
// with US grouping: core/moneytext.h); empty when every box can be read.
wxString donor_numbers_problem(const donor_fields& fields);

// The numbers the upload keeps: the purchase price and speedometer mileage
// (an empty box is 0).
donor_numbers donor_numbers_of(const donor_fields& fields);

// Stores the panel's settings ("Custom Label", "Mileage", "Video", "Year")
// and posts the record to the maker's server ("/updatebike"). Synchronous;
// throws when the request cannot be sent or its reply is no answer (the
// settings are written by then).
void update_donor_vehicle(const donor_fields& fields, const donor_numbers& numbers);
// The two halves: the settings (GUI thread), and the request (any thread).
void store_donor_settings(const donor_fields& fields, const donor_numbers& numbers);
void post_donor_vehicle(const donor_fields& fields, const donor_numbers& numbers);
