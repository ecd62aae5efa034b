#include "catalogue_env.h"
#include "support/stalledserver.h"
#include "support/waiting.h"

#include "core/cataloguestores.h"
#include "core/modeljson.h"
#include "core/modelstore.h"
#include "core/oldmodels.h"
#include "platform/background.h"
#include "platform/settingsstore.h"

#include <gtest/gtest.h>

namespace {

model sample(const char* make, int first, int last)
{
    model m;
    m.make = make;
    m.title = wxString(make) + " Bike";
    modelrange r;
    r.name = "Model";
    r.firstyear = first;
    r.lastyear = last;
    m.ranges.push_back(r);
    return m;
}

}

TEST(ModelStore, LoadsOnceFromTheServer)
{
    catalogue_env env;
    auto models = get_models();
    ASSERT_GE(models.size(), 10u);
    EXPECT_EQ(models[0].make, "Honda");
    EXPECT_EQ(models[0].vehicle_type, "Sportbike");
    ASSERT_EQ(models[0].ranges.size(), 2u);
    EXPECT_EQ(models[0].years_text(), "2003-2006/2007-2012");
    EXPECT_EQ(get_models().size(), models.size());
    EXPECT_EQ(env.received("GET", "/models.json").size(), 1u);
}

TEST(ModelStore, SavePostsTheListAndKeepsIt)
{
    catalogue_env env;
    env.seed_token();
    std::vector<model> list = {sample("Ducati", 2009, 2014), sample("KTM", 2012, 2012)};
    list[1].title = wxString::FromUTF8("K\"T\\M \xc3\xa9");
    save_models(list, false);
    auto posts = env.received("POST", "/models.json");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].files.at("models"), write_models_json(list));
    EXPECT_EQ(posts[0].files.at("token"), "seller-token");
    EXPECT_TRUE(env.notices.texts().empty());

    // The saved list is the cached list; after a reset the server gives it back.
    auto cached = get_models();
    EXPECT_TRUE(env.received("GET", "/models.json").empty());
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(cached[1].title, list[1].title);
    reset_database();
    auto reloaded = get_models();
    ASSERT_EQ(reloaded.size(), 2u);
    EXPECT_EQ(reloaded[1].title, list[1].title);
}

TEST(ModelStore, ReplyOtherThanOkIsReported)
{
    catalogue_env env;
    for (const char* reply : {"OK", "ok ", "denied"}) {
        env.standin.server().script("POST", "/models.json", {200, reply, "text/plain", {}, 1});
        save_models({sample("Honda", 2005, 2009)}, false);
    }
    EXPECT_EQ(env.notices.texts(), (std::vector<std::string>{"Failed to save models: OK", "Failed to save models: ok ",
                                                             "Failed to save models: denied"}));
    // A refused list is not cached.
    {
        EXPECT_TRUE(model_store().locked()->list.empty());
    }

    save_models({sample("Yamaha", 2006, 2016)}, true);
    // An accepted asynchronous save reports nothing.
    platform::wait_for_background_work();
    EXPECT_EQ(env.received("POST", "/models.json").size(), 4u);
    EXPECT_EQ(env.notices.texts().size(), 3u);
}

// A refused save of the seller's change leaves the cache as the server holds
// it and tells what was not saved, together with the changes queued after it.
TEST(ModelStore, ARefusedSaveLeavesTheCacheAndTellsTheSeller)
{
    catalogue_env env;
    env.seed_token();
    const std::vector<model> before = get_models();
    ASSERT_GE(before.size(), 10u);
    const struct {
        const char* reply;
        const char* told;
    } rows[] = {
        {"denied", "Failed to save models: denied"},
        // A proxy's page is no word of the server's: not shown as one.
        {"<html>Bad Gateway</html>", "Failed to save models: The maker's server gave no usable answer: the vehicle "
                                     "models were not saved.\n(a web page came instead of the answer)"},
    };
    for (const auto& r : rows) {
        const size_t told_before = env.notices.texts().size();
        testing_support::stalled_server slow(env.standin.base_url());
        catalogue_env::point_at(slow.base_url());
        slow.hold("/models.json", r.reply, "text/plain");
        std::vector<model> first = before;
        first.push_back(sample("Ducati", 2009, 2014));
        save_models(first, true);
        ASSERT_TRUE(testing_support::eventually([&] { return slow.waiting() == 1; }));
        // The next change is built on the list the seller asked for.
        std::vector<model> second = get_models();
        EXPECT_EQ(second.size(), before.size() + 1);
        second.push_back(sample("KTM", 2012, 2012));
        save_models(second, true);
        slow.release();
        platform::wait_for_background_work();
        ASSERT_EQ(env.notices.texts().size(), told_before + 1) << r.reply;
        EXPECT_EQ(env.notices.texts().back(), std::string(r.told) + "\nThe change made after it was not saved either.");
        EXPECT_EQ(slow.arrived(), 1u);   // the second change, built on the refused one, was not sent
        {
            EXPECT_EQ(write_models_json(model_store().locked()->list), write_models_json(before));
        }
        EXPECT_EQ(write_models_json(get_models()), write_models_json(before));
        catalogue_env::point_at(env.standin.base_url());
    }
}

// Saves made while an earlier one is on its way (here held in its token
// renewal) reach the server one at a time, in the order the seller made them.
TEST(ModelStore, SavesReachTheServerInOrder)
{
    catalogue_env env;
    env.seed_token();
    const std::vector<model> before = get_models();
    held_token_renewal renewal;
    std::vector<std::vector<model>> saved;
    for (const char* make : {"Ducati", "KTM", "Triumph", "Vespa", "Zero"}) {
        std::vector<model> list = get_models();
        list.push_back(sample(make, 2010, 2012));
        saved.push_back(list);
        save_models(list, true);
        if (saved.size() == 1) {
            ASSERT_TRUE(testing_support::eventually([&] { return renewal.hold.reached.load(); }));
        }
    }
    renewal.hold.release();
    platform::wait_for_background_work();
    const auto posts = env.received("POST", "/models.json");
    ASSERT_EQ(posts.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ(posts[i].files.at("models"), write_models_json(saved[i])) << i;
    EXPECT_TRUE(env.notices.texts().empty());
    // Every change is kept, in the cache and on the server.
    EXPECT_EQ(get_models().size(), before.size() + 5);
    reset_database();
    EXPECT_EQ(write_models_json(get_models()), write_models_json(saved.back()));
}

TEST(ModelStore, BadReplyThrowsAndCachesNothing)
{
    catalogue_env env;
    const std::string bad[] = {
        "<html>Bad Gateway</html>",
        R"([{"make":"A","keywords":"","title":"A","submodels":[],"builtin":true,"hidden":false},{"make":null}])",
    };
    for (const auto& body : bad) {
        env.standin.server().script("GET", "/models.json", {200, body, "application/json", {}, 1});
        EXPECT_THROW(get_models(), std::exception);
        EXPECT_TRUE(model_store().locked()->list.empty());
    }
    // The next call tries again.
    EXPECT_GE(get_models().size(), 10u);

    reset_database();
    catalogue_env::point_at("http://127.0.0.1:" + std::to_string(testing_support::unused_port()));
    EXPECT_THROW(get_models(), std::runtime_error);
}

TEST(ModelStore, SaveRetiresTheOlderCatalogue)
{
    catalogue_env env;
    write_registry_string("Models", "Honda", "0 Make");
    write_registry_string("Models", "CBR", "0 Model");
    ASSERT_EQ(read_registry_models().size(), 1u);
    // A refused save keeps the older catalogue: the server does not hold the list.
    env.standin.server().script("POST", "/models.json", {200, "not allowed", "text/plain", {}, 1});
    save_models({sample("Honda", 2005, 2009)}, false);
    EXPECT_EQ(read_registry_models().size(), 1u);
    save_models({sample("Honda", 2005, 2009)}, false);
    EXPECT_TRUE(read_registry_models().empty());
    EXPECT_FALSE(platform::reg_get("Models", "0 Make"));
}
