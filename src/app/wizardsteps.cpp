/*
 * Decides, from a view of the session, which step Back and Next lead to and what Next says when
 * something is not chosen yet, and holds helpers for those steps. back_step_for and next_step_for
 * only read the view and test its fields in a fixed order, so an earlier test wins. The donor
 * vehicle's fields go through a check that names the first bad field, a lenient reading that turns
 * bad numbers into zero, then the stored settings and the server post.
 */
#include "app/wizardsteps.h"

#include "app/vehiclesdb.h"
#include "core/peerchanges.h"
#include "core/model.h"
#include "core/moneytext.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/textutil.h"

#include <climits>
#include <cstdlib>
#include <string_view>

const char* const condition_missing_message = "Please select a condition to continue.";

back_step back_step_for(const wizard_view& view)
{
    const model& m = *view.vehicle;
    // A chosen part means the conditions or the listing page, whatever road
    // led there (the types without vehicles and the MPN search have no model
    // line).
    if (view.part_chosen)
        return view.conditions_page ? back_step::parts : back_step::conditions;
    const bool make = !m.make.empty();
    const bool ranges = !m.ranges.empty();
    if (!make)
        return ranges ? back_step::database_years : back_step::vehicle_types;
    if (!ranges)
        return back_step::makes;
    // The model has ranges but session.range finds none of them, so no model line is chosen yet.
    if (!view.range) {
        // Which road the model came by decides; its title does not tell
        // (a database vehicle keeps its title when Back leaves its parts page).
        if (!m.from_database)
            return back_step::make_tile;
        return m.ranges.front().name.empty() ? back_step::database_makes : back_step::database_models;
    }
    // Example: a make, a found range, rideroster off, no variation titles and a database vehicle
    // leads to database_submodels.
    if (view.rideroster)
        return view.donor_panel ? back_step::home : back_step::donor_panel;
    if (view.variations)
        return back_step::variation_parts;
    if (m.from_database)
        return back_step::database_submodels;
    return back_step::model_tile;
}

wizard_view wizard_view_of(const listing_session& current)
{
    wizard_view view;
    view.vehicle = &current.vehicle;
    // donor_panel and conditions_page are not set here, since they depend on the page rather than
    // the session.
    view.range = current.vehicle.range_at(current.range);
    view.part_chosen = current.chosen_part.has_value();
    view.rideroster = setting::enable_rideroster.on();
    view.variations = !current.variation_titles.empty();
    return view;
}

next_step next_step_for(const wizard_view& view)
{
    const model& m = *view.vehicle;
    if (!view.part_chosen) {
        if (m.make.empty())
            return next_step::all_makes;
        if (m.ranges.empty())
            return next_step::model_missing;
        // A first year of 0 means the model's years are not chosen yet.
        if (m.ranges.front().firstyear == 0)
            return next_step::years_missing;
        if (view.rideroster && view.donor_panel)
            return next_step::donor_update;
        return next_step::part_missing;
    }
    return view.conditions_page ? next_step::prepare_listing : next_step::list_item;
}

const char* next_message(next_step step)
{
    // Only the three "missing" steps have a message; all_makes, donor_update, prepare_listing and
    // list_item give null and go on.
    switch (step) {
    case next_step::model_missing:
        return "Model not selected.";
    case next_step::years_missing:
        return "Years not selected.";
    case next_step::part_missing:
        return "Part not selected.";
    default:
        return nullptr;
    }
}

// An empty list is false, and so is a list holding only "--", since that entry stands for the
// model itself.
bool database_has_submodels(const nlohmann::json& db, char code, int year, const wxString& make,
                            const wxString& model_name)
{
    // The submodel page names a model without submodels (the empty key) "--".
    for (const auto& name : database_submodels(db, code, year, make, model_name))
        if (name != "--")
            return true;
    return false;
}

namespace {

bool is_c_space(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(wxUniChar c)
{
    // Only ASCII digits count, so any other character ends the number.
    return c >= '0' && c <= '9';
}

}

// Reads like atoi: it skips whitespace, takes one sign, reads digits up to the first other
// character and clamps to the int range. "  -42abc" gives -42, and "" or "abc" gives 0.
int leading_int(const wxString& text)
{
    auto it = text.begin();
    while (it != text.end() && is_c_space(*it))
        ++it;
    bool negative = false;
    if (it != text.end() && (*it == '+' || *it == '-')) {
        negative = *it == '-';
        ++it;
    }
    long long value = 0;
    for (; it != text.end() && is_digit(*it); ++it) {
        value = value * 10 + int((*it).GetValue() - '0');
        // Capping at INT_MAX+1 keeps long digit runs from overflowing long long, and it lets
        // "-2147483648" reach INT_MIN exactly after negation, while "+2147483648" clamps to
        // INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::map<std::string, std::string> updatebike_form(const donor_fields& fields, const donor_numbers& numbers)
{
    return {
        {"bike_name", to_utf8(fields.name)},
        {"purchase_price", money_six_decimals(numbers.purchase_price)},
        {"year", to_utf8(fields.year)},
        {"speedo_mileage", std::to_string(numbers.speedo_mileage)},
        {"title_mileage", to_utf8(fields.title_mileage)},
        {"video_url", to_utf8(fields.video)},
    };
}

namespace {

int whole_or_zero(const wxString& text)
{
    return read_whole_number(to_utf8(text)).value_or(0);
}

bool whole_or_empty(const wxString& text)
{
    // Empty text, as read_money sees it, passes as well as a whole number.
    return read_money(to_utf8(text)).kind == money_kind::empty || read_whole_number(to_utf8(text));
}

money_box_reading purchase_price_of(const donor_fields& fields)
{
    return read_money_box(to_utf8(fields.price), "Purchase price", money_range::zero_or_more);
}

}

wxString donor_numbers_problem(const donor_fields& fields)
{
    // The price is checked first, and its refusal text is returned as read_money_box gave it. The
    // result is empty only when every field passes.
    if (const money_box_reading price = purchase_price_of(fields); !price.amount)
        return wxString::FromUTF8(price.refusal);
    if (!whole_or_empty(fields.year))
        return "Year is invalid.";
    if (!whole_or_empty(fields.speedo))
        return "Speedo mileage is invalid.";
    if (!whole_or_empty(fields.title_mileage))
        return "Title mileage is invalid.";
    return {};
}

// Values donor_numbers_problem would refuse become zero or a default money here rather than an
// error. The title mileage is not part of the numbers.
donor_numbers donor_numbers_of(const donor_fields& fields)
{
    donor_numbers numbers;
    numbers.speedo_mileage = whole_or_zero(fields.speedo);
    numbers.purchase_price = purchase_price_of(fields).amount.value_or(money());
    numbers.year = whole_or_zero(fields.year);
    return numbers;
}

// The same two steps, in the same order, as the wizard's donor Next takes, but both run on the
// calling thread.
void update_donor_vehicle(const donor_fields& fields, const donor_numbers& numbers)
{
    store_donor_settings(fields, numbers);
    post_donor_vehicle(fields, numbers);
}

void store_donor_settings(const donor_fields& fields, const donor_numbers& numbers)
{
    setting::custom_label.set(fields.name);
    setting::mileage_number.set(whole_or_zero(fields.title_mileage));
    setting::video.set(fields.video);
    setting::year.set(numbers.year);
}

void post_donor_vehicle(const donor_fields& fields, const donor_numbers& numbers)
{
    // The entry lives until the function returns, so it spans the send.
    const peer_change_entry change("The donor vehicle \"" + fields.name.utf8_string() + "\"", "the server");
    AuthorizedRequest request("/updatebike", true);
    request.not_done = "the donor vehicle \"" + fields.name.utf8_string() + "\" was not saved";
    request.not_known = "it is not known whether the server has the donor vehicle \"" + fields.name.utf8_string() + "\"";
    expect_text(request);
    request.set_multipart(updatebike_form(fields, numbers));
    request.send();
}
