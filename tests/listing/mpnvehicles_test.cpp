// The smart title's vehicles from the part's MPN database on the stand-in.
#include "listing/mpnvehicles.h"
#include "listing/title.h"

#include "core/model.h"
#include "core/mpndatabase.h"
#include "core/part.h"
#include "core/settings.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

TEST(MpnVehicles, SmartTitleFromTheDemoDatabase)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
    reset_mpn_for_tests();

    const auto entries = mpn_vehicle_entries("Front Brake Caliper");
    // The first of the demo database's 21 entries is stored lower-cased and carries both of its
    // numbers as a set.
    ASSERT_EQ(entries.size(), 21u);
    EXPECT_EQ(entries.front().make, "honda");
    EXPECT_EQ(entries.front().model, "cbr600rr");
    EXPECT_EQ(entries.front().year, 2003);
    EXPECT_EQ(entries.front().numbers, (std::set<wxString>{"45100-MEE-013", "45150-MEE-013"}));

    model vehicle;
    vehicle.make = "Honda";
    vehicle.ranges = {{"CBR600RR", "", 2005, 2005}};
    part caliper;
    caliper.title = "Front Brake Caliper";
    caliper.listing_title = "Front Brake Caliper";
    std::map<wxString, wxString> specifics;
    title_input in;
    in.vehicle = &vehicle;
    in.range = &vehicle.ranges[0];
    in.item = &caliper;
    in.specifics = &specifics;
    in.smart_titles = 1;
    in.title_caps = 2;
    in.mpns = {"45150-MEE-013"};
    // The entries are handed over as a callable, so the title fetches them only when it needs the
    // vehicles.
    in.mpn_vehicles = [] { return mpn_vehicle_entries("Front Brake Caliper"); };
    // The vehicle's range is 2005 alone, but the years 03-06 come from the database entries that
    // carry the chosen number.
    EXPECT_EQ(compose_title(in), "03-06 HONDA CBR600RR FRONT BRAKE CALIPER 45150-MEE-013");

    // Numbers of two makes' entries name both; the second number no longer fits.
    in.mpns = {"45150-MEE-013", "2C0-2580U-10-00"};
    // With this setting the makes and models keep the lower case they are stored in. Only the last
    // number is shown, because the first no longer fits.
    in.title_caps = 0;
    EXPECT_EQ(compose_title(in), "03-06 honda cbr600rr 06-16 yamaha yzf-r6 Front Brake Caliper 2C0-2580U-10-00");
    reset_mpn_for_tests();
}
