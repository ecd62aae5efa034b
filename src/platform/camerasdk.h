#pragma once
// The camera layer: the operations the program asks of a camera on USB,
// behind one replaceable backend (libgphoto2 by default, a scripted fake in
// tests).
//
// Every operation returns a result code, 0 meaning success; callers test for
// non-zero. Lists, cameras, directory items and file streams are references
// counted by the layer: whoever receives one releases it exactly once with
// release(). Event handlers run on a thread of the backend's own, never on
// the GUI thread; once set_*_handler(nullptr) or end_camera() has returned,
// no handler of that camera is running or will start.
#include "platform/guarded.h"

#include <cstdint>
#include <memory>
#include <string>

namespace camsdk {

using error = std::uint32_t;

// Result codes (this layer's own values).
inline constexpr error ok = 0;
inline constexpr error err_internal = 0x01;
inline constexpr error err_not_supported = 0x02;
inline constexpr error err_invalid_parameter = 0x03;
inline constexpr error err_invalid_handle = 0x04;
inline constexpr error err_no_memory = 0x05;
inline constexpr error err_device_not_found = 0x06;   // no such camera (or index past the list)
inline constexpr error err_device_busy = 0x07;
inline constexpr error err_io = 0x08;                 // USB transfer failed
inline constexpr error err_disconnected = 0x09;
inline constexpr error err_timeout = 0x0a;
inline constexpr error err_file_io = 0x0b;            // local file could not be written
inline constexpr error err_file_exists = 0x0c;
inline constexpr error err_disk_full = 0x0d;
inline constexpr error err_session_not_open = 0x0e;
inline constexpr error err_cancelled = 0x0f;
inline constexpr error err_corrupted_data = 0x10;
inline constexpr error err_camera = 0x11;             // the camera refused the operation
inline constexpr error err_file_not_found = 0x12;     // no such file on the camera
inline constexpr error err_too_large = 0x13;          // item larger than the layer accepts

// Properties, commands and events.
inline constexpr std::uint32_t property_save_to = 0x0b;
inline constexpr std::uint32_t save_to_camera = 1;
inline constexpr std::uint32_t save_to_host = 2;
inline constexpr std::uint32_t save_to_both = 3;
inline constexpr std::uint32_t command_take_picture = 0;
inline constexpr std::uint32_t property_event_all = 0x100;
inline constexpr std::uint32_t object_event_all = 0x200;
inline constexpr std::uint32_t state_event_all = 0x300;
// The camera asks the host to transfer a directory item (a new picture).
inline constexpr std::uint32_t object_event_transfer_request = 0x208;
inline constexpr std::uint32_t object_event_transfer_request_dt = 0x209;

// File stream dispositions and access.
enum class disposition { create_always = 1, create_new = 2 };
inline constexpr int access_read_write = 2;

// A picture is never accepted larger than this.
inline constexpr std::uint64_t max_item_size = std::uint64_t(512) << 20;

struct object;        // list, camera, directory item or stream
using ref = object*;

struct item_info {
    std::uint64_t size = 0;
    std::string file_name;    // as the camera names it
};

struct capacity {
    std::int32_t free_clusters = 0;
    std::int32_t bytes_per_sector = 0;
    bool reset = true;
};

using object_handler = error (*)(std::uint32_t event, ref item, void* context);
using property_handler = error (*)(std::uint32_t event, std::uint32_t property, std::uint32_t param, void* context);
using state_handler = error (*)(std::uint32_t event, std::uint32_t param, void* context);

// Prepares the layer; called once at start. The layer is never terminated.
error initialize();
// The connected cameras. An empty list is a success.
error get_camera_list(ref* list);
error get_child_count(ref list, int* count);
// The camera at `index` of a list (not yet opened).
error get_child_at_index(ref list, int index, ref* camera);
// err_not_supported: the device opens but cannot be told to take a picture
// (a phone, a card reader); err_device_busy: another program holds it.
error open_session(ref camera);
error set_property_data(ref camera, std::uint32_t property, std::int32_t param, std::uint32_t value);
error set_capacity(ref camera, capacity c);
error set_property_event_handler(ref camera, std::uint32_t events, property_handler h, void* context);
error set_camera_state_event_handler(ref camera, std::uint32_t events, state_handler h, void* context);
// Handler called with (event, item, context) for the camera's object events;
// the item reference is the handler's, which releases it.
error set_object_event_handler(ref camera, std::uint32_t events, object_handler h, void* context);
error send_command(ref camera, std::uint32_t command, std::int32_t param);
error get_directory_item_info(ref item, item_info* info);
// A file for a download: `path` is used as given (callers pass a full path).
error create_file_stream(const std::string& path, disposition d, int access, ref* stream);
// Writes the item's `size` bytes into the stream.
error download(ref item, std::uint64_t size, ref stream);
error download_complete(ref item);
// Adds a reference / drops one; the object goes with its last reference.
// release() returns the references left.
int retain(ref r);
int release(ref r);
// Closes the session opened on the camera; its handlers are gone afterwards.
// Never called from inside one of that camera's handlers.
error end_camera(ref camera);
// Objects handed out and not yet released (for leak checks).
int live_object_count();

// ---- backends -----------------------------------------------------------

// Base of every layer object. Backends derive their lists, cameras and items
// from it; streams belong to the layer.
struct object {
    enum class kind { list, camera, item, stream };
    explicit object(kind k) : what(k) {}
    virtual ~object() = default;
    const kind what;
    int refs = 1;   // changed under the layer's lock
};

// Backends derive their cameras from this one: it keeps the handlers.
struct camera_handlers {
    object_handler on_object = nullptr;
    void* object_context = nullptr;
    property_handler on_property = nullptr;
    void* property_context = nullptr;
    state_handler on_state = nullptr;
    void* state_context = nullptr;
};

struct camera_object : object {
    camera_object() : object(kind::camera) {}
    guarded<camera_handlers> dispatch;   // held while a handler runs and while one is set
};

// What a backend provides. The layer checks handles and kinds, counts
// references, keeps the handlers and runs the streams; the backend talks to
// the device. deliver_object_event() hands an event to the handler set on the
// camera (the backend calls it on its event thread; the item is released
// after the handler has returned).
class backend {
public:
    virtual ~backend() = default;
    virtual error initialize() = 0;
    virtual error camera_list(ref* list) = 0;
    virtual int list_size(ref list) = 0;
    virtual error camera_at(ref list, int index, ref* camera) = 0;
    virtual error open_session(ref camera) = 0;
    // Stops the camera's events (no delivery once it returns) and closes it.
    virtual error end_camera(ref camera) = 0;
    virtual error set_property(ref camera, std::uint32_t property, std::int32_t param, std::uint32_t value) = 0;
    virtual error set_capacity(ref camera, capacity c) = 0;
    virtual error send_command(ref camera, std::uint32_t command, std::int32_t param) = 0;
    virtual error item_info(ref item, item_info* info) = 0;
    // Writes the item's bytes through write_stream().
    virtual error download(ref item, std::uint64_t size, ref stream) = 0;
    virtual error download_complete(ref item) = 0;
};

// Installs a backend for the whole process and returns the previous one.
// Without a call the libgphoto2 backend is used.
std::shared_ptr<backend> set_backend(std::shared_ptr<backend> b);
std::shared_ptr<backend> make_gphoto2_backend();

// For backends: writes bytes into a stream (err_file_io, err_disk_full).
error write_stream(ref stream, const void* data, std::uint64_t size);
// For backends: hands `item` (the backend's new reference) with `event` to the
// object handler set on `camera`, which releases it; without a handler the
// layer releases it.
void deliver_object_event(ref camera, std::uint32_t event, ref item);

}
