// The program's end waits for the changes at a peer under way outside an
// upload, within the uploads' bound: one finished within it reached its peer
// and nothing is written down; one still held past it is written down for
// the failure files, named as the seller knows it.
#include "app/heldchanges.h"
#include "app/programend.h"
#include "app/sellerwork.h"
#include "core/savequeue.h"
#include "core/savequeues.h"
#include "core/runninguploads.h"
#include "platform/background.h"
#include "platform/guithread.h"
#include "platform/httprequest.h"
#include "platform/httptransfers.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "support/deadline.h"
#include "support/loopback.h"
#include "support/stalledserver.h"
#include "support/tempsettings.h"
#include "support/threadhold.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace held_changes;

TEST(EndWaits, ChangesAtAPeerAreWaitedForOrWrittenDown)
{
    const std::vector<change_kind> kinds = every_kind();
    for (const change_kind& kind : kinds) {
        for (const bool past_the_bound : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (past_the_bound ? ": held past the bound" : ": released within it"));
            testing_support::temp_home home;
            testing_support::standin_fixture standin;
            const std::shared_ptr<held_change> change = kind.make(standin, home.path());
            std::thread worker([&] {
                try {
                    change->start();
                } catch (...) {
                }
            });
            ASSERT_TRUE(testing_support::eventually([&] { return change->waiting() == 1; }));

            platform::begin_application_end();
            if (past_the_bound) {
                EXPECT_FALSE(running_uploads::finish_before_end(std::chrono::milliseconds(50)));
                EXPECT_EQ(platform::take_untold_notices(), std::vector<std::string>{kind.named});
                change->release();
            } else {
                // Let go once the end has begun to wait (or is about to).
                std::atomic<bool> ending{false};
                std::thread releaser([&] {
                    testing_support::eventually([&] { return ending.load(); });
                    change->release();
                });
                ending = true;
                EXPECT_TRUE(running_uploads::finish_before_end(testing_support::fault_deadline));
                EXPECT_TRUE(change->reached());
                EXPECT_TRUE(platform::take_untold_notices().empty());
                releaser.join();
            }
            platform::end_application_end();
            worker.join();
        }
    }
}

// The program's last wait: work still reading a reply its peer holds, on a
// worker's thread (a price research reading eBay's page) or on the network
// threads (a download), is stopped and has ended when the end returns, so
// nothing of it reads what the program's end destroys; the stop tells no one.
// Work that no stop reaches is waited for no longer than the bound.
TEST(EndWaits, WorkStillReadingAReplyIsStoppedAndEndsBeforeTheProgram)
{
    enum class worker { request_on_its_thread, request_on_the_network_threads, upload_given_up, no_transfer };
    struct row {
        const char* name;
        worker kind;
    };
    // Well below the time the peer holds its reply (it answers on its own
    // after 20 seconds): only a stop ends the request within it.
    const std::chrono::milliseconds bound{3000};
    const std::chrono::milliseconds short_bound{300};
    for (const row r : {row{"a request on a worker's thread", worker::request_on_its_thread},
                        row{"a request on the network threads", worker::request_on_the_network_threads},
                        row{"an upload given up at its bound", worker::upload_given_up},
                        row{"work without a transfer", worker::no_transfer}}) {
        SCOPED_TRACE(r.name);
        testing_support::temp_home home;
        testing_support::stalled_server peer;
        peer.hold("/sch/i.html", "<html><body>sold</body></html>", "text/html");
        const int port = std::stoi(peer.base_url().substr(peer.base_url().rfind(':') + 1));
        auto ended = std::make_shared<std::atomic<bool>>(false);
        auto hold = std::make_shared<testing_support::thread_hold>();
        const auto held_request = [port] {
            auto request = std::make_unique<HttpRequest>("127.0.0.1", "/sch/i.html", true);
            request->port = port;
            return request;
        };
        std::thread upload;
        switch (r.kind) {
        case worker::upload_given_up:
            // An upload's own thread, which no count of background work holds.
            upload = std::thread([ended, held_request] {
                running_upload_entry entry("Honda fender");
                try {
                    held_request()->send();
                } catch (...) {
                }
                *ended = true;
            });
            break;
        case worker::request_on_its_thread:
            platform::run_in_background([ended, held_request] {
                try {
                    held_request()->send();
                } catch (...) {
                }
                *ended = true;
            });
            break;
        case worker::request_on_the_network_threads:
            held_request().release()->send_async([ended](HttpRequest*, const std::string&) { *ended = true; },
                                                 [ended](HttpRequest*, const std::string&) { *ended = true; });
            break;
        case worker::no_transfer:
            platform::run_in_background([ended, hold] {
                hold->wait();
                *ended = true;
            });
            break;
        }
        ASSERT_TRUE(testing_support::eventually([&] { return peer.waiting() == 1 || hold->reached.load(); }));

        platform::begin_application_end();
        const auto began = std::chrono::steady_clock::now();
        const bool all_ended = finish_background_work_at_end(r.kind == worker::no_transfer ? short_bound : bound);
        const auto took = std::chrono::steady_clock::now() - began;
        if (r.kind == worker::no_transfer) {
            EXPECT_FALSE(all_ended);
            EXPECT_LT(took, 10 * short_bound);
            hold->release();
            platform::wait_for_background_work();
        } else {
            EXPECT_TRUE(all_ended);
            EXPECT_TRUE(ended->load()) << "the work ended before the end returned";
            EXPECT_TRUE(platform::background_work_idle());
            EXPECT_TRUE(platform::http_transfers::current().wait_idle(std::chrono::milliseconds(0)));
            EXPECT_TRUE(platform::take_untold_notices().empty());
            EXPECT_TRUE(running_uploads::wait_until_none(std::chrono::milliseconds(0)));
        }
        if (upload.joinable())
            upload.join();
        platform::http_transfers::current().allow();
        platform::end_application_end();
    }
}

// The program's last word holds all that its end could not tell, whenever
// in the end it came: an upload left undone (before the saves' wait), a
// save the server had not taken, the seller's work the end cut off
// (written down after the saves' wait) and a failure of work the last wait
// let finish. The steps run in the program's order.
TEST(EndWaits, TheLastWordHoldsWhatEveryStepOfTheEndLeftUntold)
{
    testing_support::temp_home home;
    const std::string request_file = home.path() + "/cwd/last_failed_request.xml";
    const std::string reply_file = home.path() + "/cwd/last_failed_reply.xml";
    save_queue& queue = save_queues::current().get<save_queue>(
        "end-test", [] { return std::make_unique<save_queue>("the end's test"); });
    testing_support::thread_hold held_save;
    save_queue::job save;
    save.what = "the tag list";
    save.send = [&held_save]() -> std::optional<std::string> {
        held_save.wait();
        return std::nullopt;
    };
    queue.push(save);
    ASSERT_TRUE(testing_support::eventually([&] { return held_save.reached.load(); }));

    platform::begin_application_end();
    platform::show_message("The upload of \"Caliper\" did not finish.");
    EXPECT_FALSE(finish_saves_before_end(save_queues::current(), std::chrono::milliseconds(0)));
    write_down_at_end("\"Fender\" was not listed");
    write_down_open_work();
    held_save.release();
    platform::run_in_background([] { platform::show_message("The price research of \"Mirror\" failed."); });
    platform::wait_for_background_work();
    EXPECT_FALSE(platform::write_down_untold_notices());
    platform::end_application_end();

    const std::string listed = testing_support::read_file(request_file);
    const std::string reply = testing_support::read_file(reply_file);
    for (const char* text : {"The upload of \"Caliper\" did not finish.", "Not saved to the server: the tag list.",
                             "\"Fender\" was not listed", "The price research of \"Mirror\" failed."}) {
        EXPECT_NE(listed.find(text), std::string::npos) << text << "\n" << listed;
        EXPECT_NE(reply.find(text), std::string::npos) << text << "\n" << reply;
    }
    EXPECT_TRUE(platform::take_untold_notices().empty());
}
