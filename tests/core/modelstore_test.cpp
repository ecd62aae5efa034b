#include "catalogue_env.h"

#include "core/cataloguestores.h"
#include "core/modeljson.h"
#include "core/modelstore.h"
#include "core/oldmodels.h"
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
    // The refused list stays cached.
    EXPECT_EQ(get_models().size(), 1u);

    env.standin.server().script("POST", "/models.json", {500, "busy", "text/plain", {}, 1});
    save_models({sample("Yamaha", 2006, 2016)}, true);
    ASSERT_TRUE(env.notices.wait_for(4));
    EXPECT_EQ(env.notices.texts()[3], "Failed to save models: busy");
    save_models({sample("Yamaha", 2006, 2016)}, true);
    // An accepted asynchronous save reports nothing.
    for (int i = 0; i < 200 && env.received("POST", "/models.json").size() < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(env.notices.wait_for(5, 200));   // an absence has no condition: a while for a notice that must not come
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
        std::unique_lock lock(modellock(), std::try_to_lock);   // released on the way out
        EXPECT_TRUE(lock.owns_lock());
        EXPECT_TRUE(modellist().empty());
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
