#include "editors/modeltitle.h"
#include "core/model.h"
#include "core/part.h"
#include "core/settings.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

namespace {

// Builds a model whose make is Honda and whose ranges are given, which is why every expected text
// carries Honda.
model honda(std::vector<modelrange> ranges)
{
    model m;
    m.make = "Honda";
    m.ranges = std::move(ranges);
    return m;
}

}

TEST(ModelAutoFill, TitleFromTheFirstRange)
{
    struct row {
        std::vector<modelrange> ranges;
        const char* title;
    };
    // The title takes its years from the first range only, so the VTX1300 row shows 04-09 and not
    // 90-20, while every range's model and submodel are joined with a slash; a single year shows
    // once, and a "--" submodel adds nothing.
    const row rows[] = {
        {{{"CBR600RR", "", 2005, 2007}}, "05-07 Honda CBR600RR"},
        {{{"CBR600RR", "--", 1999, 1999}}, "99 Honda CBR600RR"},
        {{{"VTX1300", "C", 2004, 2009}, {"VTX1300", "R", 1990, 2020}}, "04-09 Honda VTX1300 C/VTX1300 R"},
        {{{"X", "", 2000, 2009}}, "00-09 Honda X"},
    };
    for (const row& r : rows)
        EXPECT_EQ(auto_fill_title(honda(r.ranges)), r.title);
}

TEST(ModelAutoFill, SearchListsShortYearsThenFullYearsWithinTheLimit)
{
    struct row {
        std::vector<modelrange> ranges;
        const char* search;
    };
    // Short years come first, then full years, up to a limit: 2000 to 2015 keeps all 16 short
    // years but full years only to 2009, and 1970 to 2019 stops at 01 with no full year. A first
    // year after the last gives empty brackets.
    const row rows[] = {
        {{{"CBR600RR", "", 2005, 2007}}, "(05,06,07,2005,2006,2007) Honda CBR600RR"},
        {{{"CBR600RR", "", 2000, 2015}},
         "(00,01,02,03,04,05,06,07,08,09,10,11,12,13,14,15,2000,2001,2002,2003,2004,2005,2006,2007,2008,2009) "
         "Honda CBR600RR"},
        {{{"CBR600RR", "", 1970, 2019}},
         "(70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,97,98,99,00,01) "
         "Honda CBR600RR"},
        {{{"X", "", 2009, 2008}}, "() Honda X"},
        // Overlapping ranges give each year once.
        {{{"A", "", 2001, 2002}, {"B", "", 2002, 2003}}, "(01,02,03,2001,2002,2003) Honda A/B"},
    };
    for (const row& r : rows)
        EXPECT_EQ(auto_fill_search(honda(r.ranges)), r.search);
}

TEST(ModelLookups, VehicleTypesInFirstSeenOrder)
{
    std::vector<part> parts(3);
    parts[0].group = "Motorcycle,ATV";
    parts[1].group = "Car";
    parts[2].group = "ATV,Motorcycle,car";
    const wxArrayString names = vehicle_type_names(parts);
    EXPECT_EQ(std::vector<wxString>(names.begin(), names.end()),
              (std::vector<wxString>{"Motorcycle", "ATV", "Car", "car"}));
}

TEST(ModelLookups, UnionOverTheVehicleTypesAndNoneWithoutToken)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
    const auto asked = [&] { return standin.server().received("/sell/metadata/v1/compatibilities/get_compatibility_property_values").size(); };

    EXPECT_TRUE(compatibility_lookup("", "", std::nullopt).empty());
    EXPECT_EQ(asked(), 0u);

    set_ebay_access_token("token");
    const std::set<wxString> makes = compatibility_lookup("", "", std::nullopt);
    EXPECT_EQ(asked(), 5u);   // 6763 is never asked
    EXPECT_TRUE(makes.count("Honda"));
    EXPECT_TRUE(makes.count("Yamaha"));
    EXPECT_EQ(compatibility_lookup("Honda", "VTX1300", std::nullopt), (std::set<wxString>{"C", "R", "S"}));
    EXPECT_EQ(compatibility_lookup("Honda", "VTX1300", wxString("S")),
              (std::set<wxString>{"2003", "2004", "2005", "2006", "2007"}));
}
