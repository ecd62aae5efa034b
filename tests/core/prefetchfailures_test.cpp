// The catalogue lists downloaded in the background as the main window is
// built (the part templates, the users) against a server that fails the
// whole time: the seller hears of the failure once, in their words, and the
// caller that waits for the list adds no second message.
#include "support/waiting.h"
#include "catalogue_env.h"

#include "core/partstore.h"
#include "core/users.h"
#include "platform/outages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What the seller is shown: the notices, and what a caller that asked for
// the list was given to show (an outage was told by its notice already).
std::vector<std::string> shown(const testing_support::notice_recorder& notices, const std::vector<std::string>& thrown)
{
    std::vector<std::string> out = notices.texts();
    out.insert(out.end(), thrown.begin(), thrown.end());
    return out;
}

void ask(const std::function<void()>& read, std::vector<std::string>& thrown)
{
    try {
        read();
    } catch (const platform::unreachable_error&) {
    } catch (const std::exception& e) {
        thrown.push_back(e.what());
    }
}

}

TEST(PrefetchedLists, AFailingServerIsToldOnceInTheSellersWords)
{
    struct list_row {
        const char* path;
        std::function<void()> prefetch;
        std::function<void()> read;
        std::function<void()> reset;
    };
    const list_row lists[] = {
        {"/parts.json", [] { get_parts(true); }, [] { get_parts(false); }, [] { reset_parts_for_tests(); }},
        {"/api/users/", [] { get_users(true); }, [] { get_users(false); }, [] { reset_users_for_tests(); }},
    };
    struct failure_row {
        const char* what;
        standin::scripted_reply reply;
        const char* told;   // what the one message says; null: the list's reader says it
    };
    const failure_row failures[] = {
        {"out of service", {503, "<html><body>Service Unavailable</body></html>", "text/html", {}}, " cannot be reached: "},
        {"a web page", {200, "<html><body>Sign in to the network</body></html>", "text/html", {}},
         "gave no usable answer"},
        {"JSON of another shape", {200, R"({"error": "maintenance"})", "application/json", {}}, nullptr},
    };
    for (const list_row& list : lists) {
        for (const failure_row& failure : failures) {
            SCOPED_TRACE(std::string(list.path) + ", " + failure.what);
            catalogue_env env;
            list.reset();
            platform::forget_outages();
            testing_support::notice_recorder notices;
            env.standin.server().script("GET", list.path, failure.reply);
            std::vector<std::string> thrown;
            ask(list.prefetch, thrown);
            // A caller that needs the list waits for the background
            // download (and asks again when it brought nothing).
            ask(list.read, thrown);
            const std::vector<std::string> texts = shown(notices, thrown);
            EXPECT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
            for (const std::string& t : texts) {
                // Neither a bare status, nor a reader's words, nor the
                // reply's address in place of what was not done.
                EXPECT_EQ(t.find("database: 503"), std::string::npos) << t;
                EXPECT_EQ(t.find("parse_error"), std::string::npos) << t;
                EXPECT_EQ(t.find("Failed to process reply"), std::string::npos) << t;
                if (failure.told) {
                    EXPECT_NE(t.find(failure.told), std::string::npos) << t;
                }
            }
            env.standin.server().clear_scripts();
            platform::forget_outages();
            list.reset();
        }
    }
}
