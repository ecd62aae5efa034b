#include "pictures/pictureworker.h"
#include "support/threadhold.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

// A worker that goes while an edit runs returns at once; the edit and the
// edits queued behind it that must finish still run to their end, the work
// that may be dropped does not.
TEST(PictureWorker, GoesWithoutWaitingAndFinishesTheSellersEdits)
{
    testing_support::thread_hold hold;
    std::atomic<int> edits{0};
    std::atomic<int> previews{0};
    auto worker = std::make_unique<picture_worker>();
    worker->post([&] {
        hold.wait();
        ++edits;
    }, picture_worker::when_closing::finish);
    worker->post([&] { ++previews; }, picture_worker::when_closing::drop);
    worker->post([&] { ++edits; }, picture_worker::when_closing::finish);
    ASSERT_TRUE(testing_support::eventually([&] { return hold.reached.load(); }));

    EXPECT_TRUE(testing_support::finishes([&] { worker.reset(); }))
        << "the worker waited for the running edit";
    EXPECT_EQ(edits, 0);
    hold.release();
    picture_worker::wait_for_finishing();
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(previews, 0);
}
