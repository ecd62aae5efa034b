// Cameras on USB through libgphoto2. Every call on one camera is made under
// that camera's lock; a thread per open camera waits for its events and hands
// each new file to the layer as a transfer request.
#include "platform/cameragphoto2.h"

#include "platform/gphoto2library.h"
#include "platform/guarded.h"
#include "platform/systemlibrary.h"

#include <gphoto2/gphoto2.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace camsdk {

// Several related libgphoto2 codes fold into one layer code (all six I/O failures become err_io,
// for example), and any code not listed here becomes err_internal.
error from_gphoto2(int result)
{
    switch (result) {
    case GP_OK:
        return ok;
    case GP_ERROR_BAD_PARAMETERS:
        return err_invalid_parameter;
    case GP_ERROR_NO_MEMORY:
        return err_no_memory;
    case GP_ERROR_NOT_SUPPORTED:
        return err_not_supported;
    case GP_ERROR_TIMEOUT:
        return err_timeout;
    case GP_ERROR_IO:
    case GP_ERROR_IO_INIT:
    case GP_ERROR_IO_READ:
    case GP_ERROR_IO_WRITE:
    case GP_ERROR_IO_UPDATE:
    case GP_ERROR_IO_USB_CLEAR_HALT:
        return err_io;
    case GP_ERROR_IO_USB_FIND:
    case GP_ERROR_MODEL_NOT_FOUND:
    case GP_ERROR_UNKNOWN_PORT:
        return err_device_not_found;
    case GP_ERROR_IO_USB_CLAIM:
    case GP_ERROR_IO_LOCK:
    case GP_ERROR_CAMERA_BUSY:
        return err_device_busy;
    case GP_ERROR_FILE_NOT_FOUND:
    case GP_ERROR_DIRECTORY_NOT_FOUND:
        return err_file_not_found;
    case GP_ERROR_FILE_EXISTS:
    case GP_ERROR_DIRECTORY_EXISTS:
        return err_file_exists;
    case GP_ERROR_NO_SPACE:
        return err_disk_full;
    case GP_ERROR_CANCEL:
        return err_cancelled;
    case GP_ERROR_CORRUPTED_DATA:
        return err_corrupted_data;
    case GP_ERROR_CAMERA_ERROR:
        return err_camera;
    case GP_ERROR_FIXED_LIMIT_EXCEEDED:
        return err_too_large;
    default:
        return err_internal;
    }
}

namespace {

// The library's table; opened by the first camera_list, before any other
// call can come.
const gphoto2_functions& gp()
{
    return gphoto2_library();
}

// libgphoto2 loses memory of its own when it opens its driver modules and
// when it probes USB devices; the leak checker of sanitizer builds is told
// to look away from those calls (on this thread only).
#if defined(__SANITIZE_ADDRESS__)
using library_allocations = __lsan::ScopedDisabler;
#else
// Without the sanitizer the guard is an empty type, so declaring one does nothing.
struct library_allocations {};
#endif

struct port_entry {
    std::string model;
    std::string port;
};

// Holds copies of the model and port strings, so the list stays usable after libgphoto2's own list
// has been freed.
struct gp_list : object {
    gp_list() : object(kind::list) {}
    std::vector<port_entry> cameras;
};

// The open device, shared by the camera and its items so that an item
// outliving its camera fails cleanly.
struct device_handles {
    Camera* cam = nullptr;   // null once the session ended
    GPContext* context = nullptr;
    // Runs when the camera and the last of its items have let go; after end_camera cam is already
    // null, so only the context is dropped then.
    ~device_handles()
    {
        if (cam) {
            gp().camera_exit(cam, context);
            gp().camera_unref(cam);
        }
        if (context)
            gp().context_unref(context);
    }
};
using device = guarded<device_handles>;

// A camera taken from a list: dev is set only while a session is open, and events is the thread
// running watch_events for that session.
struct gp_camera : camera_object {
    port_entry entry;
    std::shared_ptr<device> dev;
    std::atomic<bool> stop{false};
    std::thread events;
    ~gp_camera() override { finish(); }
    // Sets stop and joins the watcher before closing the device, so the watcher is not inside a
    // wait on a camera being closed; it sees stop after its current 250 ms wait or pause. A second
    // call finds nothing to join and dev empty, and does nothing.
    void finish()
    {
        stop = true;
        if (events.joinable())
            events.join();
        if (dev) {
            auto d = dev->locked();
            if (d->cam) {
                gp().camera_exit(d->cam, d->context);
                gp().camera_unref(d->cam);
                d->cam = nullptr;
            }
        }
        // Drops only the camera's share; items still holding the handles then find cam null and
        // return err_session_not_open.
        dev.reset();
    }
};

// A file on the camera, named by folder and name; sharing dev lets calls made after end_camera
// fail with err_session_not_open instead of reaching a closed camera.
struct gp_item : object {
    gp_item() : object(kind::item) {}
    std::shared_ptr<device> dev;
    std::string folder;
    std::string name;
};

// The camera drivers and ports, loaded once for the process: loading them
// opens every driver module, which is slow, and unloading them again would
// drop what the modules set up when they were opened.
struct driver_lists {
    CameraAbilitiesList* abilities = nullptr;
    GPPortInfoList* ports = nullptr;
    // Stays GP_ERROR until both lists have loaded; a failed load leaves it so and is retried on
    // the next call, reusing any list object already created.
    int loaded = GP_ERROR;

    // Loads the lists when they are not yet loaded.
    int load(GPContext* context)
    {
        if (loaded >= GP_OK)
            return loaded;
        [[maybe_unused]] library_allocations outside_leak_checks;
        // Each step runs only when the one before succeeded, and rc carries the first failure out.
        int rc = abilities ? GP_OK : gp().abilities_list_new(&abilities);
        if (rc >= GP_OK)
            rc = gp().abilities_list_load(abilities, context);
        if (rc >= GP_OK && !ports)
            rc = gp().port_info_list_new(&ports);
        if (rc >= GP_OK)
            rc = gp().port_info_list_load(ports);
        if (rc >= GP_OK)
            loaded = GP_OK;
        return rc;
    }
};

guarded<driver_lists>& drivers()
{
    // Never freed, so the loaded lists stay for the whole process, static destruction included.
    static auto* d = new guarded<driver_lists>;
    return *d;
}

// Runs on its own thread for each open session until stop is set or cam becomes null. The device
// lock is held only during each 250 ms wait, so other calls on the camera get in between waits.
void watch_events(gp_camera* self)
{
    while (!self->stop) {
        CameraEventType type = GP_EVENT_UNKNOWN;
        void* data = nullptr;
        int rc;
        {
            auto d = self->dev->locked();
            if (!d->cam)
                return;
            rc = gp().camera_wait_for_event(d->cam, 250, &type, &data, d->context);
        }
        // A failed wait is not reported; the loop pauses 250 ms and tries again, so a failing
        // camera does not keep the thread spinning.
        if (rc < GP_OK) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            continue;
        }
        // Only new files become events. The item starts with one reference, which
        // deliver_object_event hands to the handler or releases.
        if (type == GP_EVENT_FILE_ADDED && data) {
            auto* path = static_cast<CameraFilePath*>(data);
            auto* item = new gp_item;
            item->dev = self->dev;
            item->folder = path->folder;
            item->name = path->name;
            deliver_object_event(self, object_event_transfer_request, item);
        }
        // Event data is freed for every event type, ignored ones included.
        free(data);
    }
}

class gphoto2_backend : public backend {
public:
    error initialize() override
    {
        return ok;   // libgphoto2 needs no global start
    }

    error camera_list(ref* list) override
    {
        // The library is opened here before any other call; without it the listing returns
        // err_not_supported instead of throwing.
        try {
            gphoto2_library();
        } catch (const platform::system_library_missing&) {
            return err_not_supported;   // no camera can be reached without it
        }
        GPContext* context = gp().context_new();
        CameraList* found = nullptr;
        int rc = gp().list_new(&found);
        if (rc >= GP_OK) {
            // The driver lock is held across loading and detection, so two listings never load the
            // shared lists at the same time.
            auto d = drivers().locked();
            rc = d->load(context);
            [[maybe_unused]] library_allocations outside_leak_checks;
            if (rc >= GP_OK)
                rc = gp().abilities_list_detect(d->abilities, d->ports, found, context);
        }
        // The result is built even when detection failed and is deleted below, so that
        // libgphoto2's list and context are freed on every path first.
        auto* out = new gp_list;
        if (rc >= GP_OK) {
            for (int i = 0, n = gp().list_count(found); i < n; ++i) {
                const char* model = nullptr;
                const char* port = nullptr;
                gp().list_get_name(found, i, &model);
                gp().list_get_value(found, i, &port);
                // Entries missing either string are skipped, so the result can be shorter than
                // libgphoto2's count.
                if (model && port)
                    out->cameras.push_back({model, port});
            }
        }
        if (found)
            gp().list_free(found);
        gp().context_unref(context);
        if (rc < GP_OK) {
            delete out;
            return from_gphoto2(rc);
        }
        *list = out;
        return ok;
    }

    int list_size(ref list) override { return int(static_cast<gp_list*>(list)->cameras.size()); }

    // The layer has already range-checked index; the camera gets a copy of the entry and opens
    // nothing yet.
    error camera_at(ref list, int index, ref* camera) override
    {
        auto* c = new gp_camera;
        c->entry = static_cast<gp_list*>(list)->cameras[size_t(index)];
        *camera = c;
        return ok;
    }

    error open_session(ref camera) override
    {
        auto* c = static_cast<gp_camera*>(camera);
        // A camera already in session reports success without opening again.
        if (c->dev)
            return ok;
        // The handles are filled in under their own lock before being shared. On failure dev goes
        // out of scope, and its destructor drops the context only, because open_device has left
        // cam null.
        auto dev = std::make_shared<device>();
        {
            auto d = dev->locked();
            d->context = gp().context_new();
            if (const int rc = open_device(*d, c->entry); rc < GP_OK)
                return from_gphoto2(rc);
        }
        c->dev = std::move(dev);
        c->stop = false;
        // The watcher starts only after dev and stop are set, since its first step locks dev and
        // tests stop.
        c->events = std::thread(watch_events, c);
        return ok;
    }

    error end_camera(ref camera) override
    {
        auto* c = static_cast<gp_camera*>(camera);
        if (!c->dev)
            return err_session_not_open;
        c->finish();
        return ok;
    }

    error set_property(ref camera, std::uint32_t property, std::int32_t, std::uint32_t value) override
    {
        auto* c = static_cast<gp_camera*>(camera);
        if (!c->dev)
            return err_session_not_open;
        if (property != property_save_to)
            return err_not_supported;
        // Pictures stay on the card as well when the camera offers the choice.
        if (value == save_to_host)
            return ok;
        auto d = c->dev->locked();
        CameraWidget* widget = nullptr;
        // A camera without the setting, or one whose setting cannot be read, reports success and
        // is left as it is.
        if (gp().camera_get_single_config(d->cam, "capturetarget", &widget, d->context) < GP_OK)
            return ok;   // a camera without the setting keeps its pictures as it does
        int rc = GP_OK;
        // Choice index 1 is written only when the widget offers more than one choice; otherwise rc
        // stays GP_OK and nothing changes.
        if (gp().widget_count_choices(widget) > 1) {
            const char* choice = nullptr;
            gp().widget_get_choice(widget, 1, &choice);
            if (choice) {
                gp().widget_set_value(widget, choice);
                rc = gp().camera_set_single_config(d->cam, "capturetarget", widget, d->context);
            }
        }
        gp().widget_free(widget);
        return from_gphoto2(rc);
    }

    error set_capacity(ref camera, capacity) override
    {
        // The camera keeps its pictures on its card; the host's free space
        // is of no interest to it.
        return static_cast<gp_camera*>(camera)->dev ? ok : err_session_not_open;
    }

    error send_command(ref camera, std::uint32_t command, std::int32_t) override
    {
        auto* c = static_cast<gp_camera*>(camera);
        if (!c->dev)
            return err_session_not_open;
        if (command != command_take_picture)
            return err_not_supported;
        // The device lock is held for the whole trigger, so the call waits for any event wait in
        // progress on the watcher thread.
        auto d = c->dev->locked();
        return from_gphoto2(gp().camera_trigger_capture(d->cam, d->context));
    }

    error item_info(ref item, camsdk::item_info* info) override
    {
        auto* i = static_cast<gp_item*>(item);
        auto d = i->dev->locked();
        if (!d->cam)
            return err_session_not_open;
        CameraFileInfo fi;
        std::memset(&fi, 0, sizeof fi);
        int rc = gp().camera_file_get_info(d->cam, i->folder.c_str(), i->name.c_str(), &fi, d->context);
        if (rc < GP_OK)
            return from_gphoto2(rc);
        // The size is 0 when the camera does not report one (the size bit of fields is clear).
        info->size = (fi.file.fields & GP_FILE_INFO_SIZE) ? fi.file.size : 0;
        info->file_name = i->name;
        return ok;
    }

    // The whole file is fetched into memory under the device lock. It is checked and written to
    // the stream only after the lock has been dropped, so the event watcher can run during the
    // disk write.
    error download(ref item, std::uint64_t size, ref stream) override
    {
        auto* i = static_cast<gp_item*>(item);
        CameraFile* file = nullptr;
        int rc = gp().file_new(&file);
        if (rc < GP_OK)
            return from_gphoto2(rc);
        {
            auto d = i->dev->locked();
            if (!d->cam) {
                gp().file_unref(file);
                return err_session_not_open;
            }
            rc = gp().camera_file_get(d->cam, i->folder.c_str(), i->name.c_str(), GP_FILE_TYPE_NORMAL, file,
                                      d->context);
        }
        error e = from_gphoto2(rc);
        if (e == ok) {
            const char* data = nullptr;
            unsigned long got = 0;
            e = from_gphoto2(gp().file_get_data_and_size(file, &data, &got));
            // A requested size of 0 accepts any length; otherwise it must match exactly, e.g.
            // asking for 1000 bytes and receiving 999 gives err_corrupted_data.
            if (e == ok && size != 0 && got != size)
                e = err_corrupted_data;
            // The layer checked only the requested size; this checks what actually arrived, which
            // matters when the request was 0.
            if (e == ok && got > max_item_size)
                e = err_too_large;
            if (e == ok)
                e = write_stream(stream, data, got);
        }
        // The file is released on every path once file_new has succeeded.
        gp().file_unref(file);
        return e;
    }

    // There is nothing to finish on the camera; this only reports whether the session is still
    // open.
    error download_complete(ref item) override
    {
        return static_cast<gp_item*>(item)->dev->locked()->cam ? ok : err_session_not_open;
    }

private:
    // Builds the camera from the model and port saved at listing time: abilities are looked up by
    // model name, the port by path, then the camera is initialised. Each step's index or error
    // flows into the next, so the first failure skips the rest.
    static int open_device(device_handles& dev, const port_entry& entry)
    {
        int rc = gp().camera_new(&dev.cam);
        if (rc < GP_OK) {
            dev.cam = nullptr;
            return rc;
        }
        {
            auto d = drivers().locked();
            rc = d->load(dev.context);
            // The lookup returns an index (at least GP_OK) or an error code, so at is used both as
            // the index and as the failure to pass on.
            int at = rc >= GP_OK ? gp().abilities_list_lookup_model(d->abilities, entry.model.c_str()) : rc;
            CameraAbilities a;
            rc = at >= GP_OK ? gp().abilities_list_get_abilities(d->abilities, at, &a) : at;
            if (rc >= GP_OK)
                rc = gp().camera_set_abilities(dev.cam, a);
            int p = rc >= GP_OK ? gp().port_info_list_lookup_path(d->ports, entry.port.c_str()) : rc;
            GPPortInfo info;
            rc = p >= GP_OK ? gp().port_info_list_get_info(d->ports, p, &info) : p;
            if (rc >= GP_OK)
                rc = gp().camera_set_port_info(dev.cam, info);
        }
        if (rc >= GP_OK) {
            [[maybe_unused]] library_allocations outside_leak_checks;
            rc = gp().camera_init(dev.cam, dev.context);
            // A device that opens but cannot be told to shoot (a phone, a
            // card reader) is no camera to take pictures with.
            CameraAbilities opened;
            if (rc >= GP_OK && gp().camera_get_abilities(dev.cam, &opened) >= GP_OK &&
                !(opened.operations & GP_OPERATION_TRIGGER_CAPTURE)) {
                // The session is closed here, and the handle is released below through the failure
                // path.
                gp().camera_exit(dev.cam, dev.context);
                rc = GP_ERROR_NOT_SUPPORTED;
            }
        }
        // On any failure the handle is dropped and cam nulled, so the destructor of device_handles
        // skips it.
        if (rc < GP_OK) {
            gp().camera_unref(dev.cam);
            dev.cam = nullptr;
        }
        return rc;
    }
};

}

std::shared_ptr<backend> make_gphoto2_backend()
{
    return std::make_shared<gphoto2_backend>();
}

}
