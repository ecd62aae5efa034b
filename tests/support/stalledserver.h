#pragma once
// A loopback server that takes requests and answers chosen paths only when
// the test lets it: what a slow or stalled peer looks like to the program.
// Paths not held are passed on at once to another server (the stand-in).
#include "support/loopback.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace testing_support {

class stalled_server {
public:
    // forward_to: the base address requests for paths not held go to (empty:
    // they get 404). max_hold: a held request is answered on its own after
    // this long, so that a test whose program waits for it on the GUI thread
    // fails instead of hanging.
    explicit stalled_server(std::string forward_to = {},
                            std::chrono::milliseconds max_hold = std::chrono::milliseconds(20000));
    ~stalled_server();   // releases what it holds, then stops

    // Requests for this path (without the query) wait until release(), then
    // get `reply`, or, when it is empty, what the forward server answers.
    void hold(const std::string& path, std::string reply = {}, std::string content_type = "application/json");
    std::string base_url() const { return server_.base_url(); }
    // Requests of held paths that arrived so far (waiting or answered).
    size_t arrived() const;
    // Held requests waiting now.
    size_t waiting() const;
    // Answers the waiting requests and every later one at once.
    void release();
    // Runs on the server's thread as each request of a held path arrives,
    // before it waits.
    void on_arrival(std::function<void()> arrived);

private:
    struct held_path {
        std::string reply;
        std::string content_type;
    };
    void serve(const httplib::Request& request, httplib::Response& response);
    void forward(const httplib::Request& request, httplib::Response& response);

    std::string forward_to_;
    std::chrono::milliseconds max_hold_;
    mutable std::mutex mutex_;
    std::condition_variable released_changed_;
    std::map<std::string, held_path> held_;
    std::function<void()> on_arrival_;
    bool released_ = false;
    size_t arrived_ = 0;
    size_t waiting_ = 0;
    loopback_server server_;
};

}
