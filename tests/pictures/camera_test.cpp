// The camera session with the scripted camera: opening, Take Picture, and the
// pictures the listing page's handler downloads into the photos folder.
#include "pictures/camera.h"

#include "support/camerafake.h"
#include "support/deadline.h"
#include "platform/knownfolders.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using testing_support::read_file;

namespace {

class CameraSession : public ::testing::Test {
protected:
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    std::shared_ptr<camsdk::fake_backend> fake = std::make_shared<camsdk::fake_backend>();
    std::shared_ptr<camsdk::backend> previous;
    std::string photos;
    std::mutex mutex;
    std::vector<std::string> added;

    void SetUp() override
    {
        previous = camsdk::set_backend(fake);
        photos = platform::photos_folder();
        ASSERT_TRUE(platform::create_folders(photos));
    }

    void TearDown() override
    {
        settle();
        camera::release_held();
        wait_for_camera_thread();
        EXPECT_EQ(camsdk::live_object_count(), 0) << "every reference released";
        camsdk::set_backend(previous);
    }

    camera_downloads downloads()
    {
        return {photos, [this](const std::string& path) {
                    std::lock_guard lock(mutex);
                    added.push_back(path);
                }};
    }

    std::vector<std::string> added_now()
    {
        std::lock_guard lock(mutex);
        return added;
    }

    void settle()
    {
        wait_for_camera_thread();
        fake->wait_idle();
    }

    std::vector<std::string> files() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(photos))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

}

TEST_F(CameraSession, NoCameraMeansNotReadyWithoutAMessage)
{
    fake->set_camera_count(0);
    bool told = true;
    {
        listing_camera page(downloads(), [&](bool present) { told = present; });
        settle();
        EXPECT_FALSE(page.present());
        EXPECT_FALSE(told);
        EXPECT_EQ(camera::registered_handlers(), 0);
        EXPECT_TRUE(notices.texts().empty()) << "nothing failed, so nothing is reported";

        page.take_picture();
        settle();
        EXPECT_EQ(notices.texts(), std::vector<std::string>{"Camera not ready."});
        EXPECT_EQ(notices.notices().at(0).caption, "Message");
        EXPECT_EQ(fake->sessions_opened(), 0);
        EXPECT_EQ(fake->commands_sent(), 0);
    }
    EXPECT_TRUE(added_now().empty());
}

TEST_F(CameraSession, NewPictureIsDownloadedWholeAndHandedOver)
{
    fake->set_camera_count(1);
    listing_camera page(downloads());
    settle();
    ASSERT_TRUE(page.present());
    EXPECT_EQ(camera::registered_handlers(), 1);
    EXPECT_EQ(fake->sessions_opened(), 2) << "opened, then opened again for the handler";

    const std::string bytes("\xff\xd8\xff\xe0\0\x10JFIF\0 the picture \xff\xd9", 26);
    fake->emit(camsdk::object_event_transfer_request, "IMG_1.JPG", bytes);
    fake->emit(0x201, "IMG_X.JPG", "not a transfer request");
    settle();
    ASSERT_EQ(added_now(), std::vector<std::string>{photos + "/IMG_1.JPG"});
    EXPECT_TRUE(fs::path(added_now()[0]).is_absolute());
    EXPECT_EQ(read_file(added_now()[0]), bytes);
    EXPECT_EQ(files(), std::vector<std::string>{"IMG_1.JPG"});
    EXPECT_EQ(camsdk::live_object_count(), 1) << "only the held camera";
    EXPECT_TRUE(notices.texts().empty());
}

TEST_F(CameraSession, FailedTransferAddsNothingAndReleasesEverything)
{
    fake->set_camera_count(1);
    listing_camera page(downloads());
    settle();
    struct { const char* operation; const char* message; } cases[] = {
        {"item_info", "EdsGetDirectoryItemInfo() failed."},
        {"download", "EdsDownload() failed."},
        {"download_complete", "EdsDownloadComplete() failed."},
    };
    for (const auto& c : cases) {
        testing_support::notice_recorder seen;
        fake->fail(c.operation, camsdk::err_io, 1);
        fake->emit(camsdk::object_event_transfer_request, "IMG_2.JPG", "0123456789");
        settle();
        EXPECT_EQ(seen.texts(), std::vector<std::string>{c.message}) << c.operation;
        EXPECT_TRUE(added_now().empty()) << c.operation;
        EXPECT_TRUE(files().empty()) << c.operation << ": no broken file left behind";
        EXPECT_EQ(camsdk::live_object_count(), 1) << c.operation << ": item and stream released";
    }
}

TEST_F(CameraSession, CameraFileNamesStayInThePhotosFolderAndNeverReplace)
{
    fake->set_camera_count(1);
    listing_camera page(downloads());
    settle();
    fake->emit(camsdk::object_event_transfer_request, "../x.jpg", "first");
    fake->emit(camsdk::object_event_transfer_request, "x.jpg", "second");
    fake->emit(camsdk::object_event_transfer_request, "..", "third");
    settle();
    EXPECT_EQ(added_now(), (std::vector<std::string>{photos + "/x.jpg", photos + "/x (2).jpg",
                                                     photos + "/picture.jpg"}));
    EXPECT_EQ(read_file(photos + "/x.jpg"), "first");
    EXPECT_EQ(read_file(photos + "/x (2).jpg"), "second");
    EXPECT_FALSE(fs::exists(fs::path(photos).parent_path() / "x.jpg"));
}

TEST_F(CameraSession, TakePictureShootsWithTheOpenSessionAndReopensItOnlyAfterAFailure)
{
    fake->set_camera_count(1);
    listing_camera page(downloads());
    settle();
    const int opened = fake->sessions_opened();
    const int ended = fake->cameras_ended();
    fake->queue_shot("IMG_A.JPG", "shot A");
    fake->queue_shot("IMG_B.JPG", "shot B");

    // Two quick presses: the second comes before the first picture has
    // arrived, and both arrive.
    fake->hold_events(true);
    page.take_picture();
    page.take_picture();
    wait_for_camera_thread();
    EXPECT_EQ(fake->queued_events(), 2);
    fake->hold_events(false);
    settle();
    EXPECT_EQ(fake->sessions_opened(), opened) << "no shutter lag from opening the camera again";
    EXPECT_EQ(fake->cameras_ended(), ended);
    EXPECT_EQ(camera::registered_handlers(), 1);
    EXPECT_EQ(added_now(), (std::vector<std::string>{photos + "/IMG_A.JPG", photos + "/IMG_B.JPG"}));
    EXPECT_EQ(read_file(photos + "/IMG_B.JPG"), "shot B");
    EXPECT_TRUE(notices.texts().empty());

    // A camera that slept refuses the command once: the camera is opened
    // again and the shot taken, without a word, with the page's handler
    // still in place.
    fake->fail("send_command", camsdk::err_camera, 1);
    fake->queue_shot("IMG_C.JPG", "shot C");
    page.take_picture();
    settle();
    EXPECT_TRUE(notices.texts().empty());
    EXPECT_EQ(fake->sessions_opened(), opened + 1);
    EXPECT_EQ(fake->open_cameras(), 1);
    EXPECT_EQ(added_now().back(), photos + "/IMG_C.JPG");

    // Refused again after the reopening: said once, and no picture.
    fake->fail("send_command", camsdk::err_camera, 2);
    page.take_picture();
    settle();
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"EdsSendCommand(kEdsCameraCommand_TakePicture): 11"});
    EXPECT_EQ(added_now().size(), 3u);
    EXPECT_EQ(fake->open_cameras(), 1);
    fake->queue_shot("IMG_E.JPG", "shot E");
    page.take_picture();
    settle();
    EXPECT_EQ(added_now().back(), photos + "/IMG_E.JPG");
}

TEST_F(CameraSession, ReopeningWaitsForThePictureTheSessionStillOwes)
{
    fake->set_camera_count(1);
    listing_camera page(downloads());
    settle();
    fake->queue_shot("IMG_D.JPG", "shot D");
    fake->hold_events(true);
    page.take_picture();
    wait_for_camera_thread();
    // Another window opens the camera while the shot is still on its way.
    run_on_camera_thread([] { camera::reset(); });
    ASSERT_TRUE(testing_support::eventually([&] { return fake->queued_events() == 1; }));
    fake->hold_events(false);
    settle();
    EXPECT_EQ(added_now(), std::vector<std::string>{photos + "/IMG_D.JPG"});
}

TEST_F(CameraSession, AShotThatNeverComesExpiresAndHoldsNoLaterPageUp)
{
    // Shots expire at once here, so that the one that never comes is
    // forgotten by the time the next page opens the camera.
    set_owed_capture_lifetime(std::chrono::milliseconds(0));
    fake->set_camera_count(1);
    {
        listing_camera page(downloads());
        settle();
        fake->queue_shot("IMG_F.JPG", "never focused");
        fake->hold_events(true);   // the camera could not focus: nothing comes
        page.take_picture();
        wait_for_camera_thread();
    }
    const int opened = fake->sessions_opened();
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> ready{false};
    listing_camera next(downloads(), [&](bool) { ready = true; });
    wait_for_camera_thread();
    EXPECT_TRUE(ready);
    EXPECT_GT(fake->sessions_opened(), opened);
    // The wait for an owed shot lasted up to ten seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, default_owed_capture_lifetime);
    set_owed_capture_lifetime(default_owed_capture_lifetime);
    fake->hold_events(false);
}

TEST_F(CameraSession, ACameraInUseByAnotherProgramIsNotReadyAndSaysSoOnce)
{
    fake->set_camera_count(1);
    fake->fail("open_session", camsdk::err_device_busy);
    for (int page_built = 0; page_built < 2; ++page_built) {
        bool told = true;
        listing_camera page(downloads(), [&](bool present) { told = present; });
        settle();
        EXPECT_FALSE(page.present());
        EXPECT_FALSE(told);
        EXPECT_EQ(camera::registered_handlers(), 0);
    }
    EXPECT_EQ(notices.texts(),
              std::vector<std::string>{"Camera not ready: the camera is in use by another program."});
    EXPECT_EQ(fake->open_cameras(), 0);
    // Once the other program lets go, the next page has its camera.
    fake->fail("open_session", camsdk::ok, 0);
    listing_camera page(downloads());
    settle();
    EXPECT_TRUE(page.present());
}

TEST_F(CameraSession, ClosedPageReceivesNothing)
{
    fake->set_camera_count(1);
    {
        listing_camera page(downloads());
        settle();
    }
    EXPECT_EQ(camera::registered_handlers(), 0);
    fake->emit(camsdk::object_event_transfer_request, "IMG_3.JPG", "late");
    settle();
    EXPECT_TRUE(added_now().empty());
    EXPECT_TRUE(files().empty());
}

TEST_F(CameraSession, FailedStepsAreReportedOnceEach)
{
    struct { const char* operation; std::vector<std::string> messages; } cases[] = {
        {"camera_list", {"Failed to get camera list.", "EdsGetChildAtIndex() failed."}},
        {"open_session", {"Camera not ready: the camera cannot be opened (error 8)."}},
        {"set_property", {"EdsSetPropertyData() failed."}},
        {"set_capacity", {"EdsSetCapacity() failed."}},
    };
    fake->set_camera_count(1);
    for (const auto& c : cases) {
        testing_support::notice_recorder seen;
        fake->fail(c.operation, camsdk::err_io, 1);
        run_on_camera_thread([] { camera::reset(); });
        settle();
        EXPECT_EQ(seen.texts(), c.messages) << c.operation;
        camera::release_held();
        wait_for_camera_thread();
    }
}

// One press is one picture: a command that timed out may have fired, so it
// is not sent again; the seller is told once what to do, and the picture
// that comes is taken.
TEST_F(CameraSession, ACommandThatTimedOutIsNotRepeatedAndSaysWhatToDo)
{
    fake->set_camera_count(1);
    listing_camera page(downloads());
    settle();
    const int opened = fake->sessions_opened();
    fake->answer_after_shooting(camsdk::err_timeout, 1);
    fake->queue_shot("IMG_T.JPG", "late answer");
    fake->queue_shot("IMG_U.JPG", "a second picture");
    page.take_picture();
    settle();
    EXPECT_EQ(fake->commands_sent(), 1);
    EXPECT_EQ(fake->sessions_opened(), opened) << "not opened again to shoot once more";
    EXPECT_EQ(added_now(), std::vector<std::string>{photos + "/IMG_T.JPG"});
    EXPECT_EQ(notices.texts(), std::vector<std::string>{
                                   "The camera did not answer in time. If it took no picture, press Take Picture again."});
}

// A device that opens but cannot be told to shoot (a phone, a card reader)
// is no camera: no tick, and it says so once with what to do; one that
// refuses the command as unsupported is not opened again for it.
TEST_F(CameraSession, ADeviceThatCannotShootIsNotACameraAndSaysSoOnce)
{
    const std::string said =
        "Camera not ready: the connected device cannot take pictures when the computer asks (a phone or a card "
        "reader, for example). Connect a camera that can be controlled over USB, or add the pictures from files.";
    fake->set_camera_count(1);
    fake->fail("open_session", camsdk::err_not_supported);
    for (int page_built = 0; page_built < 2; ++page_built) {
        bool told = true;
        listing_camera page(downloads(), [&](bool present) { told = present; });
        settle();
        EXPECT_FALSE(page.present());
        EXPECT_FALSE(told);
    }
    EXPECT_EQ(notices.texts(), std::vector<std::string>{said});

    fake->fail("open_session", camsdk::ok, 0);
    listing_camera page(downloads());
    settle();
    ASSERT_TRUE(page.present());
    const int opened = fake->sessions_opened();
    testing_support::notice_recorder seen;
    fake->fail("send_command", camsdk::err_not_supported, 1);
    page.take_picture();
    settle();
    EXPECT_EQ(seen.texts(), std::vector<std::string>{said});
    EXPECT_EQ(fake->sessions_opened(), opened);
    EXPECT_TRUE(added_now().empty());
}

// A photos folder that cannot be made loses the picture with a word that
// says why and what to do, once for a whole burst, and nothing else; once a
// picture got through, the next failure is told again.
TEST_F(CameraSession, APhotosFolderThatCannotBeMadeIsSaidOnceABurstWithWhatToDo)
{
    fake->set_camera_count(1);
    const std::string blocked = home.path() + "/a file";
    testing_support::write_file(blocked, "not a folder");
    camera_downloads to = downloads();
    to.photos_folder = blocked + "/photos";
    listing_camera page(to);
    settle();
    for (const char* name : {"IMG_5.JPG", "IMG_6.JPG", "IMG_7.JPG"})
        fake->emit(camsdk::object_event_transfer_request, name, "picture");
    settle();
    const std::string said = "The camera's picture could not be saved: the photos folder " + to.photos_folder +
                             " cannot be created. Check that its parent folder exists and may be written to, "
                             "then take the picture again.";
    EXPECT_EQ(notices.texts(), std::vector<std::string>{said});
    EXPECT_TRUE(added_now().empty());
    EXPECT_EQ(camsdk::live_object_count(), 1) << "only the held camera";

    std::filesystem::remove(blocked);
    fake->emit(camsdk::object_event_transfer_request, "IMG_8.JPG", "picture");
    settle();
    EXPECT_EQ(added_now().size(), 1u);
    std::filesystem::remove_all(blocked);
    testing_support::write_file(blocked, "not a folder");
    fake->emit(camsdk::object_event_transfer_request, "IMG_9.JPG", "picture");
    fake->emit(camsdk::object_event_transfer_request, "IMG_10.JPG", "picture");
    settle();
    EXPECT_EQ(notices.texts(), (std::vector<std::string>{said, said})) << "told again after a picture got through";
}

// The held camera is ended on the camera thread, where every job that uses
// it runs, after the jobs queued before: a shot still on its way is sent
// with the session, which then ends (and is not opened again by the shot).
TEST_F(CameraSession, ReleasingTheHeldCameraEndsItOnTheCameraThreadAfterTheJobsQueuedBefore)
{
    fake->set_camera_count(1);
    listing_camera page(downloads());
    settle();
    const int ended = fake->cameras_ended();
    page.take_picture();
    camera::release_held();
    wait_for_camera_thread();
    EXPECT_EQ(fake->commands_sent(), 1);
    EXPECT_EQ(fake->open_cameras(), 0);
    EXPECT_EQ(fake->cameras_ended(), ended + 1);
    for (const std::thread::id ended_on : fake->end_threads())
        EXPECT_NE(ended_on, std::this_thread::get_id());
}

// The program's end bounds its wait for the camera thread: releasing the
// held camera queues its end behind a job that hangs (a camera that stopped
// answering mid-download) and returns; the camera ends once the job does.
TEST_F(CameraSession, ReleasingTheHeldCameraDoesNotWaitForAJobThatHangs)
{
    fake->set_camera_count(1);
    listing_camera page(downloads());
    settle();
    std::promise<void> answer;
    run_on_camera_thread([answered = answer.get_future().share()] { answered.wait(); });
    auto released = std::async(std::launch::async, [] { camera::release_held(); });
    EXPECT_EQ(released.wait_for(testing_support::fault_deadline), std::future_status::ready);
    answer.set_value();
    released.get();
    settle();
    EXPECT_EQ(fake->open_cameras(), 0);
}
