// The catalogue's saves as records: a refusal drops only the later saves of
// its own record; a new template keeps one record through a rename made
// before the server answered its first save; the program's end waits a
// bounded time and writes what did not reach the server, or what the server
// refused while no window could say so.
#include "support/waiting.h"
#include "catalogue_env.h"

#include "core/cataloguereset.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/savequeue.h"
#include "core/savequeues.h"
#include "core/textutil.h"
#include "platform/background.h"
#include "platform/guithread.h"
#include "platform/notices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <functional>
#include <future>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct records_env : catalogue_env {
    records_env()
    {
        reset_parts_for_tests();
        reset_mpn_for_tests();
        seed_token();
        get_parts(false);   // downloaded before any token reading is held
    }
    ~records_env()
    {
        platform::wait_for_background_work();
        reset_parts_for_tests();
        reset_mpn_for_tests();
    }
};

part listed_part(std::size_t i)
{
    auto parts = get_parts(false);
    return (*parts).at(i);
}

// Changes a template of the list (found as its record) and saves it.
void change_part(const part& p, const std::function<void(part&)>& change)
{
    parts_ref parts;
    for (part& listed : *parts)
        if (listed.record == p.record) {
            change(listed);
            listed.save();
        }
}

mpnentry entry_with(const char* mpn)
{
    mpnentry e;
    mpnvariation v;
    v.mpn = mpn;
    e.variations.push_back(v);
    return e;
}

}

// A first save of record A is refused while a second save of A and a save
// of record B wait behind it: the second save of A is dropped with it (and
// said so), B's save reaches the server.
TEST(SaveQueues, ARefusalDropsOnlyTheLaterSavesOfItsRecord)
{
    struct row {
        const char* store;
        const char* path;
        // Queues A's two saves and B's save; returns what B's post carries.
        std::function<std::string(records_env&)> save;
        std::function<bool(records_env&)> b_on_server;
        const char* told;
    };
    const row rows[] = {
        {"part templates", "/parts.json",
         [](records_env&) {
             const part a = listed_part(0);
             const part b = listed_part(1);
             change_part(a, [](part& p) { p.keywords = "first"; });
             change_part(a, [](part& p) { p.keywords = "second"; });
             change_part(b, [](part& p) { p.hidden = true; });
             return to_utf8(b.title);
         },
         [](records_env&) {
             reset_database();
             reset_parts_for_tests();
             const part b = listed_part(1);
             return b.hidden;
         },
         "Failed to save parts: the maker's server refused the request.\ntoo large\nThe change made after it was "
         "not saved either."},
        {"MPN entries", "/mpn.json",
         [](records_env&) {
             save_mpn(2004, entry_with("A-1"), "Fuel Tank", "Honda", "CR250R", "--");
             save_mpn(2004, entry_with("A-2"), "Fuel Tank", "Honda", "CR250R", "--");
             save_mpn(2005, entry_with("B-1"), "Fuel Tank", "Honda", "CR250R", "--");
             return std::string("B-1");
         },
         [](records_env&) {
             reset_mpn_for_tests();
             const mpn_tree_ref tree = get_mpn_database("fuel tank");
             return tree->at("honda").at("cr250r").at("--").at(2005).variations.at(0).mpn == "B-1";
         },
         "Failed to save MPN: too large\nThe change made after it was not saved either."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.store);
        records_env env;
        env.standin.server().script("POST", r.path, {413, "too large", "text/plain", {}, 1});
        std::string b_mark;
        {
            held_token_renewal renewal;   // A's first save waits in its token renewal
            b_mark = r.save(env);
            ASSERT_TRUE(testing_support::eventually([&] { return renewal.hold.reached.load(); }));
            renewal.hold.release();
            platform::wait_for_background_work();
        }
        ASSERT_TRUE(env.notices.wait_for(1));
        EXPECT_EQ(env.notices.texts().at(0), r.told);
        const auto posts = env.received("POST", r.path);
        ASSERT_EQ(posts.size(), 2u);   // A's first save and B's
        const std::string sent = posts[1].files.at(std::string(r.path) == "/parts.json" ? "part" : "mpn");
        EXPECT_NE(sent.find(b_mark), std::string::npos) << sent;
        EXPECT_TRUE(r.b_on_server(env));
    }
}

// A refused change of a template is undone in the list once the last save
// of the template has ended: the list shows what the server holds, and the
// program is told to show it again.
TEST(SaveQueues, ARefusedTemplateChangeIsUndoneInTheList)
{
    struct row {
        const char* change;
        const char* method;
        // Makes the change; the template's record.
        std::function<std::uint64_t()> make;
        // The template as the server holds it: nothing for one it never took.
        std::function<std::optional<part>()> stored;
    };
    const row rows[] = {
        {"hidden", "POST",
         [] {
             const part a = listed_part(0);
             change_part(a, [](part& p) { p.hidden = !p.hidden; });
             return a.record;
         },
         [] { return std::optional<part>(listed_part(0)); }},
        {"renamed twice, the second save dropped", "POST",
         [] {
             const part a = listed_part(0);
             change_part(a, [](part& p) { p.title = "Renamed Once"; });
             change_part(a, [](part& p) { p.title = "Renamed Twice"; });
             return a.record;
         },
         [] { return std::optional<part>(listed_part(0)); }},
        {"added", "POST",
         [] {
             part fresh;
             fresh.title = "Fresh Caliper";
             fresh.group = "Brakes";
             parts_ref parts;
             parts->push_back(fresh);
             parts->back().save();
             return fresh.record;
         },
         [] { return std::optional<part>(); }},
        {"deleted", "DELETE",
         [] {
             const part a = listed_part(1);
             parts_ref parts;
             for (auto it = parts->begin(); it != parts->end(); ++it)
                 if (it->record == a.record) {
                     it->remove();
                     parts->erase(it);
                     break;
                 }
             return a.record;
         },
         [] { return std::optional<part>(listed_part(1)); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.change);
        records_env env;
        const std::optional<part> stored = r.stored();
        int told = 0;
        watch_template_roll_backs([&told] { ++told; });
        env.standin.server().script(r.method, "/parts.json", {413, "too large", "text/plain", {}, 1});
        const std::uint64_t record = r.make();
        platform::wait_for_background_work();
        watch_template_roll_backs({});
        EXPECT_TRUE(env.notices.wait_for(1));
        EXPECT_EQ(told, 1);
        parts_ref parts;
        const auto listed = std::find_if(parts->begin(), parts->end(), [&](const part& p) { return p.record == record; });
        ASSERT_EQ(listed != parts->end(), stored.has_value());
        if (stored) {
            EXPECT_EQ(listed->title, stored->title);
            EXPECT_EQ(listed->hidden, stored->hidden);
        }
    }
}

// The saves one press makes (a group hidden, a bulk edit) are told in one
// word naming the press and each template the server did not take, each
// put back as the server holds it; none refused, no word.
TEST(SaveQueues, TheSavesOfOnePressAreToldInOneWord)
{
    struct row {
        const char* name;
        int refused;   // the first saves the server refuses
        std::vector<bool> hidden_after;   // the two templates, in the list after
    };
    const row rows[] = {
        {"both refused", 2, {false, false}},
        {"the first refused", 1, {false, true}},
        {"none refused", 0, {true, true}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        records_env env;
        const part a = listed_part(0);
        const part b = listed_part(1);
        ASSERT_FALSE(a.hidden);
        ASSERT_FALSE(b.hidden);
        if (r.refused > 0)
            env.standin.server().script("POST", "/parts.json", {400, "no", "text/plain", {}, r.refused});
        {
            save_batch press("The group \"Brakes\" was not hidden");
            change_part(a, [](part& p) { p.hidden = true; });
            change_part(b, [](part& p) { p.hidden = true; });
        }
        platform::wait_for_background_work();
        if (r.refused > 0) {
            ASSERT_TRUE(env.notices.wait_for(1));
            ASSERT_EQ(env.notices.texts().size(), 1u);
            const std::string told = env.notices.texts().at(0);
            EXPECT_NE(told.find("The group \"Brakes\" was not hidden: "), std::string::npos) << told;
            EXPECT_NE(told.find(to_utf8(a.title)), std::string::npos) << told;
            EXPECT_EQ(told.find(to_utf8(b.title)) != std::string::npos, r.refused == 2) << told;
            EXPECT_NE(told.find("shown as the server holds"), std::string::npos) << told;
        } else {
            EXPECT_TRUE(env.notices.texts().empty());
        }
        EXPECT_EQ(listed_part(0).hidden, r.hidden_after[0]);
        EXPECT_EQ(listed_part(1).hidden, r.hidden_after[1]);
    }
}

// A new template renamed (its title and group changed) before the server
// answered its first save: the second save carries the id the first got,
// so the server holds one template, under the new name.
TEST(SaveQueues, ATemplateRenamedBeforeItsFirstReplyStaysOneTemplate)
{
    records_env env;
    const std::size_t before = get_parts(false)->size();
    part fresh;
    fresh.title = "Fresh Caliper";
    fresh.listing_title = "Fresh Caliper";
    fresh.group = "Brakes";
    {
        held_token_renewal renewal;
        {
            parts_ref parts;
            parts->push_back(fresh);
            parts->back().save();
        }
        ASSERT_TRUE(testing_support::eventually([&] { return renewal.hold.reached.load(); }));
        change_part(fresh, [](part& p) {
            p.title = "Front Caliper";
            p.group = "Brake Parts";
        });
        renewal.hold.release();
        platform::wait_for_background_work();
    }
    ASSERT_EQ(env.received("POST", "/parts.json").size(), 2u);
    EXPECT_TRUE(env.notices.texts().empty());
    reset_database();
    reset_parts_for_tests();
    auto parts = get_parts(false);
    EXPECT_EQ(parts->size(), before + 1);
    int named = 0;
    for (const part& p : *parts) {
        EXPECT_NE(p.title, "Fresh Caliper");
        named += p.title == "Front Caliper";
    }
    EXPECT_EQ(named, 1);
}

// The program's end waits for the saves a bounded time: a save still held
// then is written to the failure files by what it changes; saves answered
// in time leave nothing behind.
TEST(SaveQueues, TheEndWritesWhatDidNotReachTheServer)
{
    records_env env;
    const part tank = listed_part(0);
    {
        held_token_renewal renewal;
        change_part(tank, [](part& p) { p.hidden = true; });
        ASSERT_TRUE(testing_support::eventually([&] { return renewal.hold.reached.load(); }));
        EXPECT_FALSE(finish_saves_before_end(save_queues::current(), 100ms));
        EXPECT_FALSE(platform::write_down_untold_notices());
        const std::string written = testing_support::read_file(env.home.path() + "/cwd/last_failed_request.xml");
        EXPECT_NE(written.find("the part template \"" + to_utf8(tank.title) + "\""), std::string::npos) << written;
        std::filesystem::remove(env.home.path() + "/cwd/last_failed_request.xml");
        renewal.hold.release();
        platform::wait_for_background_work();
    }
    change_part(tank, [](part& p) { p.hidden = false; });
    EXPECT_TRUE(finish_saves_before_end(save_queues::current(), testing_support::fault_deadline));
    EXPECT_TRUE(platform::write_down_untold_notices());
    EXPECT_FALSE(std::filesystem::exists(env.home.path() + "/cwd/last_failed_request.xml"));
}

// A save the server refuses while the program's end waits for it: no window
// can tell the refusal any more, so the end does not count it as answered
// and the failure files carry the server's words.
TEST(SaveQueues, ASaveRefusedWhileTheEndWaitsIsWrittenDown)
{
    records_env env;
    env.standin.server().script("POST", "/parts.json", {413, "too large", "text/plain", {}, 1});
    const part tank = listed_part(0);
    const std::string request_file = env.home.path() + "/cwd/last_failed_request.xml";
    bool all_answered = true;
    {
        held_token_renewal renewal;
        change_part(tank, [](part& p) { p.hidden = true; });
        ASSERT_TRUE(testing_support::eventually([&] { return renewal.hold.reached.load(); }));
        platform::begin_application_end();
        auto ended = std::async(std::launch::async, [] {
            return finish_saves_before_end(save_queues::current(), testing_support::fault_deadline);
        });
        renewal.hold.release();
        all_answered = ended.get();
        EXPECT_FALSE(platform::write_down_untold_notices());
        platform::end_application_end();
    }
    platform::wait_for_background_work();
    EXPECT_FALSE(all_answered);
    const std::string written = testing_support::read_file(request_file);
    EXPECT_NE(written.find("Failed to save parts: the maker's server refused the request.\ntoo large"), std::string::npos) << written;
    std::filesystem::remove(request_file);
}
