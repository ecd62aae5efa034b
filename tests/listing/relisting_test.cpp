// "Try again": the session a history record opens the listing page with.
#include "listing/relisting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

TEST(Relisting, TheRecordsPartVehicleAndPicturesWhereTheCatalogueHoldsThem)
{
    part caliper;
    caliper.title = "Front Brake Caliper";
    caliper.category = "33564";
    part fender;
    fender.title = "Rear Fender";
    model cbr;
    cbr.make = "Honda";
    cbr.ranges.push_back({"CBR600RR", "", 2003, 2004});
    cbr.ranges.push_back({"CBR600RR", "ABS", 2009, 2012});

    history_listing record;
    record.part = "Front Brake Caliper";
    record.make = "Honda";
    record.models = wxString::FromUTF8(cbr.models_text());
    record.years = "2009-2012";
    record.pictures = {"/photos/a.jpg", "/photos/b.jpg"};

    listing_session current;
    current.vehicle_type = "Sportbike";
    current.specifics["Brand"] = "Honda";
    current.tag_rows = {1, 2};
    const listing_session s = session_from_history(current, record, {fender, caliper}, {cbr});
    EXPECT_EQ(s.chosen_part->title, "Front Brake Caliper");
    EXPECT_EQ(s.chosen_part->category, "33564");
    ASSERT_EQ(s.vehicle.ranges.size(), 1u);
    EXPECT_EQ(s.vehicle.ranges[0].submodel, "ABS");
    EXPECT_EQ(s.range, range_index{0});
    EXPECT_EQ(s.pictures, record.pictures);
    EXPECT_EQ(s.vehicle_type, "Sportbike");   // the road stays
    EXPECT_TRUE(s.specifics.empty());
    EXPECT_TRUE(s.tag_rows.empty());

    // A part and vehicle the catalogue lost: the current ones stay.
    history_listing gone = record;
    gone.part = "Sidecar";
    gone.models = "Goldwing";
    current.chosen_part = fender;
    const listing_session kept = session_from_history(current, gone, {fender, caliper}, {cbr});
    EXPECT_EQ(kept.chosen_part->title, "Rear Fender");
    EXPECT_TRUE(kept.vehicle.ranges.empty());
    EXPECT_EQ(kept.pictures, record.pictures);
}

// The UUID of a listing sent before ("Try again" of its record) stays with it
// through a correction of the vehicle's years, another vehicle and a renamed
// template: the part may be on eBay already, and only that UUID keeps eBay
// from listing it twice. It goes when the seller chooses another part
// template. A UUID no AddItem carried yet goes with any change.
TEST(Relisting, TheUuidOfASentListingGoesOnlyWithAnotherPartTemplate)
{
    part headlight;
    headlight.title = "Headlight";
    headlight.id = 41;
    part muffler;
    muffler.title = "Muffler";
    model cbr;
    cbr.make = "Honda";
    cbr.ranges.push_back({"CBR600RR", "", 2003, 2004});
    model vtx;
    vtx.make = "Honda";
    vtx.ranges.push_back({"VTX1300", "R", 2004, 2008});

    history_listing record;
    record.part = "Headlight";
    record.make = "Honda";
    record.models = wxString::FromUTF8(cbr.models_text());
    record.years = "2003-2004";
    record.uuid = "0123456789abcdef0123456789abcdef";

    const struct {
        const char* change;
        std::function<void(listing_session&)> apply;
        bool kept_when_sent;
    } rows[] = {
        {"nothing", [](listing_session&) {}, true},
        {"the years corrected", [](listing_session& s) { s.vehicle.ranges[0].lastyear = 2005; }, true},
        {"the template renamed", [](listing_session& s) { s.chosen_part->title = "Head Light"; }, true},
        {"the renamed template as the catalogue gives it again",
         [&](listing_session& s) {
             part renamed = headlight;
             renamed.record = part::new_record();
             renamed.title = "Head Light";
             s.chosen_part = renamed;
         },
         true},
        {"another vehicle", [&](listing_session& s) { s.set_current_model(vtx); }, true},
        {"another part template", [&](listing_session& s) { s.chosen_part = muffler; }, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.change);
        listing_session sent = session_from_history({}, record, {muffler, headlight}, {cbr});
        ASSERT_EQ(sent.listing_uuid, record.uuid);
        r.apply(sent);
        sent.drop_uuid_of_another_listing();
        EXPECT_EQ(sent.listing_uuid == record.uuid, r.kept_when_sent);

        // The same listing, its UUID drawn on the page and not sent yet.
        listing_session drawn = session_from_history({}, record, {muffler, headlight}, {cbr});
        drawn.take_listing_uuid("fedcba9876543210fedcba9876543210");
        r.apply(drawn);
        drawn.drop_uuid_of_another_listing();
        EXPECT_EQ(drawn.listing_uuid.empty(), std::string(r.change) != "nothing");
    }
}

// A template renamed before "Try again" is found by the server id its record
// keeps, and is the listing's part: chosen again, it keeps the UUID.
TEST(Relisting, ATemplateRenamedBeforeTryAgainIsFoundByItsId)
{
    part renamed;
    renamed.title = "Head Light";
    renamed.id = 41;
    part other;
    other.title = "Headlight";   // another template has the old title now
    other.id = 42;
    history_listing record;
    record.part = "Headlight";
    record.part_id = 41;
    record.uuid = "0123456789abcdef0123456789abcdef";
    listing_session s = session_from_history({}, record, {other, renamed}, {});
    ASSERT_TRUE(s.chosen_part);
    EXPECT_EQ(s.chosen_part->id, 41);
    part again = renamed;   // as a fresh catalogue gives it
    again.record = part::new_record();
    s.chosen_part = again;
    s.drop_uuid_of_another_listing();
    EXPECT_EQ(s.listing_uuid, record.uuid);

    // A record without the id: its title.
    record.part_id = 0;
    EXPECT_EQ(session_from_history({}, record, {renamed, other}, {}).chosen_part->id, 42);
}
