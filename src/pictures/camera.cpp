#include "pictures/camera.h"

#include "pictures/camerathread.h"
#include "pictures/owedshots.h"

#include "platform/guarded.h"
#include "platform/knownfolders.h"
#include "platform/newfile.h"
#include "platform/notices.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <vector>

namespace {

// A device that opens but cannot be told to shoot.
constexpr const char* cannot_shoot_text =
    "the connected device cannot take pictures when the computer asks (a phone or a card reader, for "
    "example). Connect a camera that can be controlled over USB, or add the pictures from files.";

void message(std::string text)
{
    platform::notice n;
    n.text = std::move(text);
    n.caption = "Message";
    platform::show_notice(std::move(n));
}

// ---- the held camera and the registered handlers ----------------------------

// These live for the whole process (never destroyed at exit, where the
// camera thread may still use them): the held camera is ended by
// camera::release_held, which the program's end calls.
guarded<std::unique_ptr<camera>>& held()
{
    static auto* h = new guarded<std::unique_ptr<camera>>;
    return *h;
}

struct handler_entry {
    std::uint64_t id;
    camera::object_handler handler;
};

struct object_handlers {
    std::uint64_t next_id = 1;
    std::vector<handler_entry> list;   // the newest last
};

guarded<object_handlers>& handlers()
{
    static auto* h = new guarded<object_handlers>;
    return *h;
}

// Pictures a take-picture command has asked for whose transfer request has
// not arrived yet: the session that owes them is not ended before they come
// (owedshots.h: each is waited for its lifetime after its command).
struct owed_pictures {
    owed_shots shots;
    std::chrono::milliseconds lifetime = default_owed_capture_lifetime;
};

struct owed_store {
    guarded<owed_pictures> pictures;
    std::condition_variable changed;   // the shots owed changed
};

owed_store& owed()
{
    static auto* o = new owed_store;
    return *o;
}

// Owed from before the command goes out: the camera may send the picture
// before the command has returned.
void capture_owed()
{
    auto o = owed().pictures.locked();
    o->shots.owe(owed_shots::clock::now(), o->lifetime);
}

// The command that would have owed the newest shot failed.
void capture_not_owed()
{
    owed().pictures.locked()->shots.not_owed();
    owed().changed.notify_all();
}

void capture_arrived()
{
    owed().pictures.locked()->shots.arrived(owed_shots::clock::now());
    owed().changed.notify_all();
}

// Waits (camera thread) until the held session owes no picture that is
// still waited for: a camera that never sends the picture does not hold the
// next one up longer than the shot's own lifetime. The session ends next.
void wait_for_owed_captures()
{
    auto o = owed().pictures.locked();
    for (;;) {
        const auto until = o->shots.waited_until(owed_shots::clock::now());
        if (!until)
            break;
        // Until that shot's time is up or the shots owed change.
        o.wait_for(owed().changed, *until - owed_shots::clock::now(), [&until](owed_pictures& now) {
            return now.shots.waited_until(owed_shots::clock::now()) != until;
        });
    }
    o->shots.clear();
}

// The last reason a camera could not be opened that was said; said again
// only after a camera opened or for another reason.
guarded<std::string>& said_open_failure()
{
    static auto* s = new guarded<std::string>;
    return *s;
}

void report_open_failure(camsdk::error e)
{
    std::string reason;
    if (e == camsdk::err_device_busy) {
        reason = "Camera not ready: the camera is in use by another program.";
    } else if (e == camsdk::err_not_supported) {
        reason = std::string("Camera not ready: ") + cannot_shoot_text;
    } else {
        char text[96];
        std::snprintf(text, sizeof text, "Camera not ready: the camera cannot be opened (error %x).", unsigned(e));
        reason = text;
    }
    {
        auto said = said_open_failure().locked();
        if (reason == *said)
            return;
        *said = reason;
    }
    message(reason);
}

std::string said_open_failure_now()
{
    return said_open_failure().copy();
}

void camera_opened()
{
    said_open_failure().locked()->clear();
}

// Set on every camera that has handlers: hands the event to the newest
// registration, or drops the item when there is none.
camsdk::error dispatch_object_event(std::uint32_t event, camsdk::ref item, void*)
{
    if (event == camsdk::object_event_transfer_request || event == camsdk::object_event_transfer_request_dt)
        capture_arrived();
    camera::object_handler handler;
    {
        auto h = handlers().locked();
        if (!h->list.empty())
            handler = h->list.back().handler;
    }
    if (handler)
        handler(event, item);
    else
        camsdk::release(item);
    return camsdk::ok;
}

camsdk::error on_property_event(std::uint32_t, std::uint32_t, std::uint32_t, void*)
{
    return camsdk::ok;
}

camsdk::error on_state_event(std::uint32_t, std::uint32_t, void*)
{
    return camsdk::ok;
}

camsdk::capacity free_space()
{
    camsdk::capacity c;
    struct statvfs fs {};
    if (::statvfs(platform::photos_folder().c_str(), &fs) != 0 && ::statvfs("/", &fs) != 0)
        return c;
    c.free_clusters = int(std::min<unsigned long long>(fs.f_bavail, INT_MAX));
    c.bytes_per_sector = int(std::min<unsigned long long>(fs.f_frsize, INT_MAX));
    c.reset = true;
    return c;
}

}

void run_on_camera_thread(std::function<void()> job)
{
    camera_thread::current().post(std::move(job));
}

void wait_for_camera_thread()
{
    camera_thread::current().wait_idle();
}

camera::camera()
{
    camsdk::ref list = nullptr;
    if (camsdk::get_camera_list(&list) != camsdk::ok) {
        message("Failed to get camera list.");
    }
    int count = 0;
    camsdk::get_child_count(list, &count);
    // An empty list means no camera is connected: nothing to report.
    if (list && count == 0) {
        camsdk::release(list);
        return;
    }
    if (camsdk::get_child_at_index(list, 0, &ref) != camsdk::ok) {
        message("EdsGetChildAtIndex() failed.");
        ref = nullptr;
    }
    camsdk::release(list);
    if (!ref)
        return;
    // A camera that is there but cannot be opened (another program holds
    // it, a phone that offers only its files) is no camera to shoot with.
    if (const camsdk::error e = camsdk::open_session(ref); e != camsdk::ok) {
        report_open_failure(e);
        camsdk::release(ref);
        ref = nullptr;
        return;
    }
    camera_opened();
    if (camsdk::set_property_data(ref, camsdk::property_save_to, 0, camsdk::save_to_both) != camsdk::ok) {
        message("EdsSetPropertyData() failed.");
        return;
    }
    if (camsdk::set_capacity(ref, free_space()) != camsdk::ok) {
        message("EdsSetCapacity() failed.");
        return;
    }
    if (camsdk::set_property_event_handler(ref, camsdk::property_event_all, on_property_event, this) != camsdk::ok) {
        message("EdsSetPropertyEventHandler() failed.");
        return;
    }
    if (camsdk::set_camera_state_event_handler(ref, camsdk::state_event_all, on_state_event, this) != camsdk::ok)
        message("EdsSetCameraStateEventHandler() failed.");
    if (registered_handlers() > 0)
        camsdk::set_object_event_handler(ref, camsdk::object_event_all, dispatch_object_event, nullptr);
}

camera::~camera()
{
    if (ref) {
        camsdk::end_camera(ref);
        camsdk::release(ref);
    }
}

camera* camera::reset()
{
    auto h = held().locked();
    if (*h && (*h)->ref)
        wait_for_owed_captures();
    h->reset();
    *h = std::make_unique<camera>();
    return h->get();
}

camera* camera::current()
{
    {
        auto h = held().locked();
        if (*h && (*h)->ref)
            return h->get();
    }
    return reset();
}

void camera::release_held()
{
    // On the camera thread, after the jobs queued before: a job still
    // shooting with the held camera ends before the camera does.
    run_on_camera_thread([] {
        held().locked()->reset();
    });
}

camera::registration::~registration()
{
    std::erase_if(handlers().locked()->list, [this](const handler_entry& e) { return e.id == id_; });
}

std::unique_ptr<camera::registration> camera::register_object_handler(object_handler handler,
                                                                      camsdk::error* result)
{
    std::unique_ptr<registration> token(new registration);
    {
        auto h = handlers().locked();
        token->id_ = h->next_id++;
        h->list.push_back({token->id_, std::move(handler)});
    }
    auto h = held().locked();
    camsdk::ref ref = *h ? (*h)->ref : nullptr;
    camsdk::error e = camsdk::set_object_event_handler(ref, camsdk::object_event_all, dispatch_object_event, nullptr);
    if (result)
        *result = e;
    return token;
}

int camera::registered_handlers()
{
    return int(handlers().locked()->list.size());
}

unsigned on_camera_object_event(std::uint32_t event, camsdk::ref item, void* context)
{
    auto* target = static_cast<camera_event_target*>(context);
    const camera_downloads* to = &target->downloads;
    if (event != camsdk::object_event_transfer_request && event != camsdk::object_event_transfer_request_dt) {
        camsdk::release(item);
        return 0;
    }
    camsdk::item_info info;
    if (camsdk::get_directory_item_info(item, &info) != camsdk::ok) {
        message("EdsGetDirectoryItemInfo() failed.");
        camsdk::release(item);
        return 0;
    }
    // The camera's name, reduced to a base name, in a file of its own.
    std::string name = platform::base_file_name(info.file_name);
    std::string path;
    camsdk::ref stream = nullptr;
    camsdk::error e = camsdk::err_file_exists;
    if (!platform::create_folders(to->photos_folder)) {
        if (target->folder_failure.first_failure())
            message("The camera's picture could not be saved: the photos folder " + to->photos_folder +
                    " cannot be created. Check that its parent folder exists and may be written to, then take the "
                    "picture again.");
        camsdk::release(item);
        return 0;
    }
    for (int n = 1; e == camsdk::err_file_exists && n < 10000; ++n) {
        path = platform::join_path(to->photos_folder, platform::numbered_file_name(name, n));
        e = camsdk::create_file_stream(path, camsdk::disposition::create_new, camsdk::access_read_write, &stream);
    }
    if (e != camsdk::ok) {
        if (target->folder_failure.first_failure())
            message("EdsCreateFileStream() failed.");
        camsdk::release(item);
        return 0;
    }
    target->folder_failure.succeeded();
    bool whole = false;
    if (camsdk::download(item, info.size, stream) != camsdk::ok)
        message("EdsDownload() failed.");
    else if (camsdk::download_complete(item) != camsdk::ok)
        message("EdsDownloadComplete() failed.");
    else
        whole = true;
    camsdk::release(stream);
    if (whole) {
        if (to->add_picture)
            to->add_picture(path);
    } else {
        ::unlink(path.c_str());
    }
    camsdk::release(item);
    return 0;
}

void set_owed_capture_lifetime(std::chrono::milliseconds lifetime)
{
    owed().pictures.locked()->lifetime = lifetime;
}

void take_picture(bool camera_present)
{
    if (!camera_present) {
        message("Camera not ready.");
        return;
    }
    run_on_camera_thread([] {
        // The open session shoots; it is opened again only after a failure.
        camera* c = camera::current();
        if (!c->ref) {
            message("Camera not ready.");
            return;
        }
        const auto shoot = [](camera* with) {
            capture_owed();
            const camsdk::error e = camsdk::send_command(with->ref, camsdk::command_take_picture, 0);
            // A camera that answers too late may still have fired: its
            // picture is still waited for.
            if (e != camsdk::ok && e != camsdk::err_timeout)
                capture_not_owed();
            return e;
        };
        camsdk::error e = shoot(c);
        // A camera that slept or was plugged in again refuses the old
        // session: a new one takes the shot. Never after a time-out (the
        // camera may have fired: one press is one picture) or from a device
        // that cannot shoot.
        if (e != camsdk::ok && e != camsdk::err_timeout && e != camsdk::err_not_supported) {
            c = camera::reset();
            if (!c->ref) {
                // Why it did not open was said when it was tried (once).
                if (said_open_failure_now().empty())
                    message("Camera not ready.");
                return;
            }
            e = shoot(c);
        }
        if (e == camsdk::ok)
            return;
        if (e == camsdk::err_timeout) {
            message("The camera did not answer in time. If it took no picture, press Take Picture again.");
            return;
        }
        if (e == camsdk::err_not_supported) {
            message(std::string("Camera not ready: ") + cannot_shoot_text);
            return;
        }
        char text[80];
        std::snprintf(text, sizeof text, "EdsSendCommand(kEdsCameraCommand_TakePicture): %x", unsigned(e));
        message(text);
    });
}

struct listing_camera::state {
    camera_downloads downloads;
    told_once folder_failure;
    std::atomic<bool> present{false};
    std::atomic<bool> closed{false};   // set with the registration taken
    guarded<std::unique_ptr<camera::registration>> registration;
};

listing_camera::listing_camera(camera_downloads downloads, std::function<void(bool)> on_ready)
    : state_(std::make_shared<state>())
{
    state_->downloads = std::move(downloads);
    std::weak_ptr<state> weak = state_;
    run_on_camera_thread([weak, on_ready = std::move(on_ready)] {
        auto st = weak.lock();
        if (!st)
            return;
        bool present = camera::reset()->ref != nullptr;
        if (present) {
            camera::reset();
            // The handler holds only a weak reference: the page's token ends it.
            auto handler = [weak](std::uint32_t event, camsdk::ref item) -> unsigned {
                auto s = weak.lock();
                if (!s) {
                    camsdk::release(item);
                    return 0;
                }
                camera_event_target to{{s->downloads.photos_folder,
                                        [weak](const std::string& path) {
                                            auto live = weak.lock();
                                            if (live && !live->closed && live->downloads.add_picture)
                                                live->downloads.add_picture(path);
                                        }},
                                       s->folder_failure};
                s.reset();
                return on_camera_object_event(event, item, &to);
            };
            camsdk::error e = camsdk::ok;
            auto token = camera::register_object_handler(handler, &e);
            if (e != camsdk::ok)
                message("EdsSetObjectEventHandler() failed.");
            auto registration = st->registration.locked();
            if (!st->closed)
                *registration = std::move(token);
        }
        st->present = present;
        if (on_ready)
            on_ready(present);
    });
}

listing_camera::~listing_camera()
{
    std::unique_ptr<camera::registration> token;
    {
        auto registration = state_->registration.locked();
        state_->closed = true;
        token = std::move(*registration);
    }
}

bool listing_camera::present() const
{
    return state_->present;
}
