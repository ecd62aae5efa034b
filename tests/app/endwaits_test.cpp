// The program's end waits for the changes at a peer under way outside an
// upload, within the uploads' bound: one finished within it reached its peer
// and nothing is written down; one still held past it is written down for
// the failure files, named as the seller knows it.
#include "app/heldchanges.h"
#include "core/runninguploads.h"
#include "platform/guithread.h"
#include "platform/notices.h"
#include "support/deadline.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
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
