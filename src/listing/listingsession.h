#pragma once
// What the user chose for the listing in preparation. One value travels from
// page to page: each page is given it, and hands it on (or back, on Back)
// with its own choices added. Plain data; any thread may hold a copy.
#include "core/model.h"
#include "core/money.h"
#include "core/part.h"
#include "core/tag.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct listing_session {
    // The vehicle: the model and its chosen line (empty = none chosen).
    model vehicle;
    range_index range;
    // The model year chosen on the road (0: none). The "Year" setting keeps
    // the last one for the next start.
    int year = 0;
    // The vehicle type tile the road started from, and the parts group in view.
    wxString vehicle_type;
    wxString part_group;

    // The donor vehicle of the tracker road.
    money donor_purchase_price;
    int donor_speedo_mileage = 0;

    // The part template chosen on the parts page (a copy); none until one is.
    std::optional<part> chosen_part;
    // The variation drill-down of the parts page: the titles and groups of
    // the opened template's variations (empty: none), which Back restores.
    wxArrayString variation_titles;
    wxArrayString variation_groups;

    // The eBay condition of the ticked condition row, and the ticked rows
    // of the three lists (indexes, ascending), which Back restores.
    tag condition;
    std::vector<int> condition_rows;
    std::vector<int> tag_rows;
    std::vector<int> damage_rows;
    double price_factor = 1.0;

    // Item specifics of the listing, and the pictures collected (at most 24).
    std::map<wxString, wxString> specifics;
    // The specifics the ticked tags gave at the last Next of the conditions
    // page: they come from the tags again, never from a remembered row.
    std::map<wxString, wxString> tag_specifics;
    std::vector<wxString> pictures;
    // The file the seller added for each picture (the picture itself, or the
    // seller's own file a copy in the photos folder was made from), so that
    // the page still knows that file after Back and Next.
    std::vector<wxString> picture_sources;

    // The UUID of the listing in preparation, which every AddItem of it
    // carries, so that eBay lists the part once however often it is sent:
    // taken from the history record a listing is sent again from, or drawn
    // when the listing page first opens for a part; it stays through Back
    // and Next (also Back to the parts and the same part chosen again) and
    // goes when another part or vehicle is chosen or the listing is
    // submitted. Empty until then.
    std::string listing_uuid;
    // The listing the UUID belongs to: listing_identity() when it was taken.
    std::string listing_uuid_of;
    // An AddItem carried the UUID already (it came from the record of a
    // listing sent before): whether that try listed the part may not be
    // known, and the UUID is what keeps eBay from listing it twice. It stays
    // through a correction of the vehicle or its years and a renamed
    // template, and goes only when the seller chooses another part template.
    bool listing_uuid_sent = false;
    // The part template it was sent with: the title and server id the record
    // names, and the template chosen when the UUID was taken (its record
    // stays through a rename).
    wxString listing_uuid_part_title;
    std::uint64_t listing_uuid_part_record = 0;
    int listing_uuid_part_id = 0;

    // The listing chosen, as one text: the part's title and the vehicle's
    // models and years.
    std::string listing_identity() const;
    // `uuid` becomes the UUID of the listing now chosen.
    void take_listing_uuid(std::string uuid);
    // `uuid`, which an AddItem of the listing sent with the part template
    // named `part_title` and `part_id` (0: not known) carried, becomes the
    // UUID of the listing now chosen.
    void take_sent_listing_uuid(std::string uuid, const wxString& part_title, int part_id);
    // The UUID goes when it belongs to another listing than the one chosen;
    // one that was sent, only when another part template is chosen.
    void drop_uuid_of_another_listing();

    // `vehicle` becomes m, with no model line chosen.
    void set_current_model(const model& m);
    // The year becomes `chosen`, which the "Year" setting keeps.
    void choose_year_setting(int chosen);
};
