// Back and Next of the listing wizard. Neither keeps a page history: each
// judges from the kind of page in view and the vehicle state which page
// comes before or after it (wizardsteps.h). Both run on the GUI thread under
// the frame lock.
#include "app/mainframe.h"

#include "app/checklist.h"
#include "app/conditionspage.h"
#include "app/databasepage.h"
#include "app/donorpanel.h"
#include "app/donorvehiclespage.h"
#include "app/framerequest.h"
#include "app/homepage.h"
#include "app/modellistpage.h"
#include "app/startup.h"
#include "app/vehicletypes.h"
#include "app/wizarddialogs.h"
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

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

wizard_view view_of(const mainframe& frame)
{
    wizard_view view;
    view.vehicle = &frame.session.vehicle;
    view.range = frame.session.vehicle.range_at(frame.session.range);
    view.part_chosen = frame.session.chosen_part.has_value();
    view.rideroster = setting::enable_rideroster.on();
    view.donor_panel = frame.kind() == page_kind::donor_panel;
    view.variations = !frame.session.variation_titles.empty();
    view.conditions_page = frame.kind() == page_kind::conditions;
    return view;
}

// Ticked rows of a list, ascending.
std::vector<int> ticked_indexes(const checklist* list)
{
    std::vector<int> out;
    if (list)
        for (int row : list->checked_rows())
            out.push_back(row);
    return out;
}

// The identity hashes the rows carry (0 for a header row).
std::vector<std::uint32_t> row_hashes(const checklist* list, const std::vector<int>& rows)
{
    std::vector<std::uint32_t> out;
    if (list)
        for (int row : rows)
            out.push_back(list->row_hash(static_cast<unsigned>(row)));
    return out;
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

void donor_vehicle_next(mainframe& frame)
{
    const donor_fields fields = static_cast<donor_panel*>(frame.page_in_view())->fields();
    const donor_numbers numbers = donor_numbers_of(fields);
    store_donor_settings(fields, numbers);
    // The record goes to the maker's server off the GUI thread; the parts
    // page follows once it is there (a failure is shown, the panel stays).
    run_off_gui_thread<bool>(
        frame.get_guard(),
        [fields, numbers] {
            post_donor_vehicle(fields, numbers);
            return true;
        },
        [numbers](mainframe& f, bool&) {
            wxCriticalSectionLocker lock(f.frame_lock);
            if (f.kind() != page_kind::donor_panel)
                return;
            f.session.donor_speedo_mileage = numbers.speedo_mileage;
            f.session.donor_purchase_price = numbers.purchase_price;
            f.session.year = numbers.year;
            f.session.specifics.clear();
            f.show_parts();
        });
}

// The category's item aspects as asked at Next, or why they could not be had.
struct next_aspects {
    ebay::aspectmap aspects;
    std::string failure;
};

void finish_conditions_next(mainframe& frame, conditionspage* page, const next_aspects& asked);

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

// The ticked rows of the page into the session; false (after the message)
// when no condition is ticked.
bool take_ticked_rows(mainframe& frame, conditionspage* page)
{
    frame.session.condition_rows = ticked_indexes(page->conditions_list());
    frame.session.tag_rows = ticked_indexes(page->tags_list());
    frame.session.damage_rows = ticked_indexes(page->damages_list());
    if (frame.session.condition_rows.empty()) {
        wizard_message(condition_missing_message);
        return false;
    }
    return true;
}

// Next on the conditions page: the category's aspects are asked off the GUI
// thread, then the listing is prepared and its page built.
void conditions_next(mainframe& frame)
{
    conditionspage* page = conditions_page_in_view(frame);
    if (!page || !frame.session.chosen_part || !take_ticked_rows(frame, page))
        return;
    // The page's part-number rows are still on their way: Next waits for
    // them, and says so.
    if (!page->loaded()) {
        frame.show_waiting("Waiting for the part numbers from the server...");
        return;
    }
    const wxString category = frame.session.chosen_part->category;
    frame.show_waiting("Waiting for eBay's item specifics...");
    run_off_gui_thread<next_aspects>(
        frame.get_guard(),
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
        [serial = page->serial](mainframe& f, next_aspects& asked) {
            wxCriticalSectionLocker lock(f.frame_lock);
            f.show_waiting(wxString());
            if (conditionspage* shown = conditions_page_in_view(f, serial))
                finish_conditions_next(f, shown, asked);
        });
}

void finish_conditions_next(mainframe& frame, conditionspage* page, const next_aspects& asked)
{
    // The ticks as they are now (the user may have changed them meanwhile).
    if (!take_ticked_rows(frame, page))
        return;
    frame.session.price_factor = 1.0;

    ticked_rows ticked;
    ticked.conditions = row_hashes(page->conditions_list(), frame.session.condition_rows);
    ticked.damages = row_hashes(page->damages_list(), frame.session.damage_rows);
    ticked.tags = row_hashes(page->tags_list(), frame.session.tag_rows);
    tag_catalogue catalogue;
    catalogue.conditions = get_conditions();
    catalogue.damages = get_damages();
    catalogue.tags = get_tags();

    // What an earlier Next (or one the user cancelled) left is collected
    // afresh: unticked tags leave nothing behind.
    frame.session.specifics.clear();
    listing_word_sources sources;
    sources.aspects = [&asked] {
        if (!asked.failure.empty())
            throw std::runtime_error(asked.failure);
        return asked.aspects;
    };
    sources.keep_oem = keep_oem_brand;
    sources.failed = report_item_specifics_failure;
    const listing_words words =
        gather_listing_words(ticked, catalogue, frame.session.vehicle.make, frame.session.specifics, sources);
    if (words.cancelled)
        return;
    frame.session.tag_specifics = frame.session.specifics;
    if (words.condition)
        frame.session.condition = *words.condition;

    // The title may need the part's MPN database and the maker's fitment
    // lookup ("Smart Titles"): it is composed off the GUI thread from copies,
    // and the listing page follows while this page is still the one in view.
    title_job job;
    job.words = words.title;
    job.mpns = page->collect_mpn_choices();
    job.specifics = frame.session.specifics;
    job.vehicle = frame.session.vehicle;
    job.range = frame.session.range;
    job.item = *frame.session.chosen_part;
    job.smart_titles = setting::smart_titles.get();
    job.title_caps = setting::title_caps.get();
    job.member_entries = page->find_mpn_entries();
    const std::string description = listing_description(words.description);
    frame.show_waiting("Composing the title...");
    run_off_gui_thread<std::string>(
        frame.get_guard(), [job = std::move(job)] { return compose_title_of(job); },
        [serial = page->serial, description](mainframe& f, std::string& title) {
            wxCriticalSectionLocker lock(f.frame_lock);
            f.show_waiting(wxString());
            if (conditions_page_in_view(f, serial))
                f.show_listing_page(from_utf8(title), from_utf8(description));
        });
}

}

void mainframe::on_back(wxCommandEvent&)
{
    wxCriticalSectionLocker lock(frame_lock);
    if (!may_leave_listing_page())
        return;
    switch (back_step_for(view_of(*this))) {
    case back_step::vehicle_types:
        // Back to the home page leaves an MPN search.
        session.specifics.erase("Manufacturer Part Number");
        homepage::show_vehicle_types(context());
        break;
    case back_step::database_years:
        database_page::show_database_years(context());
        break;
    case back_step::makes:
        SetTitle(wxString::FromUTF8(programname));
        session.vehicle.make.clear();
        model_list_page::refresh_navigation(context());
        break;
    case back_step::make_tile:
        model_list_page::on_make_tile(context());   // without a tile
        break;
    case back_step::database_makes:
        session.vehicle.make.clear();
        database_page::show_database_makes(context());
        break;
    case back_step::database_models:
        session.vehicle.ranges.front().name.clear();
        database_page::show_models(context());
        break;
    case back_step::home: {
        wxCommandEvent home(wxEVT_TOOL, wxID_HOME);
        on_home(home);
        break;
    }
    case back_step::donor_panel:
        donor_vehicles_page::reopen_record(context(), get_custom_label());
        break;
    case back_step::variation_parts:
        session.variation_titles.Clear();
        session.specifics.clear();
        show_parts();
        break;
    case back_step::database_submodels: {
        const modelrange* range = chosen_range();
        const char code = vehicle_type_code(to_utf8(session.vehicle_type).c_str());
        const nlohmann::json& db = get_vehicles(false);
        if (database_has_submodels(db, code, range->firstyear, session.vehicle.make, range->name)) {
            database_page::show_submodels(context());
        } else {
            // The models page, in the state it leaves: no model chosen yet.
            session.range.reset();
            session.vehicle.ranges.front().name.clear();
            database_page::show_models(context());
        }
        break;
    }
    case back_step::model_tile:
        model_list_page::on_model_tile(context());
        break;
    case back_step::parts:
        session.chosen_part.reset();
        session.specifics.clear();
        show_parts();
        break;
    case back_step::conditions:
        // The listing page hands back what it collected (its pictures), once
        // the seller's queued picture edits are done.
        if (auto* page = dynamic_cast<listing_page*>(page_in_view())) {
            if (page->when_pictures_settled([this] {
                    wxCommandEvent again(wxEVT_TOOL);
                    on_back(again);
                }))
                break;
            session = page->session();
        }
        show_conditions(false);
        break;
    }
}

void mainframe::on_next(wxCommandEvent&)
{
    wxCriticalSectionLocker lock(frame_lock);
    const next_step step = next_step_for(view_of(*this));
    if (const char* message = next_message(step)) {
        wizard_message(message);
        return;
    }
    switch (step) {
    case next_step::all_makes:
        session.vehicle_type.clear();
        model_list_page::refresh_navigation(context());
        break;
    case next_step::donor_update:
        donor_vehicle_next(*this);
        break;
    case next_step::list_item:
        if (auto* page = dynamic_cast<listing_page*>(page_in_view()))
            page->list_item([this](const listing_session& submitted) {
                // Submitted: the model keeps what the assembly changed in
                // memory; no part is chosen any more and the next listing
                // starts empty.
                wxCriticalSectionLocker again(frame_lock);
                session.vehicle = submitted.vehicle;
                session.chosen_part.reset();
                session.variation_titles.Clear();
                session.specifics.clear();
                session.tag_specifics.clear();
                session.pictures.clear();
                if (!session.vehicle.keywords.empty()) {
                    show_parts();
                } else {
                    delete_page_in_view();
                    homepage::show_vehicle_types(context());
                }
            });
        break;
    case next_step::prepare_listing:
        conditions_next(*this);
        break;
    default:
        break;
    }
}
