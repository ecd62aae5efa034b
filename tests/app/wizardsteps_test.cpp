// The wizard's Back and Next decisions, the vehicles-database check of Back,
// the number fields and the donor-vehicle record Next posts.
#include "app/wizardsteps.h"
#include "core/money.h"
#include "support/modelline.h"

#include "core/model.h"
#include "core/settings.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <stdexcept>

namespace {

// Sets make, title, ranges and the database flag on a default model; every other member keeps its
// default.
model vehicle(const char* make, const char* title, std::vector<modelrange> ranges, bool from_database)
{
    model m;
    m.make = make;
    m.title = title;
    m.ranges = std::move(ranges);
    m.from_database = from_database;
    return m;
}

// The rows fill this struct by position, so the field order decides what each trailing true sets;
// for example {"donor-vehicle panel", own, true, false, true, true} sets chosen_line, rideroster
// and donor.
struct page_state {
    const char* page;
    model m;
    // Needs m.ranges to be non-empty, because view takes front() when this is set.
    bool chosen_line = false;   // the first range is the chosen line
    bool part = false;
    bool rideroster = false;
    bool donor = false;
    bool variations = false;
    bool conditions = false;

    // The view points into this object, so it is valid only while this page_state lives; each
    // row's view is used at once inside the loop.
    wizard_view view() const
    {
        wizard_view v;
        v.vehicle = &m;
        v.range = chosen_line ? &m.ranges.front() : nullptr;
        v.part_chosen = part;
        v.rideroster = rideroster;
        v.donor_panel = donor;
        v.variations = variations;
        v.conditions_page = conditions;
        return v;
    }
};

// db_year through db_vehicle add year, make, model, then submodel and title, as the database pages
// do one choice at a time; the own models are not from the database and differ only in title and
// submodel.
const model db_year = vehicle("", "", {model_line("", "", 2005, 2005)}, true);
const model db_make = vehicle("Honda", "", {model_line("", "", 2005, 2005)}, true);
const model db_model = vehicle("Honda", "", {model_line("CBR600RR", "", 2005, 2005)}, true);
const model db_vehicle = vehicle("Honda", "Honda CBR600RR ABS", {model_line("CBR600RR", "ABS", 2005, 2005)}, true);
const model own = vehicle("Honda", "Honda CBR600RR", {model_line("CBR600RR", "ABS", 2005, 2007)}, false);
const model own_untitled = vehicle("Honda", "", {model_line("CBR600RR", "", 2005, 2007)}, false);
const model own_untitled_sub = vehicle("Honda", "", {model_line("CBR600RR", "ABS", 2005, 2007)}, false);

}

// Each row's page text is streamed into the failure message, so a failing row names its screen.
TEST(WizardBack, EveryPageOfEveryRoad)
{
    struct row {
        page_state state;
        back_step expected;
    } rows[] = {
        {{"vehicle-type page", model()}, back_step::vehicle_types},
        {{"database makes (year chosen)", db_year}, back_step::database_years},
        {{"model grid of a make", vehicle("Honda", "", {}, false)}, back_step::makes},
        {{"database models (make chosen)", db_make}, back_step::database_makes},
        {{"database submodels", db_model}, back_step::database_models},
        {{"database submodels after Back from the parts page (title kept)",
          vehicle("Honda", "Honda CBR600RR ABS", {model_line("CBR600RR", "", 2005, 2005)}, true)},
         back_step::database_models},
        {{"database models after Back (title kept)",
          vehicle("Honda", "Honda CBR600RR ABS", {model_line("", "", 2005, 2005)}, true)},
         back_step::database_makes},
        {{"model-list range names, titled model", own}, back_step::make_tile},
        {{"model-list range names, untitled model with submodel", own_untitled_sub}, back_step::make_tile},
        {{"model-list range names, untitled model without submodel", own_untitled}, back_step::make_tile},
        {{"parts page, database road", db_vehicle, true}, back_step::database_submodels},
        {{"parts page, model-list road", own, true}, back_step::model_tile},
        {{"parts page of a part's variations", own, true, false, false, false, true}, back_step::variation_parts},
        {{"donor-vehicle panel", own, true, false, true, true}, back_step::home},
        {{"parts page below the donor panel", own, true, false, true, false}, back_step::donor_panel},
        {{"parts page below the donor panel, variations", own, true, false, true, false, true}, back_step::donor_panel},
        {{"conditions page", own, true, true, false, false, false, true}, back_step::parts},
        {{"listing page", own, true, true}, back_step::conditions},
        {{"conditions page, database road", db_vehicle, true, true, false, false, false, true}, back_step::parts},
        {{"listing page, database road", db_vehicle, true, true}, back_step::conditions},
        {{"conditions page of a type without vehicles", model(), false, true, false, false, false, true},
         back_step::parts},
        {{"listing page of a type without vehicles", model(), false, true}, back_step::conditions},
        {{"conditions page after an MPN search", vehicle("Honda", "", {}, false), false, true, false, false, false, true},
         back_step::parts},
    };
    for (const auto& r : rows)
        EXPECT_EQ(back_step_for(r.state.view()), r.expected) << r.state.page;
}

// Besides the step, each row checks the text next_message gives for it; a null message means the
// step goes ahead without a notice.
TEST(WizardNext, ChecksAndMessages)
{
    struct row {
        page_state state;
        next_step expected;
        const char* message;
    } rows[] = {
        {{"vehicle-type page", model()}, next_step::all_makes, nullptr},
        {{"database makes (year chosen, no make)", db_year}, next_step::all_makes, nullptr},
        {{"model grid of a make", vehicle("Honda", "", {}, false)}, next_step::model_missing, "Model not selected."},
        {{"model line without years", vehicle("Honda", "", {model_line("CBR600RR", "", 0, 0)}, false)},
         next_step::years_missing, "Years not selected."},
        {{"database models", db_make}, next_step::part_missing, "Part not selected."},
        {{"parts page", own, true}, next_step::part_missing, "Part not selected."},
        {{"donor-vehicle panel", own, true, false, true, true}, next_step::donor_update, nullptr},
        {{"donor panel but RideRoster off", own, true, false, false, true}, next_step::part_missing,
         "Part not selected."},
        {{"parts page with RideRoster", own, true, false, true, false}, next_step::part_missing, "Part not selected."},
        {{"conditions page", own, true, true, false, false, false, true}, next_step::prepare_listing, nullptr},
        {{"listing page", own, true, true}, next_step::list_item, nullptr},
        {{"conditions page of a type without vehicles", model(), false, true, false, false, false, true},
         next_step::prepare_listing, nullptr},
    };
    for (const auto& r : rows) {
        const next_step step = next_step_for(r.state.view());
        EXPECT_EQ(step, r.expected) << r.state.page;
        // Called for every row, so a step that should go ahead silently is also checked to produce
        // no message.
        const char* message = next_message(step);
        if (r.message) {
            ASSERT_NE(message, nullptr) << r.state.page;
            EXPECT_STREQ(message, r.message);
        } else {
            EXPECT_EQ(message, nullptr) << r.state.page;
        }
    }
    // The conditions page's warning is a separate constant and is not tied to any next_step.
    EXPECT_STREQ(condition_missing_message, "Please select a condition to continue.");
}

// The rows show the lookup database[type key][year][make][model] is true only when that entry is
// an object with a key other than "" and "--". The type key is found by the code letter it
// contains, so 'R' and 'C' both reach "CR".
TEST(WizardBack, DatabaseSubmodelsByTheContainsRule)
{
    const auto db = nlohmann::json::parse(R"({
        "CR": {"2004": {"Honda": {"Shadow 750": {"Aero": {}, "Spirit": {}}}}},
        "D":  {"2004": {"Honda": {"CRF450R": {"": {"title": "Honda CRF450R"}}}}},
        "S":  {"2004": {"Honda": {"CBR600RR": {"": {}, "ABS": {}}, "RC51": {"--": {}}, "Odd": []},
                        "Broken": "text"}},
        "A":  []
    })");
    // The year is an int and the code a char; code 0 stands for a type without a database code.
    struct row {
        char code;
        int year;
        const char* make;
        const char* model;
        bool expected;
    } rows[] = {
        {'R', 2004, "Honda", "Shadow 750", true},    // a choppers' entry shared with cruisers
        {'C', 2004, "Honda", "Shadow 750", true},
        {'D', 2004, "Honda", "CRF450R", false},      // only the empty submodel
        {'S', 2004, "Honda", "CBR600RR", true},
        {'S', 2004, "Honda", "RC51", false},         // only "--"
        {'S', 2004, "Honda", "Odd", false},          // not an object
        {'S', 2004, "Broken", "X", false},
        {'S', 2005, "Honda", "CBR600RR", false},     // no such year
        {'S', 2004, "Honda", "Shadow 750", false},   // not of this type
        {'A', 2004, "Honda", "X", false},
        {0, 2004, "Honda", "Shadow 750", false},     // a type without code
    };
    for (const auto& r : rows)
        EXPECT_EQ(database_has_submodels(db, r.code, r.year, r.make, r.model), r.expected)
            << r.code << " " << r.make << " " << r.model;
    // A default-constructed json is null, and a null database has no submodels.
    EXPECT_FALSE(database_has_submodels(nlohmann::json(), 'S', 2004, "Honda", "CBR600RR"));
}

// Leading blanks and tabs are skipped, then one optional sign that must touch the digits, then
// digits up to the first other character: "12,345" gives 12 and "- 5" gives 0. Values beyond the
// int range clamp to INT_MAX or INT_MIN.
TEST(WizardNext, NumberFieldsReadLikeTheCLibrary)
{
    struct int_row {
        const char* text;
        int value;
    } ints[] = {
        {"", 0}, {"abc", 0}, {"12000", 12000}, {"  42 miles", 42}, {"\t-7", -7}, {"+15", 15},
        {"12,345", 12}, {"3.9", 3}, {"- 5", 0}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const auto& r : ints)
        EXPECT_EQ(leading_int(wxString::FromUTF8(r.text)), r.value) << r.text;

}

// The price is read as money, with "$" and thousands commas allowed. The speedo's "12,345" gives
// 12345 here, where leading_int stops at the comma.
TEST(WizardNext, DonorNumbersAreReadAsMoneyAndWholeNumbers)
{
    donor_fields fields;
    fields.price = "$1,500.50";
    fields.year = "2013";
    fields.speedo = "12,345";
    fields.title_mileage = "";
    // An empty string means every box passed.
    EXPECT_EQ(donor_numbers_problem(fields), "");
    const donor_numbers numbers = donor_numbers_of(fields);
    EXPECT_EQ(numbers.purchase_price, 1500.5_usd);
    EXPECT_EQ(numbers.speedo_mileage, 12345);
    EXPECT_EQ(numbers.year, 2013);
    // A default donor_fields has empty boxes, and they read as 0.
    EXPECT_EQ(donor_numbers_of(donor_fields{}).purchase_price, 0_usd);   // empty boxes are 0

    // Member pointers let each case replace one box of the valid set, so the expected problem
    // names only that box.
    const struct {
        wxString donor_fields::*box;
        const char* text;
        const char* problem;
    } cases[] = {
        {&donor_fields::price, "1 500", "Purchase price is invalid."},
        {&donor_fields::price, "nan", "Purchase price is invalid."},
        {&donor_fields::price, "1e3", "Purchase price is invalid."},
        {&donor_fields::price, "-5", "Purchase price must be 0 or more and at most 21474836.47."},
        {&donor_fields::price, "-0.01", "Purchase price must be 0 or more and at most 21474836.47."},
        {&donor_fields::year, "2013.5", "Year is invalid."},
        {&donor_fields::speedo, "12 345", "Speedo mileage is invalid."},
        {&donor_fields::title_mileage, "42 miles", "Title mileage is invalid."},
    };
    // Copies the valid fields each time, so exactly one box is bad per case.
    for (const auto& c : cases) {
        donor_fields bad = fields;
        bad.*c.box = c.text;
        EXPECT_EQ(donor_numbers_problem(bad), c.problem) << c.text;
    }
}

// update_donor_vehicle both writes settings and posts /updatebike to the configured server; both
// results are checked.
TEST(WizardNext, DonorVehicleUpdate)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");

    donor_fields fields;
    // A name with non-ASCII UTF-8 characters; it must reach both the setting and the form with the
    // same bytes.
    fields.name = wxString::FromUTF8("Red CBR \xc3\xa9t\xc3\xa9");
    fields.price = " 1250.5";
    fields.year = "2006 ";
    fields.speedo = "12345";
    // Stored under "Mileage" as 12400, the commas dropped, but posted as typed.
    fields.title_mileage = "12,400";
    fields.video = "https://video.example/red.mp4";
    const donor_numbers numbers = donor_numbers_of(fields);
    update_donor_vehicle(fields, numbers);
    EXPECT_EQ(numbers.purchase_price, 1250.5_usd);
    EXPECT_EQ(numbers.speedo_mileage, 12345);

    EXPECT_EQ(read_registry_string("Custom Label"), fields.name);
    EXPECT_EQ(read_registry_dword("Mileage", -1), 12400);   // not 12
    EXPECT_EQ(read_registry_string("Video"), fields.video);
    EXPECT_EQ(read_registry_dword("Year", -1), 2006);

    // Exactly one POST is expected. The year goes out as typed, trailing blank included, while
    // purchase_price is the parsed number with six decimals.
    const auto posted = standin.server().received("/updatebike");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].method, "POST");
    const auto& values = posted[0].files;
    EXPECT_EQ(values, (std::map<std::string, std::string>{
                          {"bike_name", "Red CBR \xc3\xa9t\xc3\xa9"},
                          {"purchase_price", "1250.500000"},
                          {"year", "2006 "},
                          {"speedo_mileage", "12345"},
                          {"title_mileage", "12,400"},
                          {"video_url", "https://video.example/red.mp4"},
                      }));
}

// With no server on the port the post fails with runtime_error, yet the settings written before it
// stay.
TEST(WizardNext, DonorVehicleUpdateThatCannotBeSent)
{
    testing_support::temp_home home;
    write_registry_string(wxString::FromUTF8("http://127.0.0.1:" + std::to_string(testing_support::unused_port())),
                          "Server URL");
    donor_fields fields;
    fields.name = "Blue";
    fields.year = "2004";
    fields.price = "abc";
    EXPECT_THROW(update_donor_vehicle(fields, donor_numbers_of(fields)), std::runtime_error);
    // The settings are written before the post.
    EXPECT_EQ(read_registry_string("Custom Label"), "Blue");
    EXPECT_EQ(read_registry_dword("Year", -1), 2004);
    // The form takes the price from the numbers and not from the text, so empty numbers give
    // "0.000000" whatever the price box holds.
    EXPECT_EQ(updatebike_form(fields, {}).at("purchase_price"), "0.000000");
}
