#include "support/waiting.h"
#include "catalogue_env.h"

#include "core/cataloguereset.h"
#include "core/cataloguestores.h"
#include "core/oldparts.h"
#include "core/partjson.h"
#include "core/partpictures.h"
#include "core/partstore.h"
#include "core/textutil.h"
#include "ebay/storecategories.h"
#include "platform/settingsstore.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <limits>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The catalogue environment with the part store's download state forgotten.
struct parts_env : catalogue_env {
    parts_env() { reset_parts_for_tests(); }
    ~parts_env() { reset_parts_for_tests(); }
};

part new_template(const char* title)
{
    part p;
    p.title = title;
    p.listing_title = title;
    p.keywords = "k";
    p.group = "Test";
    return p;
}

int id_of(std::uint32_t hash)
{
    parts_ref parts;
    const part* p = find_part(*parts, hash);
    return p ? p->id : -1;
}

// A server for "/parts.json" that holds each save until released and
// answers it with the given reply.
struct held_saves {
    testing_support::loopback_server server;
    std::mutex m;
    std::condition_variable cv;
    int released = 0;
    int arrived = 0;
    std::vector<std::string> replies;

    explicit held_saves(std::vector<std::string> r) : replies(std::move(r))
    {
        server.http().Post("/parts.json", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(m);
            const int mine = arrived++;
            cv.notify_all();
            cv.wait(lock, [&] { return released > mine; });
            res.set_content(size_t(mine) < replies.size() ? replies[size_t(mine)] : "", "text/plain");
        });
        server.start();
    }
    // A save still held when the test ends is let go, and the server has
    // stopped before the replies and the lock it reads go.
    ~held_saves()
    {
        {
            std::lock_guard lock(m);
            released = std::numeric_limits<int>::max();
            cv.notify_all();
        }
        server.stop();
    }
    void wait_arrived(int n)
    {
        std::unique_lock lock(m);
        cv.wait_for(lock, 5s, [&] { return arrived >= n; });
    }
    void release_one()
    {
        std::lock_guard lock(m);
        ++released;
        cv.notify_all();
    }
};

}

TEST(PartStore, PrefetchThenWaitParsesTheDownloadOnce)
{
    parts_env env;
    EXPECT_TRUE(get_parts(true)->empty());
    EXPECT_TRUE(get_parts(true)->empty());   // started once only
    {
        auto parts = get_parts(false);
        ASSERT_GE(parts->size(), 10u);
        EXPECT_EQ((*parts)[0].title, "Fuel Tank");
        EXPECT_EQ((*parts)[0].id, 101);
        EXPECT_EQ((*parts)[0].image, "parts/fuel-tank.bmp");
    }
    EXPECT_GE(get_parts(false)->size(), 10u);
    EXPECT_EQ(env.received("GET", "/parts.json").size(), 1u);
    EXPECT_TRUE(env.notices.texts().empty());
}

TEST(PartStore, WaiterGetsTheRunningDownload)
{
    parts_env env;
    testing_support::loopback_server slow;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<int> requests{0};
    slow.http().Get("/parts.json", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        released.wait();
        res.set_content(R"([{"id": 1, "title": "A", "listing_title": "A", "keywords": "a"}])", "application/json");
    });
    slow.start();
    catalogue_env::point_at(slow.base_url());
    get_parts(true);
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        get_parts(false);
        returned = true;
    });
    std::this_thread::sleep_for(200ms);   // a blocked call has no condition to wait for: a while in which it must not return
    EXPECT_FALSE(returned);
    release.set_value();
    waiter.join();
    EXPECT_EQ(get_parts(false)->size(), 1u);
    EXPECT_EQ(requests, 1);
}

TEST(PartStore, EveryFailedDownloadReleasesTheGate)
{
    parts_env env;
    struct failing {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> notices;
    };
    const failing cases[] = {
        // A refusal of the background download is told by the caller that
        // asks again, when that fails too: here it gets the list.
        {"refused", [&] { env.standin.server().script("GET", "/parts.json", {404, "gone", "text/plain", {}, 1}); },
         {}},
        // Out of service: its outage notice alone, no bare status beside it.
        {"out of service",
         [&] { env.standin.server().script("GET", "/parts.json", {503, "busy", "text/plain", {}, 1}); }, {}},
        {"transport failure", [] { catalogue_env::point_at(testing_support::nowhere()); }, {}},
        // As a refusal: the caller that asks again gets the list, so the
        // seller lost nothing to be told of.
        {"unreadable reply",
         [&] { env.standin.server().script("GET", "/parts.json", {200, "<html>", "text/html", {}, 1}); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        catalogue_env::point_at(env.standin.base_url());
        reset_parts_for_tests();
        reset_database();
        testing_support::notice_recorder notices;
        c.arrange();
        get_parts(true);
        // The first wait returns: with the downloaded list or an error.
        EXPECT_TRUE(testing_support::finishes([] { get_parts(false); }));
        catalogue_env::point_at(env.standin.base_url());
        // Later callers download again and get the list.
        size_t count = 0;
        EXPECT_TRUE(testing_support::finishes([&] { count = get_parts(false)->size(); }));
        EXPECT_GE(count, 10u);
        std::vector<std::string> texts;
        for (const auto& t : notices.texts())
            if (t.rfind("Failed to send request", 0) != 0 && t.find(" cannot be reached: ") == std::string::npos)
                texts.push_back(t);
        EXPECT_EQ(texts, c.notices);
    }
}

// An empty list read from the server is the seller's list (no template yet):
// it is not downloaded again on every read, which on the GUI thread would be
// a request there; a catalogue reset forgets it and the next read asks again.
TEST(PartStore, AnEmptyListReadIsTheListUntilTheCatalogueIsReset)
{
    parts_env env;
    env.standin.server().script("GET", "/parts.json", {200, "[]", "application/json", {}, 1});
    EXPECT_TRUE(get_parts(false)->empty());
    EXPECT_TRUE(get_parts(false)->empty());
    EXPECT_TRUE(parts_at_hand().has_value());
    EXPECT_EQ(env.received("GET", "/parts.json").size(), 1u);
    reset_database();
    EXPECT_FALSE(parts_at_hand().has_value());
    EXPECT_GE(get_parts(false)->size(), 10u);
    EXPECT_EQ(env.received("GET", "/parts.json").size(), 2u);
}

TEST(PartStore, OlderRegistryTemplatesWinOverTheServer)
{
    parts_env env;
    write_registry_string(old_parts_key, "Fuel Tank", "0:Title");
    write_registry_string(old_parts_key, "Mirror", "5:Title");
    auto parts = get_parts(false);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[1].title, "Mirror");
    EXPECT_EQ((*parts)[1].domestic.options.size(), 2u);
}

TEST(PartStore, SaveFindsItsTemplateAgainAfterTheListChanged)
{
    parts_env env;
    env.seed_token();
    held_saves server({"123", "123", "123"});   // the three may arrive in any order
    catalogue_env::point_at(server.server.base_url());
    const part added = new_template("Added");
    const part gone = new_template("Gone");
    part kept = new_template("Kept");
    kept.id = 7;
    {
        parts_ref parts;
        parts->push_back(added);
        parts->push_back(gone);
        parts->push_back(kept);
        (*parts)[0].save();
        (*parts)[1].save();
        (*parts)[2].save();
    }
    server.wait_arrived(3);
    {
        // Meanwhile the list grows (its elements move) and "Gone" is removed.
        parts_ref parts;
        for (int i = 0; i < 100; ++i)
            parts->insert(parts->begin(), new_template(("Other " + std::to_string(i)).c_str()));
        parts->erase(parts->begin() + 101);
    }
    for (int i = 0; i < 3; ++i)
        server.release_one();
    EXPECT_TRUE(testing_support::eventually([&] { return id_of(added.hash()) == 123; }));
    std::this_thread::sleep_for(100ms);   // the other two replies must change nothing: an absence has no condition
    EXPECT_EQ(id_of(gone.hash()), -1);
    EXPECT_EQ(id_of(kept.hash()), 7);   // an id is never replaced
    {
        parts_ref parts;
        for (const part& p : *parts) {
            if (p.title.StartsWith("Other")) {
                EXPECT_EQ(p.id, 0);
            }
        }
    }
}

TEST(PartStore, SaveSendsThePictureOnlyWithoutAnAddress)
{
    parts_env env;
    const struct {
        const char* title;
        const char* image;
        bool file;
        bool sent;
    } rows[] = {
        {"With file", "", true, true},
        {"Without file", "", false, false},
        {"With address", "parts/x.bmp", true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.title);
        env.standin.server().clear_received();
        part p = new_template(r.title);
        p.image = r.image;
        const std::string picture = std::string("BM") + r.title;
        if (r.file)
            testing_support::write_file(to_utf8(p.image_file()), picture);
        {
            parts_ref parts;
            parts->push_back(p);
            parts->back().save();
        }
        EXPECT_TRUE(testing_support::eventually([&] { return id_of(p.hash()) > 0; }));
        const auto posts = env.received("POST", "/parts.json");
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].files.at("part"), write_part_json(p, 0));
        EXPECT_EQ(posts[0].files.count("image"), r.sent ? 1u : 0u);
        if (!r.sent)
            continue;
        EXPECT_EQ(posts[0].files.at("image"), picture);
        EXPECT_EQ(posts[0].filenames.at("image").substr(posts[0].filenames.at("image").size() - 4), ".bmp");
        // The server now serves it under the address it gave the template.
        reset_database();
        reset_parts_for_tests();
        auto parts = get_parts(false);
        const part* saved = find_part(*parts, p.hash());
        ASSERT_NE(saved, nullptr);
        ASSERT_FALSE(saved->image.empty());
        httplib::Client client("127.0.0.1", env.standin.port());
        auto got = client.Get(("/media/" + to_utf8(saved->image)).c_str());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->body, picture);
    }
}

TEST(PartStore, StoreCategoryGoesAsItsNumber)
{
    parts_env env;
    set_store(env.standin.server().read_fixture("ebay/trading/GetStore.xml"));
    set_store_categories_source(load_store_categories);
    struct uninstall {
        ~uninstall() { set_store_categories_source(nullptr); }
    } uninstall;
    const struct {
        const char* store_category;
        const char* written;
    } rows[] = {
        {"Brakes > Rotors > Front", R"("store_category" : 41207431010,)"},
        {"41207427010", R"("store_category" : 41207427010,)"},
        {"Engine", nullptr},
    };
    for (const auto& r : rows) {
        env.standin.server().clear_received();
        part p = new_template(r.store_category);
        p.store_category = r.store_category;
        p.save();
        ASSERT_TRUE(testing_support::eventually([&] { return env.received("POST", "/parts.json").size() == 1; }));
        const std::string sent = env.received("POST", "/parts.json")[0].files.at("part");
        if (r.written)
            EXPECT_NE(sent.find(r.written), std::string::npos) << sent;
        else
            EXPECT_EQ(sent.find("store_category"), std::string::npos) << sent;
    }
}

TEST(PartStore, RefusedSaveAndDeleteAreReported)
{
    parts_env env;
    env.standin.server().script("POST", "/parts.json", {400, "boom", "text/plain", {}, 1});
    part p = new_template("Refused");
    {
        parts_ref parts;
        parts->push_back(p);
        parts->back().save();
    }
    ASSERT_TRUE(env.notices.wait_for(1));
    EXPECT_EQ(env.notices.texts()[0], "Failed to save parts: the maker's server refused the request.\nboom");
    // The server never took the new template: the list holds it no more.
    EXPECT_TRUE(testing_support::eventually([&] { return id_of(p.hash()) == -1; }));

    new_template("Never saved").remove();
    ASSERT_TRUE(env.notices.wait_for(2));
    EXPECT_EQ(env.notices.texts()[1], "Failed to delete part: no such part");
}

TEST(PartStore, DeleteAsksTheServerToDropTheTemplate)
{
    parts_env env;
    part tank;
    {
        auto parts = get_parts(false);
        tank = (*parts)[0];
        parts->erase(parts->begin());
    }
    tank.remove();
    ASSERT_TRUE(testing_support::eventually([&] { return env.received("DELETE", "/parts.json").size() == 1; }));
    const auto request = env.received("DELETE", "/parts.json")[0];
    EXPECT_EQ(request.body, R"({"group" : "Body","title" : "Fuel Tank","builtin" : true})");
    EXPECT_EQ(request.header("Content-Type"), "");
    reset_database();
    {
        auto parts = get_parts(false);
        EXPECT_EQ(find_part(*parts, tank.hash()), nullptr);
    }
    EXPECT_TRUE(env.notices.texts().empty());
}

TEST(PartStore, ASaveReplyIsAnIdOnlyWhenItIsAWholeNumber)
{
    parts_env env;
    env.seed_token();
    testing_support::loopback_server server;
    std::mutex m;
    std::vector<std::string> replies{"ok", "12abc", "1,250", " 88 "};
    std::size_t answered = 0;
    server.http().Post("/parts.json", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(m);
        res.set_content(replies.at(answered++), "text/plain");
    });
    server.start();
    catalogue_env::point_at(server.base_url());
    for (int expected : {0, 0, 1250, 88})
        EXPECT_EQ(save_part_now(new_template("Saved")), expected);
}
