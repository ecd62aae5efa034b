#include "core/users.h"

#include "core/gateddownload.h"
#include "core/jsonread.h"
#include "core/serverrequest.h"
#include "platform/guarded.h"

#include <utility>

namespace {

const char* const users_path = "/api/users/";
const char* const users_not_loaded = "the users were not loaded";

struct users_state {
    // Quiet: the caller that finds no list asks again and tells that failure.
    gated_download download{users_path, true, on_users_loaded, {.not_done = users_not_loaded, .quiet = true}};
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
    if (prefetch) {
        s.download.start();
        return s.now.locked()->list;
    }
    // The download the main window started, when one was, is waited for.
    s.download.wait();
    if (users_state::users got = s.now.copy(); got.loaded)
        return got.list;
    // None was started, or it failed (quietly): asked here, in the caller's
    // work, so that a failure reaches the caller to be told, never as a
    // server without users.
    AuthorizedRequest request(users_path, true);
    expect_json(request);
    request.not_done = users_not_loaded;
    on_users_loaded(&request, request.send());
    return s.now.copy().list;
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
