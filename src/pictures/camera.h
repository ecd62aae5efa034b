#pragma once
// The one camera on USB and its pictures.
//
// `camera` holds the first connected camera with an open session, prepared
// to hand its pictures to the computer. camera::reset ends the held camera
// and opens the first connected one again; it first waits (a while at most)
// for the pictures the held session still owes to Take Picture, so that no
// shot is lost with its session. Opening talks to the device, so the holder
// is built and rebuilt on the camera thread (run_on_camera_thread), never on
// the GUI thread. Failed steps are reported as notices (caption "Message");
// with no camera connected nothing is reported and `ref` stays null. A
// camera that is connected but whose session does not open (another program
// holds it) leaves `ref` null too, and says why: once, until a camera opens
// or the reason changes.
//
// Object-event handlers are registered with the holder, not with one camera:
// a registration lives until its token goes, across every reset, and the
// newest living registration receives the events.
#include "pictures/toldonce.h"
#include "platform/camerasdk.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class camera {
public:
    camera();
    ~camera();   // ends the camera when `ref` is set
    camera(const camera&) = delete;
    camera& operator=(const camera&) = delete;

    // Ends the held camera, builds a new holder and returns it; never null.
    // Camera thread only.
    static camera* reset();
    // The held camera when it has a session; else reset(). Camera thread only.
    static camera* current();
    // Ends and drops the held camera, on the camera thread after the jobs
    // queued before, and returns at once: a job that hangs on the device
    // does not hold the caller. The program's end waits for it with the
    // camera thread's end, within that bound; others with
    // wait_for_camera_thread(). Any thread.
    static void release_held();

    camsdk::ref ref = nullptr;   // the first camera; null when none is connected

    // ---- object-event handlers ----
    using object_handler = std::function<unsigned(std::uint32_t event, camsdk::ref item)>;
    class registration {
    public:
        ~registration();
        registration(const registration&) = delete;
        registration& operator=(const registration&) = delete;

    private:
        friend class camera;
        registration() = default;
        std::uint64_t id_ = 0;
    };
    // Registers a handler and sets it on the held camera; `result` gets that
    // layer result (non-zero when no camera could take it). The handler owns
    // the item it receives and releases it.
    static std::unique_ptr<registration> register_object_handler(object_handler handler, camsdk::error* result);
    static int registered_handlers();
};

// Runs `job` on the camera thread (one thread, jobs in order).
void run_on_camera_thread(std::function<void()> job);
// Waits until the camera thread has run every job queued so far (tests).
void wait_for_camera_thread();

// Where a camera's pictures go: the photos folder (a full path) and the photo
// list, which is handed the full path of each picture that arrived whole.
// add_picture is called on a camera thread. The camera thread lives as long
// as the program; its one way back to a window is the window's
// platform::window_link: add_picture posts there, and the picture is taken
// on the GUI thread only while the window lives.
struct camera_downloads {
    std::string photos_folder;
    std::function<void(const std::string& path)> add_picture;
};

// What the object-event handler is given: where the pictures go, and the
// session's one word about a photos folder that cannot be made or written
// (told once per failure, not once per picture of a burst).
struct camera_event_target {
    camera_downloads downloads;
    told_once folder_failure;
};

// The listing page's object-event handler; `context` is a camera_event_target.
// Transfer requests (0x208, 0x209) are downloaded into a new file of the
// photos folder named after the camera's file, and handed over when the
// download and its completion succeeded; a failed one leaves no file (a
// photos folder that cannot be made is said, with what to do). Every other
// event is ignored. Releases the item; returns 0.
unsigned on_camera_object_event(std::uint32_t event, camsdk::ref item, void* context);

// Take Picture: with no camera, "Camera not ready."; otherwise the open
// session is told to shoot, on the camera thread (a session is opened only
// when none is held). A command the camera refuses (a camera that slept or
// was plugged in again) opens the camera again and shoots once more; only
// when that fails too is it reported, once. A command that timed out is not
// repeated (the camera may have fired late: one press is one picture): it is
// said, and its picture still waited for; a device that cannot shoot says
// so. The picture arrives through the object-event handler.
void take_picture(bool camera_present);

// How long a reset waits at most for a shot a command asked for: the shot
// is owed that long after its command, then forgotten.
inline constexpr std::chrono::milliseconds default_owed_capture_lifetime{10000};
// Another lifetime for shots asked for from now on (tests).
void set_owed_capture_lifetime(std::chrono::milliseconds lifetime);

// The listing page's camera: opens the camera on the camera thread, keeps
// the camera-present flag and, with a camera, the page's handler registration
// (which outlives every reset). on_ready runs on the camera thread once the
// flag is known.
class listing_camera {
public:
    listing_camera(camera_downloads downloads, std::function<void(bool present)> on_ready = {});
    ~listing_camera();
    listing_camera(const listing_camera&) = delete;
    listing_camera& operator=(const listing_camera&) = delete;

    bool present() const;
    void take_picture() const { ::take_picture(present()); }

private:
    struct state;
    std::shared_ptr<state> state_;
};
