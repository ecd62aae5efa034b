/*
 * Tests the catalogue reset steps. Each catalogue_resets entry pairs a button label, a
 * confirmation text and a server path, and start_catalogue_reset asks hooks.confirm, hands the
 * request to hooks.run, then reports through hooks.notice or hooks.error. reset_env records every
 * /reset/ path on a loopback server, points the settings at it, signs in and puts one entry in
 * each catalogue cache. Its run hook calls work and done inline, so every effect is visible once
 * start_catalogue_reset returns. Whether the caches end up empty or full shows whether a reset was
 * applied.
 */
#include "core/cataloguestores.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "editors/resetsteps.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

namespace {

// A maker's server that answers every reset with `reply` and keeps the paths
// asked for; the catalogue caches hold one entry each.
struct reset_env {
    // Members are built in declaration order, so the temporary home exists before the constructor
    // body writes settings, and it is torn down after the others.
    testing_support::temp_home home;
    testing_support::loopback_server server;
    // Guards paths, which the request handler appends to from the server's side.
    std::mutex mutex;
    std::vector<std::string> paths;
    // The handler reads this at request time, so a test may set it after construction; until then
    // every reset gets an empty body.
    std::string reply;
    std::vector<std::string> shown, errors;
    reset_hooks hooks;

    reset_env()
    {
        server.http().Get(R"(/reset/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            paths.push_back(req.path);
            res.set_content(reply, "text/plain");
        });
        server.start();
        point_at(server.base_url());
        set_uploader_credentials("lister", "secret");
        fill_caches();
        // Accepts by default, so each reset reaches the server unless a test swaps in its own
        // confirm.
        hooks.confirm = [](const std::string&) { return true; };
        // Synchronous, as the dialog's worker and hand-back amount to.
        hooks.run = [](std::function<std::string()> work, std::function<void(const std::string&)> done,
                       std::function<void(const std::string&)> failed) {
            std::string result;
            try {
                // An exception from work goes to failed and skips done, which is how a transport
                // error reaches hooks.error.
                result = work();
            } catch (const std::exception& e) {
                failed(e.what());
                return;
            }
            done(result);
        };
        hooks.notice = [this](const std::string& text) { shown.push_back(text); };
        hooks.error = [this](const std::string& text) { errors.push_back(text); };
    }
    ~reset_env()
    {
        // The credentials and the caches are not held by this object, so they are emptied here
        // before the next test builds its own.
        set_uploader_credentials("", "");
        fill_caches(false);
    }
    void point_at(const std::string& url) { write_registry_string(wxString::FromUTF8(url), "Server URL"); }
    // Clears all three caches first, then, unless fill is false, adds one default-built entry to
    // each; the tag cache's entry goes under "conditions".
    static void fill_caches(bool fill = true)
    {
        model_store().locked()->list.clear();
        part_store().locked()->list.clear();
        tag_store().locked()->clear();
        if (!fill)
            return;
        model_store().locked()->list.emplace_back();
        part_store().locked()->list.emplace_back();
        (*tag_store().locked())["conditions"].emplace_back();
    }
    static bool caches_full()
    {
        // True only when all three caches hold something; a mix of empty and full makes both this
        // and caches_empty false.
        return !model_store().locked()->list.empty() && !part_store().locked()->list.empty() &&
               !tag_store().locked()->empty();
    }
    static bool caches_empty()
    {
        return model_store().locked()->list.empty() && part_store().locked()->list.empty() &&
               tag_store().locked()->empty();
    }
};

}

TEST(ResetSteps, ThreeResetsInTheDialogsOrder)
{
    EXPECT_STREQ(catalogue_resets[0].button, "Reset Vehicles");
    EXPECT_STREQ(catalogue_resets[0].path, "/reset/models");
    EXPECT_STREQ(catalogue_resets[1].confirmation,
                 "Are you sure you want to reset your database? This will alter your Parts.");
    EXPECT_STREQ(catalogue_resets[1].path, "/reset/parts");
    EXPECT_STREQ(catalogue_resets[2].button, "Reset Conditions");
    EXPECT_STREQ(catalogue_resets[2].path, "/reset/tags");
}

// Every reply empties the caches and goes to notice, never to error. Only a body of exactly "ok"
// counts as success, so "ok\n" fails, and a failure notice appends the body right after the colon.
TEST(ResetSteps, EveryReplyDropsTheCachesOnlyOkSucceeds)
{
    struct reply_case {
        std::string reply;
        std::string notice;
    };
    const reply_case cases[] = {
        {"ok", "Reset succeeded."},
        {"ok\n", "Reset failed:ok\n"},
        {"", "Reset failed:"},
        {"Not signed in", "Reset failed:Not signed in"},
    };
    for (const auto& resetting : catalogue_resets)
        for (const reply_case& c : cases) {
            reset_env env;
            env.reply = c.reply;
            std::string asked;
            env.hooks.confirm = [&](const std::string& text) {
                asked = text;
                return true;
            };
            EXPECT_TRUE(start_catalogue_reset(resetting, env.hooks));
            EXPECT_EQ(asked, resetting.confirmation);
            EXPECT_EQ(env.paths, std::vector<std::string>{resetting.path});
            EXPECT_EQ(env.shown, std::vector<std::string>{c.notice}) << resetting.path;
            EXPECT_TRUE(env.errors.empty());
            EXPECT_TRUE(reset_env::caches_empty()) << resetting.path << " " << c.reply;
        }
}

// Declining stops before hooks.run, so nothing is sent and nothing is dropped.
TEST(ResetSteps, NoSendsNothingAndKeepsTheCaches)
{
    reset_env env;
    env.hooks.confirm = [](const std::string&) { return false; };
    bool ran = false;
    auto run = env.hooks.run;
    env.hooks.run = [&](auto work, auto done, auto failed) {
        ran = true;
        run(work, done, failed);
    };
    EXPECT_FALSE(start_catalogue_reset(catalogue_resets[1], env.hooks));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(env.paths.empty());
    EXPECT_TRUE(env.shown.empty());
    EXPECT_TRUE(reset_env::caches_full());
}

TEST(ResetSteps, ATransportErrorIsShownAndKeepsTheCaches)
{
    reset_env env;
    // Read before stop, so the settings point at a port that no longer answers.
    const std::string unreachable = env.server.base_url();
    env.server.stop();
    env.point_at(unreachable);
    EXPECT_TRUE(start_catalogue_reset(catalogue_resets[0], env.hooks));
    EXPECT_EQ(env.errors.size(), 1u);
    EXPECT_TRUE(env.shown.empty());
    // Unlike a failing reply, a transport failure leaves the caches untouched.
    EXPECT_TRUE(reset_env::caches_full());
}

TEST(ResetSteps, TheStandInServesTheThreeResets)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
    set_uploader_credentials("lister", "secret");
    for (const auto& resetting : catalogue_resets)
        EXPECT_EQ(reset_notice(send_catalogue_reset(resetting.path)), "Reset succeeded.") << resetting.path;
    set_uploader_credentials("", "");
}
