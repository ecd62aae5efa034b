/*
 * Puts a loopback_server in front of another server: requests for held paths wait on a condition
 * variable until release() or max_hold, while all others are forwarded at once. One mutex guards
 * the held paths, the counters, the release flag and the arrival callback, which the test thread
 * and the server's handler threads share. hold() should come before the requests it is meant to
 * catch.
 */
#include "support/stalledserver.h"

#include <functional>
#include <optional>

namespace testing_support {

stalled_server::stalled_server(std::string forward_to, std::chrono::milliseconds max_hold)
    : forward_to_(std::move(forward_to)), max_hold_(max_hold)
{
    // One handler serves all four methods, and the pattern ".*" matches every path.
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { serve(request, response); };
    server_.http().Get(".*", handler);
    server_.http().Post(".*", handler);
    server_.http().Put(".*", handler);
    server_.http().Delete(".*", handler);
    // The server is started last, after the handlers are registered.
    server_.start();
}

stalled_server::~stalled_server()
{
    // Releasing first lets waiting handlers return, so that stopping does not wait up to max_hold
    // for them.
    release();
    server_.stop();
}

void stalled_server::hold(const std::string& path, std::string reply, std::string content_type)
{
    std::lock_guard lock(mutex_);
    // Holding a path again replaces its reply and type.
    held_[path] = {std::move(reply), std::move(content_type)};
}

size_t stalled_server::arrived() const
{
    std::lock_guard lock(mutex_);
    return arrived_;
}

size_t stalled_server::waiting() const
{
    std::lock_guard lock(mutex_);
    return waiting_;
}

void stalled_server::release()
{
    {
        std::lock_guard lock(mutex_);
        // released_ stays true, so held requests that come later do not wait at all.
        released_ = true;
    }
    released_changed_.notify_all();
}

void stalled_server::on_arrival(std::function<void()> arrived)
{
    std::lock_guard lock(mutex_);
    on_arrival_ = std::move(arrived);
}

void stalled_server::serve(const httplib::Request& request, httplib::Response& response)
{
    std::function<void()> arrived;
    {
        std::lock_guard lock(mutex_);
        // The callback is copied under the lock and run outside it, so it can call arrived(),
        // waiting() or release() without deadlock.
        if (held_.count(request.path))
            arrived = on_arrival_;
    }
    if (arrived)
        arrived();
    std::optional<held_path> held;
    {
        std::unique_lock lock(mutex_);
        auto found = held_.find(request.path);
        if (found != held_.end()) {
            held = found->second;
            ++arrived_;
            ++waiting_;
            // The wait gives up the mutex and ends on release or after max_hold; either way the
            // request is answered. The predicate covers a release that came before the wait.
            released_changed_.wait_for(lock, max_hold_, [this] { return released_; });
            --waiting_;
        }
    }
    // An empty reply means the answer comes from the forward server.
    if (held && !held->reply.empty()) {
        response.set_content(held->reply, held->content_type);
        return;
    }
    forward(request, response);
}

void stalled_server::forward(const httplib::Request& request, httplib::Response& response)
{
    if (forward_to_.empty()) {
        response.status = 404;
        return;
    }
    httplib::Client client(forward_to_);
    httplib::Headers headers;
    // Host and Content-Length are left for the client to set. The REMOTE_ and LOCAL_ entries
    // describe this server's own connection.
    for (const auto& [name, value] : request.headers)
        if (name != "Host" && name != "Content-Length" && name != "REMOTE_ADDR" && name != "REMOTE_PORT"
            && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
            headers.emplace(name, value);
    const std::string& target = request.target;   // the path with its query as sent
    const std::string type = request.get_header_value("Content-Type");
    httplib::Result result = [&] {
        if (request.method == "GET")
            return client.Get(target, headers);
        if (request.method == "POST")
            return client.Post(target, headers, request.body, type);
        if (request.method == "PUT")
            return client.Put(target, headers, request.body, type);
        // Only the four registered methods reach here, so the remaining one is DELETE.
        return client.Delete(target, headers);
    }();
    // When the forward server cannot be reached, the reply is 502.
    if (!result) {
        response.status = 502;
        return;
    }
    response.status = result->status;
    // Only the status, the body and Content-Type are passed back.
    response.set_content(result->body, result->get_header_value("Content-Type"));
}

}
