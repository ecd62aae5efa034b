// Menu commands without a window: the category update against the stand-in,
// the page a Show change leads to, and what Log out forgets.
#include "app/categoryupdate.h"
#include "app/showfilter.h"
#include "app/signout.h"
#include "core/settings.h"
#include "ebay/categories.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

using testing_support::read_file;

namespace {

struct category_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    category_env()
    {
        write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
        write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
    }
    // The saved category tree as it is on disk, compared before and after an update.
    std::string tree_file() const { return read_file(category_tree_path()); }
};

// Saved first by the failure test, so a failed update can be shown to leave the file exactly as it
// was.
const char* const old_tree = R"({"categorySubtreeNode":{"category":{"categoryId":"6028"}}})";

}

// The tree reply is accepted with 200 and 204; a 500, a 404, HTML, an empty object, an array and
// an empty body are each rejected, even when the body is a real tree.
TEST(CategoryUpdate, OnlyASuccessfulTreeReplyServes)
{
    const std::string tree = R"({"categorySubtreeNode":{}})";
    EXPECT_FALSE(category_reply_problem(200, tree));
    EXPECT_FALSE(category_reply_problem(204, tree));
    for (const auto& [status, text] : std::vector<std::pair<unsigned, std::string>>{
             {500, tree}, {404, ""}, {200, "<html>Server Error</html>"}, {200, "{}"}, {200, "[1]"}, {200, ""}})
        EXPECT_TRUE(category_reply_problem(status, text)) << status << " " << text;
}

// With no token, one GetCategories call under parent 6028 goes to the proxy, the tree is written
// and loads back, and eBay itself is never asked, so no store is looked up.
TEST(CategoryUpdate, WithoutATokenTheMakersProxyServesAndNoStoreIsAsked)
{
    category_env env;
    EXPECT_EQ(update_categories("", ""), "Categories updated.");
    const auto asked = env.standin.server().received("/apiproxy/trading");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].params.at("CategoryParent"), "6028");
    EXPECT_EQ(asked[0].params.at("f"), "GetCategories");
    EXPECT_NE(env.tree_file().find("categorySubtreeNode"), std::string::npos);
    EXPECT_TRUE(env.standin.server().received("/ws/api.dll").empty());
    EXPECT_FALSE(load_category_tree().empty());
}

TEST(CategoryUpdate, AFailedOrForeignProxyReplyKeepsTheFile)
{
    category_env env;
    // Each bad reply must give a message beginning "Failed to update categories: " and leave
    // old_tree untouched.
    save_category_tree(old_tree);
    for (const auto& [status, body] :
         std::vector<std::pair<int, std::string>>{{404, "Not Found"}, {200, "<html>maintenance</html>"}}) {
        standin::scripted_reply reply;
        reply.status = status;
        reply.body = body;
        env.standin.server().script("GET", "/apiproxy/trading", reply);
        const std::string message = update_categories("", "");
        EXPECT_EQ(message.rfind("Failed to update categories: ", 0), 0u) << message;
        EXPECT_EQ(env.tree_file(), old_tree);
    }
}

// With a token the proxy is never asked; the single Trading call is GetStore, and the store's name
// ends up in the "Store" setting.
TEST(CategoryUpdate, WithATokenEbaysTreeAndTheStoreAreKept)
{
    category_env env;
    EXPECT_EQ(update_categories("seller-token", "demo_seller"), "Categories updated.");
    EXPECT_TRUE(env.standin.server().received("/apiproxy/trading").empty());
    EXPECT_NE(env.tree_file().find("categorySubtreeNode"), std::string::npos);
    const auto trading = env.standin.server().received("/ws/api.dll");
    ASSERT_EQ(trading.size(), 1u);
    EXPECT_EQ(trading[0].header("X-EBAY-API-CALL-NAME"), "GetStore");
    EXPECT_NE(read_registry_string("Store").find("Store"), wxString::npos);
}

TEST(ShowFilter, APageFollowsTheChange)
{
    struct row {
        show_refresh_state state;
        show_refresh expected;
    };
    // Every row below is this fully chosen state with one or two flags changed by `with`.
    show_refresh_state chosen;   // a make, a line with its years and a part
    chosen.make_chosen = chosen.has_range = chosen.part_chosen = true;
    const auto with = [&](auto change) {
        show_refresh_state s = chosen;
        change(s);
        return s;
    };
    // The donor panel or home page leads nowhere, even with no make; an empty state leads to
    // makes, a missing range to models, a zero first year to years, a missing part to parts, the
    // conditions page to conditions, and a full choice to nothing.
    const std::vector<row> table = {
        {with([](auto& s) { s.donor_panel = true; s.make_chosen = false; }), show_refresh::nothing},
        {with([](auto& s) { s.home_page = true; s.make_chosen = false; }), show_refresh::nothing},
        {show_refresh_state(), show_refresh::makes},
        {with([](auto& s) { s.has_range = false; }), show_refresh::models_of_make},
        {with([](auto& s) { s.first_year_zero = true; }), show_refresh::years_of_model},
        {with([](auto& s) { s.part_chosen = false; }), show_refresh::parts},
        {with([](auto& s) { s.conditions_page = true; }), show_refresh::conditions},
        {chosen, show_refresh::nothing},
    };
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(page_after_show(table[i].state), table[i].expected) << "row " << i;
}

TEST(SignOut, TokensAndProfileGoTheRestStays)
{
    testing_support::temp_home home;
    // Every sign-out key is filled first, so an empty value afterwards shows it was cleared rather
    // than never set.
    for (const text_setting& value : signout_values)
        write_registry_string("value", value.key);
    write_registry_string("90210", "My Postal Code");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    clear_signin_values();
    for (const text_setting& value : signout_values)
        EXPECT_EQ(read_registry_string(value.key), "") << value.key;
    // The postal code and the token's expiry time are not among the sign-out values, so both keep
    // what was written above.
    EXPECT_EQ(read_registry_string("My Postal Code"), "90210");
    EXPECT_EQ(read_registry_dword("eBay Access Token Expires At", 0), 2000000000);
}
