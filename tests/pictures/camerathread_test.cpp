#include "pictures/camerathread.h"

#include "support/deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

using namespace std::chrono_literals;

TEST(CameraThread, TheEndRunsTheJobsQueuedBeforeItAndTakesNoMore)
{
    camera_thread thread;
    std::vector<int> ran;   // written on the camera thread, read once it ended
    thread.post([&] { ran.push_back(1); });
    thread.post([&] { ran.push_back(2); });
    EXPECT_TRUE(thread.end(testing_support::fault_deadline));
    thread.post([&] { ran.push_back(3); });
    thread.wait_idle();   // nothing is queued after the end: no wait
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(CameraThread, AnEndPastItsLimitLeavesTheRunningJobToFinishAndIsEndedLater)
{
    camera_thread thread;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool finished = false;
    thread.post([released, &finished] {
        released.wait();
        finished = true;
    });
    EXPECT_FALSE(thread.end(50ms));   // the job holds the thread
    release.set_value();
    EXPECT_TRUE(thread.end(testing_support::fault_deadline));
    EXPECT_TRUE(finished);
}
