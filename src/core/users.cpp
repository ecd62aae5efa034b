#include "core/users.h"

#include "core/gateddownload.h"
#include "core/jsonread.h"

#include <mutex>

namespace {

struct users_state {
    gated_download download{"/api/users/", true, on_users_loaded, {.not_done = "the users were not loaded"}};
    std::mutex lock;   // guards list and loaded
    std::map<int, user> list;
    bool loaded = false;   // a download's reply was read whole
};

// Never destroyed: a completion may still run while the process ends.
users_state& shared_users_state()
{
    static auto* s = new users_state;
    return *s;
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
    s.download.start();
    if (prefetch) {
        std::lock_guard lock(s.lock);
        return s.list;
    }
    s.download.wait();
    std::map<int, user> list;
    bool loaded = false;
    {
        std::lock_guard lock(s.lock);
        list = s.list;
        loaded = s.loaded;
    }
    // A download that failed is forgotten, so that the next call asks again.
    if (!loaded)
        s.download.reset();
    return list;
}

void on_users_loaded(HttpRequest*, const std::string& reply)
{
    // The whole reply is read before anything is kept.
    std::map<int, user> users = read_users_json(reply);
    users_state& s = shared_users_state();
    std::lock_guard lock(s.lock);
    for (auto& [id, u] : users)
        s.list[id] = std::move(u);
    s.loaded = true;
}

void reset_users_for_tests()
{
    users_state& s = shared_users_state();
    s.download.reset();
    std::lock_guard lock(s.lock);
    s.list.clear();
    s.loaded = false;
}
