// The stand-in's vehicle-page endpoints: the MPN lookup, the recent donor
// vehicles and their updates.
#include "platform/httprequest.h"
#include "standinget.h"
#include "support/loopback.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

}

TEST(StandinVehicles, MpnLookupKnowsTheDemoNumbers)
{
    testing_support::standin_fixture standin;
    // A known part number gives a JSON array with one match naming the part and the vehicle.
    auto found = nlohmann::json::parse(standin_get(standin, "/mpn2part/16100-MEN-A71/"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["part"], "Carburetor");
    EXPECT_EQ(found[0]["vehicle"], "Dirtbike");
    // An unknown number, here one with an encoded slash, gives an empty array.
    EXPECT_EQ(nlohmann::json::parse(standin_get(standin, "/mpn2part/a%2Fb/")), nlohmann::json::array());
}

// The update changes what recent.json returns for the rest of the fixture's run.
TEST(StandinVehicles, UpdatesChangeTheRecentVehiclesForTheRun)
{
    testing_support::standin_fixture standin;
    auto recent = nlohmann::json::parse(standin_get(standin, "/recent.json"));
    ASSERT_GE(recent.size(), 3u);
    EXPECT_EQ(recent[0]["bike_name"], "Blue CBR");

    HttpRequest update("127.0.0.1", "/updatebike", true);
    update.port = standin.port();
    // The update finds the vehicle by bike_name and sends every value as text, the price with six
    // decimals.
    update.set_multipart({{"bike_name", "Blue CBR"},
                          {"purchase_price", "1750.250000"},
                          {"year", "2006"},
                          {"speedo_mileage", "22000"},
                          {"title_mileage", "21999"},
                          {"video_url", ""}});
    EXPECT_EQ(update.send(), "ok");
    recent = nlohmann::json::parse(standin_get(standin, "/recent.json"));
    // The stored values are read back as JSON numbers. A field the update did not send, such as
    // make, keeps its value.
    EXPECT_EQ(recent[0]["purchase_price"], 1750.25);   // kept to the cent
    EXPECT_EQ(recent[0]["year"], 2006);
    EXPECT_EQ(recent[0]["speedo_mileage"], 22000);
    EXPECT_EQ(recent[0]["title_mileage"], 21999);
    EXPECT_EQ(recent[0]["make"], "Honda");

    HttpRequest nameless("127.0.0.1", "/updatebike", true);
    nameless.port = standin.port();
    nameless.set_multipart({{"year", "2006"}});
    nameless.send();
    // Without bike_name the update is refused with 400.
    EXPECT_EQ(nameless.status_code(), 400u);
}
