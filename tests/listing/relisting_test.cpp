// "Try again": the session a history record opens the listing page with.
#include "listing/relisting.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(s.chosen_part.title, "Front Brake Caliper");
    EXPECT_EQ(s.chosen_part.category, "33564");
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
    EXPECT_EQ(kept.chosen_part.title, "Rear Fender");
    EXPECT_TRUE(kept.vehicle.ranges.empty());
    EXPECT_EQ(kept.pictures, record.pictures);
}
