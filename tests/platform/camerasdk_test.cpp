// The camera layer: references, handlers on the backend's thread, the
// libgphoto2 backend on a machine without a camera, and file names from
// devices.
#include "support/camerafake.h"
#include "platform/cameragphoto2.h"
#include "platform/camerasdk.h"
#include "platform/newfile.h"
#include "support/tempsettings.h"

#include <gphoto2/gphoto2-port-result.h>
#include <gphoto2/gphoto2-result.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

// Installs a backend for the life of the object.
struct installed_backend {
    // Holds whatever set_backend returned when this object installed its backend; the destructor
    // puts it back, so a backend one test installs does not stay in place for the tests after it.
    std::shared_ptr<camsdk::backend> previous;
    explicit installed_backend(std::shared_ptr<camsdk::backend> b) : previous(camsdk::set_backend(std::move(b))) {}
    ~installed_backend() { camsdk::set_backend(previous); }
};

// Filled in by record_event on the backend's thread: calls is atomic so the test thread can read
// the count, while thread and event are plain fields read only after fake_backend::wait_idle.
struct seen_event {
    std::atomic<int> calls{0};
    std::thread::id thread;
    std::uint32_t event = 0;
};

// The context is the seen_event given to set_object_event_handler. The handler releases the item
// it is handed, so each event's reference is dropped here; without that, live_object_count would
// stay above 1 after an emit.
camsdk::error record_event(std::uint32_t event, camsdk::ref item, void* context)
{
    auto* seen = static_cast<seen_event*>(context);
    seen->thread = std::this_thread::get_id();
    seen->event = event;
    ++seen->calls;
    camsdk::release(item);
    return camsdk::ok;
}

}

// With the gphoto2 backend and no camera attached, listing still succeeds and gives zero children.
// Index 0 then gives err_device_not_found and leaves the out reference null, and releasing the
// list to 0 leaves no live objects.
TEST(CameraLayer, Gphoto2FindsNoCameraHere)
{
    installed_backend b(camsdk::make_gphoto2_backend());
    ASSERT_EQ(camsdk::initialize(), camsdk::ok);
    camsdk::ref list = nullptr;
    ASSERT_EQ(camsdk::get_camera_list(&list), camsdk::ok) << "an empty list is a success";
    int count = -1;
    EXPECT_EQ(camsdk::get_child_count(list, &count), camsdk::ok);
    EXPECT_EQ(count, 0);
    camsdk::ref camera = nullptr;
    EXPECT_EQ(camsdk::get_child_at_index(list, 0, &camera), camsdk::err_device_not_found);
    EXPECT_EQ(camera, nullptr);
    EXPECT_EQ(camsdk::release(list), 0);
    EXPECT_EQ(camsdk::live_object_count(), 0);
}

TEST(CameraLayer, Gphoto2ResultsMapToLayerResults)
{
    // Several gphoto2 codes fold into one layer error: USB claim, lock and camera busy all give
    // err_device_busy. A code not in the table, such as -12345, falls to err_internal.
    struct { int gphoto2; camsdk::error layer; } table[] = {
        {GP_OK, camsdk::ok},
        {GP_ERROR, camsdk::err_internal},
        {GP_ERROR_BAD_PARAMETERS, camsdk::err_invalid_parameter},
        {GP_ERROR_NO_MEMORY, camsdk::err_no_memory},
        {GP_ERROR_LIBRARY, camsdk::err_internal},
        {GP_ERROR_UNKNOWN_PORT, camsdk::err_device_not_found},
        {GP_ERROR_NOT_SUPPORTED, camsdk::err_not_supported},
        {GP_ERROR_IO, camsdk::err_io},
        {GP_ERROR_FIXED_LIMIT_EXCEEDED, camsdk::err_too_large},
        {GP_ERROR_TIMEOUT, camsdk::err_timeout},
        {GP_ERROR_IO_READ, camsdk::err_io},
        {GP_ERROR_IO_USB_FIND, camsdk::err_device_not_found},
        {GP_ERROR_IO_USB_CLAIM, camsdk::err_device_busy},
        {GP_ERROR_IO_LOCK, camsdk::err_device_busy},
        {GP_ERROR_CORRUPTED_DATA, camsdk::err_corrupted_data},
        {GP_ERROR_FILE_EXISTS, camsdk::err_file_exists},
        {GP_ERROR_MODEL_NOT_FOUND, camsdk::err_device_not_found},
        {GP_ERROR_DIRECTORY_NOT_FOUND, camsdk::err_file_not_found},
        {GP_ERROR_FILE_NOT_FOUND, camsdk::err_file_not_found},
        {GP_ERROR_CAMERA_BUSY, camsdk::err_device_busy},
        {GP_ERROR_CANCEL, camsdk::err_cancelled},
        {GP_ERROR_CAMERA_ERROR, camsdk::err_camera},
        {GP_ERROR_NO_SPACE, camsdk::err_disk_full},
        {-12345, camsdk::err_internal},
    };
    for (const auto& row : table)
        EXPECT_EQ(camsdk::from_gphoto2(row.gphoto2), row.layer) << "gphoto2 result " << row.gphoto2;
}

TEST(CameraLayer, HandlersRunOnTheBackendThreadAndStopWithTheCamera)
{
    // The list is released as soon as the camera is taken from it, yet the camera stays usable.
    // This is why live_object_count is 1 after the event, not 2.
    auto fake = std::make_shared<camsdk::fake_backend>();
    installed_backend b(fake);
    fake->set_camera_count(1);
    camsdk::ref list = nullptr, camera = nullptr;
    ASSERT_EQ(camsdk::get_camera_list(&list), camsdk::ok);
    ASSERT_EQ(camsdk::get_child_at_index(list, 0, &camera), camsdk::ok);
    camsdk::release(list);
    ASSERT_EQ(camsdk::open_session(camera), camsdk::ok);
    seen_event seen;
    ASSERT_EQ(camsdk::set_object_event_handler(camera, camsdk::object_event_all, record_event, &seen), camsdk::ok);

    fake->emit(camsdk::object_event_transfer_request, "IMG_1.JPG", "bytes");
    // The handler runs on the backend's thread, so the test waits for that thread to go idle
    // before reading seen.
    fake->wait_idle();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.event, camsdk::object_event_transfer_request);
    EXPECT_NE(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(camsdk::live_object_count(), 1) << "only the camera is left";

    // Once the camera has ended nothing reaches the handler.
    EXPECT_EQ(camsdk::end_camera(camera), camsdk::ok);
    fake->emit(camsdk::object_event_transfer_request, "IMG_2.JPG", "bytes");
    fake->wait_idle();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(camsdk::send_command(camera, camsdk::command_take_picture, 0), camsdk::err_session_not_open);
    EXPECT_EQ(camsdk::release(camera), 0);
    EXPECT_EQ(camsdk::live_object_count(), 0);
}

// retain and release return the new count, here 1 to 2, then to 1, then to 0. Once the count is 0
// the reference is dead, so a further release stays at 0 and any call with it gives
// err_invalid_handle, as does a null reference.
TEST(CameraLayer, StaleOrWrongReferencesAreRefused)
{
    auto fake = std::make_shared<camsdk::fake_backend>();
    installed_backend b(fake);
    camsdk::ref list = nullptr;
    ASSERT_EQ(camsdk::get_camera_list(&list), camsdk::ok);
    EXPECT_EQ(camsdk::open_session(list), camsdk::err_invalid_handle) << "a list is no camera";
    EXPECT_EQ(camsdk::retain(list), 2);
    EXPECT_EQ(camsdk::release(list), 1);
    EXPECT_EQ(camsdk::release(list), 0);
    EXPECT_EQ(camsdk::release(list), 0) << "a released reference is not freed twice";
    int count = 0;
    EXPECT_EQ(camsdk::get_child_count(list, &count), camsdk::err_invalid_handle);
    EXPECT_EQ(camsdk::open_session(nullptr), camsdk::err_invalid_handle);
}

TEST(DeviceFileNames, ReducedToASafeBaseName)
{
    // Directories are cut at both slash and backslash, and a query or fragment is dropped. When
    // nothing usable is left, as with an empty name, ".", ".." or a trailing slash, the name falls
    // back to picture.jpg.
    struct { const char* given; const char* name; } table[] = {
        {"IMG_0001.JPG", "IMG_0001.JPG"},
        {"../x.jpg", "x.jpg"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\win.jpg", "win.jpg"},
        {"/ccapi/ver100/contents/card1/100PICTS/IMG_2.JPG?kind=original", "IMG_2.JPG"},
        {"a.jpg#frag", "a.jpg"},
        {"", "picture.jpg"},
        {".", "picture.jpg"},
        {"..", "picture.jpg"},
        {"dir/..", "picture.jpg"},
        {"dir/", "picture.jpg"},
        {"?only=query", "picture.jpg"},
    };
    for (const auto& row : table)
        EXPECT_EQ(platform::base_file_name(row.given), row.name) << row.given;
    // A NUL byte inside the name is replaced by an underscore, so "a\0b.jpg" becomes "a_b.jpg".
    EXPECT_EQ(platform::base_file_name(std::string_view("a\0b.jpg", 7)), "a_b.jpg");

    // Number 1 leaves the name unchanged; any other number goes before the extension as " (n)". A
    // name with no extension gets the number at its end, and a leading dot does not count as an
    // extension, so ".hidden" becomes ".hidden (2)".
    EXPECT_EQ(platform::numbered_file_name("IMG_1.JPG", 1), "IMG_1.JPG");
    EXPECT_EQ(platform::numbered_file_name("IMG_1.JPG", 2), "IMG_1 (2).JPG");
    EXPECT_EQ(platform::numbered_file_name("noext", 3), "noext (3)");
    EXPECT_EQ(platform::numbered_file_name(".hidden", 2), ".hidden (2)");
}

TEST(DeviceFileNames, NewFilesNeverReplaceOldOnes)
{
    testing_support::temp_home home;
    const std::string folder = home.path() + "/photos";
    std::filesystem::create_directories(folder);
    // Each call returns the path it actually wrote. A second file of the same name is numbered, so
    // the first file's bytes stay as they were.
    std::string first = platform::write_new_file(folder, "x.jpg", "first");
    std::string second = platform::write_new_file(folder, "x.jpg", "second");
    EXPECT_EQ(first, folder + "/x.jpg");
    EXPECT_EQ(second, folder + "/x (2).jpg");
    EXPECT_EQ(testing_support::read_file(first), "first");
    EXPECT_EQ(testing_support::read_file(second), "second");
    // A folder that does not exist yields an empty path, not a created folder.
    EXPECT_EQ(platform::write_new_file(folder + "/missing", "y.jpg", "z"), "") << "an unwritable folder";
}
