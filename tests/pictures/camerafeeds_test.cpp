// Both cameras of a listing page together: pictures from each reach the page,
// and closing the page ends both.
#include "pictures/camerafeeds.h"

#include "support/camerafake.h"
#include "platform/knownfolders.h"
#include "pictures/picturefiles.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Collects the paths handed to the page. The sink may be called from the camera thread or the
// network feed's requests, so both the push and the size take the mutex.
struct page_pictures {
    std::mutex mutex;
    std::vector<std::string> paths;
    std::function<void(const std::string&)> sink()
    {
        // The lambda captures this, so pictures must outlive every feed that holds the sink; it is
        // declared before the feeds' scope for that reason.
        return [this](const std::string& p) {
            std::lock_guard lock(mutex);
            paths.push_back(p);
        };
    }
    size_t size()
    {
        std::lock_guard lock(mutex);
        return paths.size();
    }
};

bool wait_until(const std::function<bool()>& done)
{
    return testing_support::eventually(done);
}

}

TEST(CameraFeeds, PicturesFromBothCamerasUntilThePageCloses)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    testing_support::standin_fixture standin;
    standin.server().put("camera hold ms", "200");
    auto fake = std::make_shared<camsdk::fake_backend>();
    // The backend in place before the test is kept so the end of the test can put it back.
    auto previous = camsdk::set_backend(fake);
    fake->set_camera_count(1);
    // A fresh install: the photos folder is not there yet.
    const std::string photos = platform::photos_folder();
    // The folder is absent at the start, so saving either picture depends on the feeds making it.
    ASSERT_FALSE(std::filesystem::exists(photos));
    page_pictures pictures;
    const std::string from_the_network = picture_files::jpeg_bytes(picture_files::quarters(8, 8));
    {
        camera_feeds feeds(photos, pictures.sink(), {}, {"127.0.0.1", standin.port()});
        wait_for_camera_thread();
        EXPECT_TRUE(feeds.camera_present());
        EXPECT_TRUE(feeds.polling());
        fake->queue_shot("USB.JPG", "from USB");
        feeds.take_picture();
        httplib::Client("127.0.0.1", standin.port()).Post("/standin/camera/shoot?name=NET.JPG", from_the_network,
                                                          "image/jpeg");
        // Two pictures arrive, one from each camera, in no fixed order, so only the count is
        // awaited.
        ASSERT_TRUE(wait_until([&] { return pictures.size() == 2; }));
    }
    // The feeds have been destroyed by here: no camera handler may stay registered, and the
    // network feed must end its poll with a DELETE.
    EXPECT_EQ(camera::registered_handlers(), 0);
    ASSERT_TRUE(wait_until([&] {
        for (const auto& r : standin.server().received("/ccapi/ver100/event/polling"))
            if (r.method == "DELETE")
                return true;
        return false;
    }));
    EXPECT_EQ(testing_support::read_file(photos + "/USB.JPG"), "from USB");
    EXPECT_EQ(testing_support::read_file(photos + "/NET.JPG"), from_the_network);
    EXPECT_TRUE(notices.texts().empty());
    // The camera thread is drained before and after the held camera is released, then the saved
    // backend is restored.
    wait_for_camera_thread();
    fake->wait_idle();
    camera::release_held();
    wait_for_camera_thread();
    camsdk::set_backend(previous);
}

TEST(CameraFeeds, NoCameraAndNoHostStartNothing)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    auto fake = std::make_shared<camsdk::fake_backend>();
    auto previous = camsdk::set_backend(fake);
    page_pictures pictures;
    {
        // The fake backend's camera count is never set here and the host is empty, so neither feed
        // starts.
        camera_feeds feeds(platform::photos_folder(), pictures.sink(), {}, {"", 8080});
        wait_for_camera_thread();
        EXPECT_FALSE(feeds.camera_present());
        EXPECT_FALSE(feeds.polling());
    }
    EXPECT_TRUE(notices.texts().empty());
    camera::release_held();
    wait_for_camera_thread();
    camsdk::set_backend(previous);
}
