// Back and Next of the listing wizard. Neither keeps a page history: each
// judges from the kind of page in view and the vehicle state which page
// comes before or after it (wizardsteps.h). Both run on the GUI thread under
// the frame lock.
#include "app/mainframe.h"

#include "app/checklist.h"
#include "app/donorpanel.h"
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

namespace {

wizard_view view_of(const mainframe& frame)
{
    wizard_view view;
    view.vehicle = &frame.current_model;
    view.range = frame.current_model.range_at(frame.current_range);
    view.part_chosen = !frame.current_part.title.empty();
    view.rideroster = read_registry_dword("Enable RideRoster", 0) != 0;
    view.donor_panel = frame.kind() == page_kind::donor_panel;
    view.variations = !frame.variation_titles.empty();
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
    if (read_registry_dword("Skip OEM Brand", 0) != 0)
        return true;
    const oem_answer answer = ask_keep_oem();
    if (!answer.keep)
        return false;
    if (answer.dont_show_again)
        write_registry_dword("Skip OEM Brand", 1);
    return true;
}

void donor_vehicle_next(mainframe& frame)
{
    const donor_fields fields = static_cast<donor_panel*>(frame.page_in_view())->fields();
    const donor_numbers numbers = donor_numbers_of(fields);
    frame.donor_speedo_mileage = numbers.speedo_mileage;
    frame.donor_purchase_price = numbers.purchase_price;
    update_donor_vehicle(fields, numbers);

    frame.specifics.clear();
    frame.show_parts();
}

// Next on the conditions page: the listing is prepared and its page built.
void conditions_next(mainframe& frame)
{
    frame.condition_rows = ticked_indexes(frame.conditions_list);
    frame.tag_rows = ticked_indexes(frame.tags_list);
    frame.damage_rows = ticked_indexes(frame.damages_list);
    if (frame.condition_rows.empty()) {
        wizard_message(condition_missing_message);
        return;
    }
    frame.price_factor = 1.0;

    ticked_rows ticked;
    ticked.conditions = row_hashes(frame.conditions_list, frame.condition_rows);
    ticked.damages = row_hashes(frame.damages_list, frame.damage_rows);
    ticked.tags = row_hashes(frame.tags_list, frame.tag_rows);
    tag_catalogue catalogue;
    catalogue.conditions = get_conditions();
    catalogue.damages = get_damages();
    catalogue.tags = get_tags();

    listing_word_sources sources;
    const wxString category = frame.current_part.category;
    sources.aspects = [category] {
        const std::string token = to_utf8(ebay::access_token());
        return ebay::get_aspects(token.c_str(), static_cast<unsigned>(leading_int(category)));
    };
    sources.keep_oem = keep_oem_brand;
    sources.failed = report_item_specifics_failure;
    const listing_words words =
        gather_listing_words(ticked, catalogue, frame.current_model.make, frame.specifics, sources);
    if (words.cancelled)
        return;
    if (words.condition)
        frame.current_condition = *words.condition;

    title_input in;
    in.words = words.title;
    in.mpns = frame.collect_mpn_choices();
    in.specifics = &frame.specifics;
    in.vehicle = &frame.current_model;
    in.range = frame.current_model.range_at(frame.current_range);
    in.item = &frame.current_part;
    in.smart_titles = read_registry_dword("Smart Titles", 0);
    in.title_caps = read_registry_dword("Title Caps", 0);
    in.mpn_vehicles = [&frame] { return mpn_vehicle_entries(frame.current_part.title); };
    in.member_entries = [&frame] { return frame.find_mpn_entries(); };
    in.fitment = lookup_fitment;
    const std::string title = compose_title(in);
    const std::string description = listing_description(words.description);

    // The conditions page goes with the hand-over.
    frame.conditions_list = nullptr;
    frame.tags_list = nullptr;
    frame.damages_list = nullptr;
    frame.show_listing_page(from_utf8(title), from_utf8(description));
}

}

void mainframe::on_back(wxCommandEvent&)
{
    wxCriticalSectionLocker lock(frame_lock);
    switch (back_step_for(view_of(*this))) {
    case back_step::vehicle_types:
        delete_page_in_view();
        show_vehicle_types();
        break;
    case back_step::database_years:
        show_database_years();
        break;
    case back_step::makes:
        SetTitle(wxString::FromUTF8(programname));
        current_model.make.clear();
        refresh_navigation();
        break;
    case back_step::make_tile:
        on_make_tile();   // without a tile
        break;
    case back_step::database_makes:
        current_model.make.clear();
        show_database_makes();
        break;
    case back_step::database_models:
        current_model.ranges.front().name.clear();
        show_models();
        break;
    case back_step::home: {
        wxCommandEvent home(wxEVT_TOOL, wxID_HOME);
        on_home(home);
        break;
    }
    case back_step::donor_panel: {
        const wxString name = get_custom_label();
        load_recent();
        show_tracker_record(name, &recent_vehicles[to_utf8(name)]);
        break;
    }
    case back_step::variation_parts:
        variation_titles.Clear();
        specifics.clear();
        show_parts();
        break;
    case back_step::database_submodels: {
        const modelrange* range = chosen_range();
        const char code = vehicle_type_code(to_utf8(vehicle_type).c_str());
        const nlohmann::json& db = get_vehicles(false);
        if (database_has_submodels(db, code, range->firstyear, current_model.make, range->name)) {
            show_submodels();
        } else {
            // The models page, in the state it leaves: no model chosen yet.
            current_range.reset();
            current_model.ranges.front().name.clear();
            show_models();
        }
        break;
    }
    case back_step::model_tile:
        on_model_tile();
        break;
    case back_step::parts:
        current_part.title.clear();
        specifics.clear();
        conditions_list = nullptr;
        tags_list = nullptr;
        damages_list = nullptr;
        show_parts();
        break;
    case back_step::conditions:
        // The listing page hands back what it collected (its pictures).
        if (auto* page = dynamic_cast<listing_page*>(page_in_view()))
            session = page->session();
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
        vehicle_type.clear();
        refresh_navigation();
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
                current_part.title.clear();
                variation_titles.Clear();
                specifics.clear();
                pictures.clear();
                if (!current_model.keywords.empty()) {
                    show_parts();
                } else {
                    delete_page_in_view();
                    show_vehicle_types();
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
