// Start-up fetches the vehicles database in the background, so that the
// first vehicle page finds it ready.
#include "app/appenv.h"
#include "core/settings.h"
#include "core/vehicles.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

using namespace std::chrono_literals;

// The server's reply is held on a promise, so the test can see whether start_vehicles_download
// returns before the download ends and whether parsed_vehicles answers without waiting for it.
TEST(VehiclesPrefetch, StartUpDownloadsOffTheCallingThread)
{
    testing_support::temp_home home;
    // Clears any database cached by an earlier test; otherwise get_vehicles could succeed without
    // ever asking the server.
    reset_vehicles_for_tests();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> asked{0};
    testing_support::loopback_server maker;
    maker.http().Get("/media/vehicles.json", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        // Keeps the request in flight until release is set, with 10 seconds as the limit, so the
        // checks below run while the download is still held.
        released.wait_for(10s);
        res.set_content(R"({"S":{"2021":{"Honda":{"Grom":{"":{"title":"Honda Grom","keywords":"grom"}}}}}})",
                        "application/json");
    });
    maker.start();
    write_registry_string(wxString::FromUTF8(maker.base_url()), "Server URL");

    app_env env;
    const auto t0 = std::chrono::steady_clock::now();
    env.start_vehicles_download();
    // The 2-second bound is well under the 10-second hold, so passing means the call did not wait
    // for the reply.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);   // the reply is still held back
    EXPECT_TRUE(testing_support::eventually([&] { return asked != 0; }));
    EXPECT_EQ(asked, 1);
    // What the GUI thread asks first never waits for the held download.
    const auto t1 = std::chrono::steady_clock::now();
    EXPECT_EQ(parsed_vehicles(), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - t1, 1s);
    // Lets the reply go; get_vehicles then waits on this same download, and asked staying 1 shows
    // it started no second request.
    release.set_value();

    const vehicles_database db = get_vehicles(false);   // waits for the download, asks nothing more
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->at("S").at("2021").at("Honda").at("Grom").at("").at("title"), "Honda Grom");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(parsed_vehicles(), db);
    // Leaves the cache empty for later tests.
    reset_vehicles_for_tests();
}

// Nothing listens on an unused port, so the download fails; a caller of get_vehicles must still
// come back, by returning or throwing, and not wait forever on it.
TEST(VehiclesPrefetch, AFailedDownloadGivesTheGateBack)
{
    testing_support::temp_home home;
    reset_vehicles_for_tests();
    write_registry_string(wxString::Format("http://127.0.0.1:%d", testing_support::unused_port()), "Server URL");
    app_env env;
    env.start_vehicles_download();
    // Runs on its own thread, so a hang shows up as a timeout instead of blocking the test;
    // exceptions are swallowed because only coming back is checked.
    auto later = std::async(std::launch::async, [] {
        try {
            get_vehicles(false);
        } catch (const std::exception&) {
        }
    });
    EXPECT_EQ(later.wait_for(30s), std::future_status::ready);
    reset_vehicles_for_tests();
}
