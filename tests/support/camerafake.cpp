/*
 * Implements fake_backend, a camsdk backend whose answers come from a script set by tests. Each
 * operation a test can make fail goes through scripted(), which looks up the injected error and
 * counts down its uses. Pictures shot by send_command and items sent by emit become pending events
 * in a queue. The backend's own thread, started in the constructor, hands these one at a time to
 * deliver_object_event with the mutex released. A single mutex and condition variable guard all
 * state, and end_camera and a camera's destruction both wait until no event is being delivered to
 * that camera.
 */
#include "support/camerafake.h"

#include <algorithm>

namespace camsdk {

namespace {

// A camera list holds only its count, taken from camera_count_ when camera_list is called.
struct fake_list : object {
    explicit fake_list(int n) : object(kind::list), size(n) {}
    int size;
};

// Carries the file name and bytes of one picture, which item_info and download read back.
struct fake_item : object {
    fake_item(std::string n, std::string b) : object(kind::item), name(std::move(n)), bytes(std::move(b)) {}
    std::string name;
    std::string bytes;
};

}

// Returned by camera_at. open is set by open_session and cleared by end_camera.
struct fake_backend::fake_camera : camera_object {
    // Held weakly so a camera that outlives its backend does nothing when destroyed. camera_at
    // fills it with weak_from_this, which is empty unless the backend is owned by a shared_ptr.
    std::weak_ptr<fake_backend> owner;
    bool open = false;
    ~fake_camera() override
    {
        // A destroyed camera is taken out of the open list and its queued events are dropped.
        if (auto o = owner.lock())
            o->forget(this);
    }
};

// The event thread starts here. thread_ is the last member declared, so every other member is
// initialized before run begins.
fake_backend::fake_backend() : thread_([this] { run(); }) {}

fake_backend::~fake_backend()
{
    {
        // stop_ is set under the lock so run can't miss it between checking its predicate and
        // waiting. Events still queued are not delivered after this.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void fake_backend::set_camera_count(int n)
{
    std::lock_guard lock(mutex_);
    camera_count_ = n;
}

void fake_backend::fail(const std::string& operation, error result, int times)
{
    std::lock_guard lock(mutex_);
    // Replaces any earlier script for the same operation.
    failures_[operation] = {result, times};
}

void fake_backend::queue_shot(std::string name, std::string bytes)
{
    std::lock_guard lock(mutex_);
    shots_.emplace_back(std::move(name), std::move(bytes));
}

error fake_backend::scripted(const std::string& operation)
{
    std::lock_guard lock(mutex_);
    auto it = failures_.find(operation);
    if (it == failures_.end())
        return ok;
    error e = it->second.first;
    // A positive count is used up one call at a time and the entry is removed at zero:
    // fail("download", e, 2) fails two downloads and the third answers ok. A negative count is
    // never removed.
    if (it->second.second > 0 && --it->second.second == 0)
        failures_.erase(it);
    return e;
}

void fake_backend::post(pending_event e)
{
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
    }
    changed_.notify_all();
}

void fake_backend::emit(std::uint32_t event, std::string name, std::string bytes)
{
    // With no camera open the event carries a null camera, which matches no open camera, so run
    // drops it.
    ref camera = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!open_.empty())
            camera = open_.back();
    }
    post({camera, event, std::move(name), std::move(bytes)});
}

void fake_backend::wait_idle()
{
    std::unique_lock lock(mutex_);
    // Held events don't count as pending, so a test can wait for idle while holding. busy_ also
    // makes it wait out a delivery already started.
    changed_.wait(lock, [this] { return (events_.empty() || hold_) && !busy_; });
}

void fake_backend::hold_events(bool hold)
{
    {
        std::lock_guard lock(mutex_);
        hold_ = hold;
    }
    changed_.notify_all();
}

int fake_backend::queued_events() const
{
    std::lock_guard lock(mutex_);
    return int(events_.size());
}

void fake_backend::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // While held, events stay queued; stop_ ends the loop even with events left.
        changed_.wait(lock, [this] { return stop_ || (!events_.empty() && !hold_); });
        if (stop_)
            return;
        pending_event e = std::move(events_.front());
        events_.pop_front();
        // Only a camera still open is looked at (an event may outlive its camera).
        const auto open = std::find_if(open_.begin(), open_.end(), [&](fake_camera* o) { return o == e.camera; });
        // The event's camera pointer is only compared, and is used as a camera only once it is
        // found among the open ones.
        fake_camera* c = open != open_.end() ? *open : nullptr;
        bool deliver = c && c->open;
        if (deliver) {
            // busy_ and delivering_ tell wait_idle, forget and end_camera that a delivery is under
            // way while the lock is released.
            busy_ = true;
            delivering_ = c;
            // The lock is dropped during delivery so the handler can call back into the backend,
            // whose methods take the same mutex.
            lock.unlock();
            deliver_object_event(c, e.event, new fake_item(std::move(e.name), std::move(e.bytes)));
            lock.lock();
            delivering_ = nullptr;
            busy_ = false;
        }
        // Sent even when nothing was delivered, so wait_idle sees the queue empty.
        changed_.notify_all();
    }
}

void fake_backend::forget(fake_camera* c)
{
    std::unique_lock lock(mutex_);
    // Waits out a delivery to this camera before removing it, so no handler is still running for a
    // camera being destroyed.
    changed_.wait(lock, [&] { return delivering_ != c; });
    open_.erase(std::remove(open_.begin(), open_.end(), c), open_.end());
    // Events still queued for the camera go with it.
    const ref gone = c;
    events_.erase(std::remove_if(events_.begin(), events_.end(), [&](const pending_event& e) { return e.camera == gone; }),
                  events_.end());
    changed_.notify_all();
}

int fake_backend::sessions_opened() const
{
    std::lock_guard lock(mutex_);
    return opened_;
}

int fake_backend::cameras_ended() const
{
    std::lock_guard lock(mutex_);
    return ended_;
}

int fake_backend::open_cameras() const
{
    std::lock_guard lock(mutex_);
    return int(open_.size());
}

std::vector<std::thread::id> fake_backend::end_threads() const
{
    std::lock_guard lock(mutex_);
    return end_threads_;
}

int fake_backend::commands_sent() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

error fake_backend::initialize()
{
    return scripted("initialize");
}

error fake_backend::camera_list(ref* list)
{
    if (error e = scripted("camera_list"))
        return e;
    std::lock_guard lock(mutex_);
    *list = new fake_list(camera_count_);
    return ok;
}

int fake_backend::list_size(ref list)
{
    return static_cast<fake_list*>(list)->size;
}

error fake_backend::camera_at(ref, int, ref* camera)
{
    // Each call makes a new camera object, which joins open_ only when a session is opened on it.
    auto* c = new fake_camera;
    c->owner = weak_from_this();
    *camera = c;
    return ok;
}

error fake_backend::open_session(ref camera)
{
    if (error e = scripted("open_session"))
        return e;
    auto* c = static_cast<fake_camera*>(camera);
    std::lock_guard lock(mutex_);
    // Opening twice answers ok without counting a second session.
    if (c->open)
        return ok;
    c->open = true;
    open_.push_back(c);
    ++opened_;
    return ok;
}

error fake_backend::end_camera(ref camera)
{
    auto* c = static_cast<fake_camera*>(camera);
    std::unique_lock lock(mutex_);
    // Ending a camera that is not open fails before any wait.
    if (!c->open)
        return err_session_not_open;
    // Waits for a delivery to this camera to finish, so its handler doesn't see the camera closed
    // partway through.
    changed_.wait(lock, [&] { return delivering_ != c; });
    c->open = false;
    open_.erase(std::remove(open_.begin(), open_.end(), c), open_.end());
    ++ended_;
    end_threads_.push_back(std::this_thread::get_id());
    return ok;
}

error fake_backend::set_property(ref camera, std::uint32_t, std::int32_t, std::uint32_t)
{
    if (!static_cast<fake_camera*>(camera)->open)
        return err_session_not_open;
    return scripted("set_property");
}

error fake_backend::set_capacity(ref camera, capacity)
{
    if (!static_cast<fake_camera*>(camera)->open)
        return err_session_not_open;
    return scripted("set_capacity");
}

error fake_backend::send_command(ref camera, std::uint32_t command, std::int32_t)
{
    if (!static_cast<fake_camera*>(camera)->open)
        return err_session_not_open;
    if (error e = scripted("send_command"))
        return e;
    // Any other command is refused after the script check. commands_ counts only the pictures
    // actually taken.
    if (command != command_take_picture)
        return err_not_supported;
    // The picture used when no queued shot is left.
    std::pair<std::string, std::string> shot{"IMG_0001.JPG", "\xff\xd8\xff\xe0 picture \xff\xd9"};
    {
        std::lock_guard lock(mutex_);
        ++commands_;
        if (!shots_.empty()) {
            shot = std::move(shots_.front());
            shots_.pop_front();
        }
    }
    // The transfer event is queued before the after-shooting answer, so the picture arrives even
    // when the command reports a failure.
    post({camera, object_event_transfer_request, std::move(shot.first), std::move(shot.second)});
    return scripted("send_command after shooting");
}

void fake_backend::answer_after_shooting(error result, int times)
{
    fail("send_command after shooting", result, times);
}

error fake_backend::item_info(ref item, camsdk::item_info* info)
{
    if (error e = scripted("item_info"))
        return e;
    auto* i = static_cast<fake_item*>(item);
    info->size = i->bytes.size();
    info->file_name = i->name;
    return ok;
}

error fake_backend::download(ref item, std::uint64_t size, ref stream)
{
    auto* i = static_cast<fake_item*>(item);
    // Asking for more bytes than the item has fails before the script is consulted, so it uses up
    // no scripted failure.
    if (size > i->bytes.size())
        return err_invalid_parameter;
    if (error e = scripted("download")) {
        // A transfer that breaks off halfway leaves part of the file.
        write_stream(stream, i->bytes.data(), size / 2);
        return e;
    }
    return write_stream(stream, i->bytes.data(), size);
}

error fake_backend::download_complete(ref)
{
    return scripted("download_complete");
}

}
