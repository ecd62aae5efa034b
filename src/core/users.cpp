#include "core/users.h"

#include "core/jsonread.h"
#include "core/serverrequest.h"
#include "core/waitevent.h"

#include <memory>
#include <mutex>

namespace {

struct users_state {
    wait_event ready{true, false};   // usersready: manual reset, not signalled
    std::mutex lock;                 // guards list and started
    std::map<int, user> list;
    bool started = false;
};

// Never destroyed: a completion may still run while the process ends.
users_state& shared_users_state()
{
    static auto* s = new users_state;
    return *s;
}

struct ready_on_exit {
    ~ready_on_exit() { shared_users_state().ready.set(); }
};

void on_users_failed(HttpRequest*, const std::string&)
{
    shared_users_state().ready.set();
}

void start_download()
{
    try {
        auto request = std::make_unique<AuthorizedRequest>("/api/users/", true);
        request.release()->send_async(on_users_loaded, on_users_failed);
    } catch (...) {
        shared_users_state().ready.set();
        throw;
    }
}

}

std::map<int, user> read_users_json(std::string_view body)
{
    using namespace jsonread;
    const auto doc = parse(body);
    std::map<int, user> out;
    for (const auto& element : array(doc, "The users")) {
        const auto& o = object(element, "the users");
        user u;
        u.username = text(o, "username").utf8_string();
        u.added = number(o, "added");
        u.deleted = number(o, "deleted");
        out[number(o, "id")] = std::move(u);
    }
    return out;
}

std::map<int, user> get_users(bool prefetch)
{
    users_state& s = shared_users_state();
    bool start = false;
    {
        std::lock_guard lock(s.lock);
        start = prefetch || !s.started;
        s.started = true;
    }
    if (start)
        start_download();
    if (!prefetch)
        s.ready.wait();
    std::lock_guard lock(s.lock);
    return s.list;
}

void on_users_loaded(HttpRequest*, const std::string& reply)
{
    ready_on_exit ready;
    // The whole reply is read before anything is kept.
    std::map<int, user> users = read_users_json(reply);
    users_state& s = shared_users_state();
    std::lock_guard lock(s.lock);
    for (auto& [id, u] : users)
        s.list[id] = std::move(u);
}

void reset_users_for_tests()
{
    users_state& s = shared_users_state();
    bool started;
    {
        std::lock_guard lock(s.lock);
        started = s.started;
    }
    if (started)
        s.ready.wait();
    std::lock_guard lock(s.lock);
    s.list.clear();
    s.started = false;
    s.ready.reset();
}
