// Back and Next of the listing wizard. Neither keeps a page history: each
// judges from the kind of page in view and the vehicle state which page
// comes before or after it (wizardsteps.h). Next asks the page in view for
// what the user chose on it (wizardpage.h). Both run on the GUI thread.
#include "app/mainframe.h"

#include "app/databasepage.h"
#include "app/donorvehiclespage.h"
#include "app/homepage.h"
#include "app/modellistpage.h"
#include "app/vehicletypes.h"
#include "app/wizarddialogs.h"
#include "app/wizardpage.h"
#include "app/wizardsteps.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "core/textutil.h"
#include "core/vehicles.h"
#include "ebay/accesstoken.h"
#include "editors/fitment.h"
#include "listing/listingpage.h"
#include "listing/listingwords.h"
#include "listing/mpnvehicles.h"
#include "listing/title.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "platform/programname.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

wizard_view view_of(const mainframe& frame)
{
    const listing_session& session = frame.current_session();
    wizard_view view;
    view.vehicle = &session.vehicle;
    view.range = session.vehicle.range_at(session.range);
    view.part_chosen = session.chosen_part.has_value();
    view.rideroster = setting::enable_rideroster.on();
    view.donor_panel = frame.kind() == page_kind::donor_panel;
    view.variations = !session.variation_titles.empty();
    view.conditions_page = frame.kind() == page_kind::conditions;
    return view;
}

// Eases the OEM question: skipped for good once the seller said so.
bool keep_oem_brand()
{
    if (setting::skip_oem_brand.on())
        return true;
    const oem_answer answer = ask_keep_oem();
    if (!answer.keep)
        return false;
    if (answer.dont_show_again)
        setting::skip_oem_brand.set(1);
    return true;
}

// What the listing title is made of, copied from the session and the page.
struct title_job {
    std::vector<title_word> words;
    std::set<wxString> mpns;
    std::map<wxString, wxString> specifics;
    model vehicle;
    range_index range{};
    part item;
    int smart_titles = 0;
    int title_caps = 0;
    std::vector<mpnentry> member_entries;
};

// The title; it may wait for the maker's server. Any thread but the GUI thread.
std::string compose_title_of(const title_job& job)
{
    title_input in;
    in.words = job.words;
    in.mpns = job.mpns;
    in.specifics = &job.specifics;
    in.vehicle = &job.vehicle;
    in.range = job.vehicle.range_at(job.range);
    in.item = &job.item;
    in.smart_titles = job.smart_titles;
    in.title_caps = job.title_caps;
    in.mpn_vehicles = [&job] { return mpn_vehicle_entries(job.item.title); };
    in.member_entries = [&job] { return job.member_entries; };
    in.fitment = lookup_fitment;
    return compose_title(in);
}

}

// The category's item aspects as asked at Next, or why they could not be had.
struct mainframe::next_aspects {
    ebay::aspectmap aspects;
    std::string failure;
};

void mainframe::donor_vehicle_next()
{
    wizard_page* page = wizard_in_view();
    const wizard_choice chosen = page ? page->choice() : wizard_choice{};
    if (!chosen.donor)
        return;
    const donor_fields fields = *chosen.donor;
    if (const wxString problem = donor_numbers_problem(fields); !problem.empty()) {
        platform::show_message(problem.utf8_string(), "Message");
        return;
    }
    const donor_numbers numbers = donor_numbers_of(fields);
    store_donor_settings(fields, numbers);
    // The record goes to the maker's server off the GUI thread; the parts
    // page follows once it is there, while the panel is still in view (a
    // failure is shown, the panel stays).
    listing_session next = chosen.session;
    next.donor_speedo_mileage = numbers.speedo_mileage;
    next.donor_purchase_price = numbers.purchase_price;
    next.year = numbers.year;
    next.specifics.clear();
    platform::run_off_gui_thread<void>(
        page_in_view(), [fields, numbers] { post_donor_vehicle(fields, numbers); },
        [this, next] { show_parts(next); }, {}, {.busy_cursor = true});
}

bool mainframe::take_conditions_choice(wizard_choice& chosen)
{
    wizard_page* page = wizard_in_view();
    chosen = page ? page->choice() : wizard_choice{};
    if (!chosen.conditions)
        return false;
    if (chosen.session.condition_rows.empty()) {
        wizard_message(condition_missing_message);
        return false;
    }
    return true;
}

// Next on the conditions page: the ticked rows become the session's; the
// category's aspects are asked off the GUI thread, then the listing is
// prepared and its page built.
void mainframe::conditions_next()
{
    if (!wizard_in_view() || !session.chosen_part)
        return;
    wizard_choice chosen;
    if (!take_conditions_choice(chosen) || !chosen.session.chosen_part)
        return;
    // The page's part-number rows are still on their way: Next waits for
    // them, and says so.
    if (!chosen.conditions->loaded) {
        show_waiting("Waiting for the part numbers from the server...");
        return;
    }
    const wxString category = chosen.session.chosen_part->category;
    show_waiting("Waiting for eBay's item specifics...");
    platform::run_off_gui_thread<next_aspects>(
        page_in_view(),
        [category] {
            next_aspects asked;
            try {
                const std::string token = to_utf8(ebay::access_token());
                asked.aspects = ebay::get_aspects(token.c_str(), static_cast<unsigned>(leading_int(category)));
            } catch (const std::exception& e) {
                asked.failure = e.what();
            }
            return asked;
        },
        [this](next_aspects& asked) {
            show_waiting(wxString());
            finish_conditions_next(asked);
        },
        {}, {.busy_cursor = true});
}

void mainframe::finish_conditions_next(const next_aspects& asked)
{
    // The ticks as they are now (the user may have changed them meanwhile),
    // in the page's session: the listing page is built from it.
    wizard_choice chosen;
    if (!take_conditions_choice(chosen) || !chosen.session.chosen_part)
        return;
    const conditions_choice& rows = *chosen.conditions;
    listing_session& next = chosen.session;
    next.price_factor = 1.0;

    tag_catalogue catalogue;
    catalogue.conditions = get_conditions();
    catalogue.damages = get_damages();
    catalogue.tags = get_tags();

    // What an earlier Next (or one the user cancelled) left is collected
    // afresh: unticked tags leave nothing behind.
    next.specifics.clear();
    listing_word_sources sources;
    sources.aspects = [&asked] {
        if (!asked.failure.empty())
            throw std::runtime_error(asked.failure);
        return asked.aspects;
    };
    sources.keep_oem = keep_oem_brand;
    sources.failed = report_item_specifics_failure;
    const listing_words words =
        gather_listing_words(rows.ticked, catalogue, next.vehicle.make, next.specifics, sources);
    if (words.cancelled)
        return;
    next.tag_specifics = next.specifics;
    if (words.condition)
        next.condition = *words.condition;

    // The title may need the part's MPN database and the maker's fitment
    // lookup ("Smart Titles"): it is composed off the GUI thread from copies,
    // and the listing page follows while this page is still the one in view.
    title_job job;
    job.words = words.title;
    // Before the rows are there, what an earlier visit chose is still all in
    // the specifics.
    if (rows.loaded)
        job.mpns = collect_choices(rows.number_rows, rows.number_ticks, rows.typed_rows, next.specifics);
    job.specifics = next.specifics;
    job.vehicle = next.vehicle;
    job.range = next.range;
    job.item = *next.chosen_part;
    job.smart_titles = setting::smart_titles.get();
    job.title_caps = setting::title_caps.get();
    job.member_entries = rows.member_entries;
    const std::string description = listing_description(words.description);
    show_waiting("Composing the title...");
    platform::run_off_gui_thread<std::string>(
        page_in_view(), [job = std::move(job)] { return compose_title_of(job); },
        [this, next = std::move(next), description](std::string& title) {
            show_waiting(wxString());
            show_listing_page(next, from_utf8(title), from_utf8(description));
        },
        {}, {.busy_cursor = true});
}

// Back and Next build the page they lead to from a copy of the current
// session, taken once the listing page in view may be left (its question may
// have let other work in meanwhile); the copy becomes the current session
// only with that page (go_on), so a page that cannot be built leaves both the
// page in view and the session as they were.
void mainframe::on_back(wxCommandEvent&)
{
    if (!may_leave_listing_page_for(
            [this] {
                wxCommandEvent again(wxEVT_TOOL);
                on_back(again);
            },
            pictures_on_leaving::go_along))
        return;
    page_context back = context();
    listing_session& next = back.session;
    switch (back_step_for(view_of(*this))) {
    case back_step::vehicle_types:
        // Back to the home page leaves an MPN search.
        next.specifics.erase("Manufacturer Part Number");
        homepage::show_vehicle_types(back);
        break;
    case back_step::database_years:
        database_page::show_database_years(back);
        break;
    case back_step::makes:
        SetTitle(wxString::FromUTF8(programname));
        next.vehicle.make.clear();
        model_list_page::refresh_navigation(back);
        break;
    case back_step::make_tile:
        model_list_page::on_make_tile(back);   // without a tile
        break;
    case back_step::database_makes:
        next.vehicle.make.clear();
        database_page::show_database_makes(back);
        break;
    case back_step::database_models:
        next.vehicle.ranges.front().name.clear();
        database_page::show_models(back);
        break;
    case back_step::home: {
        wxCommandEvent home(wxEVT_TOOL, wxID_HOME);
        on_home(home);
        break;
    }
    case back_step::donor_panel:
        donor_vehicles_page::reopen_record(back, get_custom_label());
        break;
    case back_step::variation_parts:
        next.variation_titles.Clear();
        next.specifics.clear();
        show_parts(next);
        break;
    case back_step::database_submodels: {
        const modelrange* range = back.chosen_range();
        const char code = vehicle_type_code(to_utf8(next.vehicle_type).c_str());
        const nlohmann::json& db = get_vehicles(false);
        if (database_has_submodels(db, code, range->firstyear, next.vehicle.make, range->name)) {
            database_page::show_submodels(back);
        } else {
            // The models page, in the state it leaves: no model chosen yet.
            next.range.reset();
            next.vehicle.ranges.front().name.clear();
            database_page::show_models(back);
        }
        break;
    }
    case back_step::model_tile:
        model_list_page::on_model_tile(back);
        break;
    case back_step::parts:
        next.chosen_part.reset();
        next.specifics.clear();
        show_parts(next);
        break;
    case back_step::conditions: {
        // The listing page hands back what it collected (its pictures), once
        // the seller's queued picture edits are done; what the seller
        // answered above holds then.
        listing_page* page = listing_in_view();
        if (!page) {
            show_conditions(next, false);
            break;
        }
        auto back_to_conditions = [this, page] { show_conditions(page->session(), false); };
        if (!page->when_pictures_settled(back_to_conditions))
            back_to_conditions();
        break;
    }
    }
}

void mainframe::on_next(wxCommandEvent&)
{
    // The listing in view goes to its upload once the loop it came in has
    // ended: no second Next for it.
    if (hand_over_held)
        return;
    if (ending_after_uploads()) {
        show_waiting("No new listing is started: Partwright ends when the running uploads finish.");
        return;
    }
    const next_step step = next_step_for(view_of(*this));
    if (const char* message = next_message(step)) {
        wizard_message(message);
        return;
    }
    switch (step) {
    case next_step::all_makes: {
        page_context makes = context();
        makes.session.vehicle_type.clear();
        model_list_page::refresh_navigation(makes);
        break;
    }
    case next_step::donor_update:
        donor_vehicle_next();
        break;
    case next_step::list_item:
        if (listing_page* page = listing_in_view())
            page->list_item([this](const listing_session& submitted) {
                // Submitted: the page goes with its listing (it is not
                // listed twice), whatever follows. The next page starts from
                // the session current now: the model keeps what the assembly
                // changed in memory; no part is chosen any more and the next
                // listing starts empty. Both steps as one move: inside a
                // loop, they come once it has ended.
                if (!page_gate::loops_open()) {
                    hand_over_done(submitted);
                    return;
                }
                // Inside a loop: the hand-over waits for it to end, and
                // counts as under way meanwhile (no second Next, Home and
                // Back follow it).
                hand_over_held = true;
                gate.pass({[this, submitted] { hand_over_done(submitted); }, {}, {}, {}});
            });
        break;
    case next_step::prepare_listing:
        conditions_next();
        break;
    default:
        break;
    }
}

void mainframe::hand_over_done(const listing_session& submitted)
{
    hand_over_held = false;
    delete_page_in_view();
    page_context after = context();
    listing_session& next = after.session;
    next.vehicle = submitted.vehicle;
    next.chosen_part.reset();
    next.variation_titles.Clear();
    next.specifics.clear();
    next.tag_specifics.clear();
    next.pictures.clear();
    next.picture_sources.clear();
    next.listing_uuid.clear();
    if (!next.vehicle.keywords.empty())
        show_parts(next);
    else
        homepage::show_vehicle_types(after);
}
