// The tests' own changes of the environment wait until no transfer and no
// background work of an earlier window runs: libcurl reads the proxy
// variables as each transfer starts, and getenv takes no lock.
#include "platform/httprequest.h"
#include "platform/offthread.h"
#include "support/environment.h"
#include "support/stalledserver.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace {

// Something that runs off the test's thread until release() is called.
struct running_work {
    // Names the kind of work for SCOPED_TRACE and the failure message.
    const char* name;
    // Starts the work; returns once it runs.
    std::function<void(testing_support::stalled_server&, std::promise<void>& gate)> start;
};

}

TEST(TestEnvironment, AChangeWaitsUntilNoTransferAndNoBackgroundWorkRuns)
{
    const running_work rows[] = {
        {"a transfer under way",
         [](testing_support::stalled_server& server, std::promise<void>&) {
             // The server holds its answer to "/slow", so the transfer stays open until release().
             server.hold("/slow", "late");
             auto* request = new HttpRequest("127.0.0.1", "/slow", true);
             request->port = std::stoi(server.base_url().substr(server.base_url().rfind(':') + 1));
             request->quiet = true;
             request->send_async([](HttpRequest*, const std::string&) {}, [](HttpRequest*, const std::string&) {});
             // The transfer counts as under way only once the server holds its request.
             ASSERT_TRUE(testing_support::eventually([&] { return server.waiting() == 1; }));
         }},
        {"background work",
         [](testing_support::stalled_server&, std::promise<void>& gate) {
             std::atomic<bool> began{false};
             // The task blocks on the gate's shared future until the loop sets it, keeping the
             // background work running.
             platform::run_in_background([&began, wait = gate.get_future().share()] {
                 began = true;
                 wait.wait();
             });
             ASSERT_TRUE(testing_support::eventually([&] { return began.load(); }));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::stalled_server server;
        std::promise<void> gate;
        row.start(server, gate);

        // released turns true only after the changer has entered, so the changer reads true only
        // if its change waited until the work was let go.
        std::atomic<bool> released{false};
        std::atomic<bool> entered{false};
        std::promise<bool> released_when_changed;
        auto changed = released_when_changed.get_future();
        std::thread changer([&] {
            entered = true;
            testing_support::scoped_environment value("PARTWRIGHT_TEST_CHANGE", "1");
            released_when_changed.set_value(released.load());
        });
        // The changer must already be trying its change while the work still runs.
        ASSERT_TRUE(testing_support::eventually([&] { return entered.load(); }));
        released = true;
        server.release();
        gate.set_value();
        // Fails instead of hanging when the change never gets through.
        ASSERT_EQ(changed.wait_for(testing_support::fault_deadline), std::future_status::ready);
        EXPECT_TRUE(changed.get()) << "the environment changed while " << row.name << " ran";
        changer.join();
        // The variable is unset again once the changer's scoped_environment has ended.
        EXPECT_EQ(std::getenv("PARTWRIGHT_TEST_CHANGE"), nullptr);
        // No thread may still read the environment when the next row starts.
        EXPECT_TRUE(testing_support::wait_until_no_thread_reads_the_environment());
    }
}
