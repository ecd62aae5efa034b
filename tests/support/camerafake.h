#pragma once
// A scripted camera backend for the tests (never in the program): cameras that come and go,
// pictures that arrive as object events (on the backend's own event thread),
// and result codes injected per operation.
#include "platform/camerasdk.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace camsdk {

class fake_backend : public backend, public std::enable_shared_from_this<fake_backend> {
public:
    fake_backend();
    ~fake_backend() override;

    // ---- script ----
    void set_camera_count(int n);
    // The next calls of `operation` ("initialize", "camera_list", "open_session",
    // "set_property", "set_capacity", "send_command", "item_info", "download",
    // "download_complete") answer `result`; times < 0: for ever.
    void fail(const std::string& operation, error result, int times = -1);
    // The next `times` take-picture commands shoot and then answer `result`
    // (a camera that fired but answered too late).
    void answer_after_shooting(error result, int times = 1);
    // Each take-picture command shoots the next of these (name, bytes); with
    // none left it shoots "IMG_0001.JPG" with a few bytes.
    void queue_shot(std::string name, std::string bytes);
    // Sends an object event for a new item from the newest open camera.
    void emit(std::uint32_t event, std::string name, std::string bytes);
    // Waits until every event sent so far has been handled.
    void wait_idle();
    // While held, events wait in the queue (a camera still writing its
    // picture); releasing delivers them.
    void hold_events(bool hold);
    int queued_events() const;

    // ---- what happened ----
    int sessions_opened() const;
    int cameras_ended() const;
    int open_cameras() const;
    int commands_sent() const;
    // The thread each end_camera call came from, in order.
    std::vector<std::thread::id> end_threads() const;

    // ---- backend ----
    error initialize() override;
    error camera_list(ref* list) override;
    int list_size(ref list) override;
    error camera_at(ref list, int index, ref* camera) override;
    error open_session(ref camera) override;
    error end_camera(ref camera) override;
    error set_property(ref camera, std::uint32_t property, std::int32_t param, std::uint32_t value) override;
    error set_capacity(ref camera, capacity c) override;
    error send_command(ref camera, std::uint32_t command, std::int32_t param) override;
    error item_info(ref item, camsdk::item_info* info) override;
    error download(ref item, std::uint64_t size, ref stream) override;
    error download_complete(ref item) override;

    struct fake_camera;

private:
    struct pending_event {
        ref camera;
        std::uint32_t event;
        std::string name;
        std::string bytes;
    };
    error scripted(const std::string& operation);
    void post(pending_event e);
    void run();
    void forget(fake_camera* c);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int camera_count_ = 0;
    std::map<std::string, std::pair<error, int>> failures_;
    std::deque<std::pair<std::string, std::string>> shots_;
    std::deque<pending_event> events_;
    std::vector<fake_camera*> open_;
    ref delivering_ = nullptr;
    bool busy_ = false;
    bool stop_ = false;
    bool hold_ = false;
    int opened_ = 0;
    int ended_ = 0;
    int commands_ = 0;
    std::vector<std::thread::id> end_threads_;
    std::thread thread_;
};

}
