// The demo catalogue that scripts/run shows: every vehicle type a seller
// works on leads to a full parts page, and every demo part number leads to
// its part.
#include "app/mpnsearch.h"
#include "app/partfilter.h"
#include "core/mpndatabase.h"
#include "core/partjson.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "platform/httprequest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The stand-in on the demo catalogue itself, not on the tests' own.
struct demo_env {
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    // Serves the demo catalogue's own data directory, so these checks cover what the demo run
    // shows and not the tests' fixtures.
    standin::server server{STANDIN_DATA_DIR};
    demo_env()
    {
        // Started before its URL is stored, since the port is only known once the server runs.
        server.start();
        write_registry_string(wxString::FromUTF8(server.base_url()), "Server URL");
        // Cleared here and in the destructor, so part-number data held from another test or from
        // this demo server is not reused.
        reset_mpn_for_tests();
    }
    ~demo_env()
    {
        reset_mpn_for_tests();
        server.stop();
    }
    // One plain request to the loopback server's port; `status`, when given, receives the reply's
    // status code after the send.
    std::string get(const std::string& path, unsigned* status = nullptr)
    {
        HttpRequest request("127.0.0.1", path, true);
        request.port = server.port();
        std::string reply = request.send();
        if (status)
            *status = request.status_code();
        return reply;
    }
    std::vector<part> templates() { return read_parts_json(get("/parts.json")); }
};

// `filter_parts` yields indexes into `parts`, so the titles come back in the order the filter
// lists them.
std::vector<std::string> listed(std::vector<part>& parts, const part_filter& filter)
{
    std::vector<std::string> titles;
    for (std::size_t i : filter_parts(parts, filter))
        titles.push_back(parts[i].title.utf8_string());
    return titles;
}

}

TEST(DemoCatalogue, EveryVehicleTypeListsASellersUsualParts)
{
    demo_env env;
    auto parts = env.templates();
    for (const char* type : {"Sportbike", "Cruiser", "Chopper", "Dirtbike", "Scooter", "ATV", "UTV", "Car", "Truck"}) {
        part_filter filter;
        filter.part_group = type;
        const auto titles = listed(parts, filter);
        // Each vehicle type must list from 20 to 42 parts.
        EXPECT_GE(titles.size(), 20u) << type;
        EXPECT_LE(titles.size(), 42u) << type;
    }
    // Each template's picture is served, and small.
    for (const part& p : parts) {
        // Templates without a picture are skipped.
        if (p.image.empty())
            continue;
        unsigned status = 0;
        const std::string bytes = env.get("/media/" + p.image.utf8_string(), &status);
        EXPECT_EQ(status, 200u) << p.image;
        // `rfind("BM", 0) == 0` holds only when the reply starts with the bitmap signature.
        EXPECT_EQ(bytes.rfind("BM", 0), 0u) << p.image;
        EXPECT_LT(bytes.size(), 16000u) << p.image;
    }
}

TEST(DemoCatalogue, EveryDemoPartNumberLeadsToItsPart)
{
    demo_env env;
    auto parts = env.templates();
    // The file is read straight from disk, so the numbers are known without the server's help.
    std::ifstream in(std::string(STANDIN_DATA_DIR) + "/mpn2part.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto numbers = nlohmann::json::parse(text.str());
    // At least three part numbers, so the loop below cannot pass by checking nothing.
    ASSERT_GE(numbers.size(), 3u);
    for (const auto& [mpn, records] : numbers.items()) {
        SCOPED_TRACE(mpn);
        // What the home page's MPN search does, then the parts page.
        const nlohmann::json reply = fetch_mpn_part(from_utf8(mpn));
        part_filter filter;
        filter.part_group = mpn_reply_vehicle(reply);
        EXPECT_FALSE(filter.part_group.empty());
        for (const auto& record : reply) {
            const std::string name = record.at("part").get<std::string>();
            // Each part a number names needs its own database entry, and its by-part file must
            // contain that number.
            EXPECT_FALSE(get_mpn_database(name.c_str())->empty()) << name;
            EXPECT_NE(env.get("/media/mpn/by-part/" + name + ".json").find(mpn), std::string::npos) << name;
            filter.mpn_parts.insert(from_utf8(name));
        }
        const auto titles = listed(parts, filter);
        EXPECT_FALSE(titles.empty());
        for (const auto& name : filter.mpn_parts)
            EXPECT_NE(std::find(titles.begin(), titles.end(), name.utf8_string()), titles.end()) << name;
    }
    // The message after `<<` is built only when the check fails, so `front()` is never called on
    // an empty list.
    EXPECT_TRUE(env.notices.texts().empty()) << env.notices.texts().front();
}
