#include "core/users.h"

#include "core/gateddownload.h"
#include "core/jsonread.h"
#include "platform/guarded.h"

#include <utility>

namespace {

struct users_state {
    gated_download download{"/api/users/", true, on_users_loaded, {.not_done = "the users were not loaded"}};
    struct users {
        std::map<int, user> list;
        bool loaded = false;   // a download's reply was read whole
    };
    guarded<users> now;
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
    if (prefetch)
        return s.now.locked()->list;
    s.download.wait();
    users_state::users got = s.now.copy();
    // A download that failed is forgotten, so that the next call asks again.
    if (!got.loaded)
        s.download.reset();
    return got.list;
}

void on_users_loaded(HttpRequest*, const std::string& reply)
{
    // The whole reply is read before anything is kept.
    std::map<int, user> users = read_users_json(reply);
    users_state& s = shared_users_state();
    auto now = s.now.locked();
    for (auto& [id, u] : users)
        now->list[id] = std::move(u);
    now->loaded = true;
}

void reset_users_for_tests()
{
    users_state& s = shared_users_state();
    s.download.reset();
    *s.now.locked() = {};
}
