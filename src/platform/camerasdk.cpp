/*
 * Implements the layer's public calls over whichever backend is installed: each call checks that a
 * handle is live and of the right kind, then forwards it to the backend. Every object handed out
 * is recorded in a live set under one process-wide lock. retain and release count references
 * against that set, and an object is deleted once its count reaches zero. File streams belong to
 * the layer and are written with POSIX write. Object events pass through here, so each item is
 * registered before any handler sees it.
 */
#include "platform/camerasdk.h"

#include "platform/guarded.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <unordered_set>
#include <utility>

namespace camsdk {

namespace {

// A local file opened for a download.
struct stream_object : object {
    stream_object() : object(kind::stream) {}
    ~stream_object() override
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Stays -1 until the open succeeds; the destructor closes only a real descriptor.
    int fd = -1;
};

// The layer's state lives for the whole process: the held camera is ended
// by a static destructor at exit and still needs it.
struct layer_state {
    std::unordered_set<object*> live;   // every object handed out and not yet released
    std::shared_ptr<backend> installed;
};

guarded<layer_state>& layer()
{
    // Never freed, so the static destructor that ends the held camera at exit can still use it.
    static auto* s = new guarded<layer_state>;
    return *s;
}

std::shared_ptr<backend> current()
{
    // The first call with nothing installed builds the libgphoto2 backend, and later calls share
    // it. The returned pointer keeps that backend alive even if set_backend replaces it during a
    // call.
    auto s = layer().locked();
    if (!s->installed)
        s->installed = make_gphoto2_backend();
    return s->installed;
}

void adopt(object* o)
{
    layer().locked()->live.insert(o);
}

bool valid(ref r, object::kind k)
{
    auto s = layer().locked();
    // Set membership is tested before kind is read, so a released or unknown pointer is rejected
    // without being dereferenced.
    return r && s->live.count(r) && r->what == k;
}

camera_object* as_camera(ref r)
{
    return valid(r, object::kind::camera) ? static_cast<camera_object*>(r) : nullptr;
}

}

std::shared_ptr<backend> set_backend(std::shared_ptr<backend> b)
{
    // The swap happens under the lock and hands back the previous backend, or null if none had
    // been installed yet.
    std::swap(b, layer().locked()->installed);
    return b;
}

error initialize()
{
    return current()->initialize();
}

error get_camera_list(ref* list)
{
    if (!list)
        return err_invalid_parameter;
    *list = nullptr;
    error e = current()->camera_list(list);
    // Only a non-null result is registered; it starts with one reference, which belongs to the
    // caller.
    if (e == ok && *list)
        adopt(*list);
    return e;
}

error get_child_count(ref list, int* count)
{
    if (!count)
        return err_invalid_parameter;
    if (!valid(list, object::kind::list))
        return err_invalid_handle;
    *count = current()->list_size(list);
    return ok;
}

error get_child_at_index(ref list, int index, ref* camera)
{
    if (!camera)
        return err_invalid_parameter;
    *camera = nullptr;
    if (!valid(list, object::kind::list))
        return err_invalid_handle;
    // The index is range-checked here, so backends index without checking; e.g. index 2 of a
    // two-camera list gives err_device_not_found.
    if (index < 0 || index >= current()->list_size(list))
        return err_device_not_found;
    error e = current()->camera_at(list, index, camera);
    if (e == ok && *camera)
        adopt(*camera);
    return e;
}

error open_session(ref camera)
{
    return as_camera(camera) ? current()->open_session(camera) : err_invalid_handle;
}

error end_camera(ref camera)
{
    return as_camera(camera) ? current()->end_camera(camera) : err_invalid_handle;
}

error set_property_data(ref camera, std::uint32_t property, std::int32_t param, std::uint32_t value)
{
    return as_camera(camera) ? current()->set_property(camera, property, param, value) : err_invalid_handle;
}

error set_capacity(ref camera, capacity c)
{
    return as_camera(camera) ? current()->set_capacity(camera, c) : err_invalid_handle;
}

namespace {

// Sets one of a camera's handlers; waits for a handler that is running.
template <class H>
error set_handler(ref camera, H camera_handlers::*slot, void* camera_handlers::*slot_context, H h, void* context)
{
    auto* c = as_camera(camera);
    if (!c)
        return err_invalid_handle;
    // Taking dispatch waits for a handler that is running, because deliver_object_event holds the
    // same lock while it calls the handler.
    auto handlers = c->dispatch.locked();
    (*handlers).*slot = h;
    (*handlers).*slot_context = context;
    return ok;
}

}

error set_property_event_handler(ref camera, std::uint32_t, property_handler h, void* context)
{
    return set_handler(camera, &camera_handlers::on_property, &camera_handlers::property_context, h, context);
}

error set_camera_state_event_handler(ref camera, std::uint32_t, state_handler h, void* context)
{
    return set_handler(camera, &camera_handlers::on_state, &camera_handlers::state_context, h, context);
}

error set_object_event_handler(ref camera, std::uint32_t, object_handler h, void* context)
{
    return set_handler(camera, &camera_handlers::on_object, &camera_handlers::object_context, h, context);
}

error send_command(ref camera, std::uint32_t command, std::int32_t param)
{
    return as_camera(camera) ? current()->send_command(camera, command, param) : err_invalid_handle;
}

error get_directory_item_info(ref item, item_info* info)
{
    if (!info)
        return err_invalid_parameter;
    return valid(item, object::kind::item) ? current()->item_info(item, info) : err_invalid_handle;
}

error create_file_stream(const std::string& path, disposition d, int, ref* stream)
{
    if (!stream)
        return err_invalid_parameter;
    *stream = nullptr;
    // create_new fails on an existing file (EEXIST becomes err_file_exists); create_always
    // truncates it.
    int flags = O_RDWR | O_CREAT | O_CLOEXEC | (d == disposition::create_new ? O_EXCL : O_TRUNC);
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0)
        return errno == EEXIST ? err_file_exists : errno == ENOSPC ? err_disk_full : err_file_io;
    auto* s = new stream_object;
    s->fd = fd;
    adopt(s);
    *stream = s;
    return ok;
}

error write_stream(ref stream, const void* data, std::uint64_t size)
{
    if (!valid(stream, object::kind::stream))
        return err_invalid_handle;
    int fd = static_cast<stream_object*>(stream)->fd;
    auto* p = static_cast<const char*>(data);
    // Loops until every byte is written: a short write advances p, and EINTR retries without
    // moving.
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure too, so the loop cannot spin without progress.
        if (n <= 0)
            return errno == ENOSPC ? err_disk_full : err_file_io;
        p += n;
        size -= std::uint64_t(n);
    }
    return ok;
}

error download(ref item, std::uint64_t size, ref stream)
{
    if (!valid(item, object::kind::item) || !valid(stream, object::kind::stream))
        return err_invalid_handle;
    if (size > max_item_size)
        return err_too_large;
    return current()->download(item, size, stream);
}

error download_complete(ref item)
{
    return valid(item, object::kind::item) ? current()->download_complete(item) : err_invalid_handle;
}

int retain(ref r)
{
    auto s = layer().locked();
    if (!r || !s->live.count(r))
        return 0;
    // A handle that is not in the live set returns 0 and is left untouched.
    return ++r->refs;
}

int release(ref r)
{
    {
        auto s = layer().locked();
        if (!r || !s->live.count(r))
            return 0;
        // The count drops under the lock, but the object is deleted outside it, because deleting a
        // camera joins its event thread, which may itself be waiting for this lock.
        if (--r->refs > 0)
            return r->refs;
        s->live.erase(r);
    }
    delete r;
    return 0;
}

int live_object_count()
{
    return int(layer().locked()->live.size());
}

void deliver_object_event(ref camera, std::uint32_t event, ref item)
{
    // The item is registered first, so that release can delete it on each path below.
    if (item)
        adopt(item);
    auto* c = as_camera(camera);
    if (!c) {
        release(item);
        return;
    }
    auto handlers = c->dispatch.locked();
    // The handler runs under the camera's dispatch lock; when no handler is set, the layer drops
    // the item's reference itself.
    if (handlers->on_object)
        handlers->on_object(event, item, handlers->object_context);
    else
        release(item);
}

}
