#include "catalogue_env.h"

#include "core/cataloguestores.h"
#include "core/tagjson.h"
#include "core/taglists.h"
#include "platform/settingsstore.h"

#include "platform/outages.h"

#include <gtest/gtest.h>

namespace {

// Names join a kind letter, an index and a field, as in 'C1:Title'.
void entry(const char* name, const char* value)
{
    write_registry_string("Tags", wxString::FromUTF8(value), name);
}

std::vector<std::string> titles(const std::vector<tag>& list)
{
    std::vector<std::string> out;
    for (const auto& t : list)
        out.push_back(t.title.utf8_string());
    return out;
}

tag make_tag(const char* title, int order = 0)
{
    tag t;
    t.title = title;
    t.order = order;
    return t;
}

}

TEST(OlderTagLists, WhichEntriesAreRead)
{
    testing_support::temp_home home;
    // No entry 0: entries 1 and 2 are read.
    entry("C1:Title", "Fair");
    entry("C2:Title", "Good");
    // Entries 0, 1 and 3: 3 is not reached.
    entry("T0:Title", "OEM");
    entry("T1:Title", "Left");
    // 'Left' ends up before 'OEM' only because the result is sorted by title.
    entry("T3:Title", "Right");
    // An empty title is skipped and the reading goes on.
    entry("D0:Title", "");
    entry("D1:Title", "scratched");
    entry("D2:Title", "Cracked");
    entry("D2:Group", "Body");
    entry("D2:Description", "Has a crack");
    entry("D2:Condition", "For parts or not working");
    // Builtin and Hidden are stored as numbers and override the defaults shown by the second entry
    // below.
    write_registry_dword("Tags", "D2:Builtin", 0);
    write_registry_dword("Tags", "D2:Hidden", 1);

    EXPECT_EQ(titles(read_registry_tags("C")), (std::vector<std::string>{"Fair", "Good"}));
    EXPECT_EQ(titles(read_registry_tags("T")), (std::vector<std::string>{"Left", "OEM"}));
    auto damages = read_registry_tags("D");
    // Sorted by title, capitals before small letters.
    ASSERT_EQ(titles(damages), (std::vector<std::string>{"Cracked", "scratched"}));
    EXPECT_EQ(damages[0].group, "Body");
    EXPECT_EQ(damages[0].description, "Has a crack");
    EXPECT_EQ(damages[0].condition, "For parts or not working");
    EXPECT_FALSE(damages[0].builtin);
    EXPECT_TRUE(damages[0].hidden);
    // Defaults of an entry with only a title.
    EXPECT_EQ(damages[1].condition, "Used");
    EXPECT_EQ(damages[1].group, "");
    EXPECT_TRUE(damages[1].builtin);
    EXPECT_FALSE(damages[1].hidden);
    EXPECT_EQ(damages[1].order, 0);
}

TEST(TagLists, OlderListWinsOverTheServer)
{
    catalogue_env env;
    entry("C0:Title", "Salvage");
    EXPECT_EQ(titles(get_conditions()), (std::vector<std::string>{"Salvage"}));
    EXPECT_TRUE(env.standin.server().received().empty());
    // The other kinds come from the server, sorted by title and cached.
    auto tags = get_tags();
    ASSERT_GE(tags.size(), 5u);
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end(), [](const tag& a, const tag& b) { return a.title < b.title; }));
    // The second call is served from the cache, so only one GET of tags.json reaches the server.
    EXPECT_EQ(get_tags().size(), tags.size());
    EXPECT_EQ(env.received("GET", "/tags.json").size(), 1u);
    auto damages = get_damages();
    auto faded = std::find_if(damages.begin(), damages.end(), [](const tag& t) { return t.title == "Faded"; });
    ASSERT_NE(faded, damages.end());
    EXPECT_TRUE(faded->hidden);
}

TEST(TagLists, ReplyThatBreaksOffCachesNothing)
{
    catalogue_env env;
    // The first body lacks 'order' in its second item, the second breaks off mid-object and the
    // third is not JSON.
    const std::string bad[] = {
        R"([{"title":"A","order":0,"builtin":true,"hidden":false},{"title":"B","builtin":true,"hidden":false}])",
        R"([{"title":"A","order":0,"builtin":true,"hidden":false},{"title":"B","order":0,)",
        "<html>502</html>",
    };
    for (const auto& body : bad) {
        env.standin.server().script("GET", "/conditions.json", {200, body, "application/json", {}, 1});
        EXPECT_THROW(get_tag_list("conditions"), std::exception);
        EXPECT_TRUE((*tag_store().locked())["conditions"].empty());
    }
    // After the three refused bodies the next fetch succeeds, making four GETs in all, and none of
    // these failures raises a notice.
    EXPECT_GE(get_tag_list("conditions").size(), 4u);
    EXPECT_EQ(env.received("GET", "/conditions.json").size(), 4u);
    EXPECT_TRUE(env.notices.texts().empty());
}

TEST(TagLists, FailedDownloadIsReportedAndThrows)
{
    catalogue_env env;
    // Nothing listens on this port; clearing earlier outages lets this one be reported afresh.
    catalogue_env::point_at("http://127.0.0.1:" + std::to_string(testing_support::unused_port()));
    platform::forget_outages();
    EXPECT_THROW(get_tag_list("damages"), std::exception);
    EXPECT_THROW(get_tag_list("conditions"), std::exception);
    // One message for the outage, naming the server.
    auto texts = env.notices.texts();
    ASSERT_EQ(texts.size(), 1u);
    // rfind at position 0 checks that the message starts with this text.
    EXPECT_EQ(texts[0].rfind("The maker's server at 127.0.0.1:", 0), 0u) << texts[0];
    platform::forget_outages();
    catalogue_env::point_at(env.standin.base_url());
    EXPECT_FALSE(get_damages().empty());
}

TEST(TagLists, SaveKeepsTheOrderAndRetiresTheWholeOlderList)
{
    catalogue_env env;
    env.seed_token();
    entry("C0:Title", "Good");
    entry("C1:Title", "Fair");
    entry("C1:Group", "Body");
    entry("C2:Title", "Poor");
    entry("T0:Title", "OEM");
    // Neither the orders 1, -1 and 0 nor the titles are sorted, so the checks below show a save
    // keeps the order given.
    std::vector<tag> list = {make_tag("Zeta", 1), make_tag("alpha", -1), make_tag("Beta")};
    save_conditions(list);
    auto posts = env.received("POST", "/conditions.json");
    ASSERT_EQ(posts.size(), 1u);
    // The posted part is exactly what the list writer makes, and the stored token goes along as
    // its own part.
    EXPECT_EQ(posts[0].files.at("conditions"), write_tag_list_json(list));
    EXPECT_EQ(posts[0].files.at("token"), "seller-token");
    // Every value of the older conditions is gone; the other kinds stay.
    for (const auto& [name, value] : platform::reg_values("Tags"))
        EXPECT_NE(name[0], 'C') << name;
    EXPECT_EQ(titles(read_registry_tags("T")), (std::vector<std::string>{"OEM"}));
    // The saved list is what the getter shows, in the saved order.
    EXPECT_EQ(titles(get_conditions()), (std::vector<std::string>{"Zeta", "alpha", "Beta"}));
    // After a save the getter needs no GET: the saved list is the cache.
    EXPECT_TRUE(env.received("GET", "/conditions.json").empty());

    // An empty list posts '[]'; with the T entries retired too, no older entries remain and the
    // Tags key itself is gone.
    save_tags({});
    EXPECT_EQ(env.received("POST", "/tags.json").at(0).files.at("tags"), "[]");
    EXPECT_FALSE(platform::reg_key_exists("Tags"));
}

TEST(TagLists, RefusedSaveThrowsTheReply)
{
    catalogue_env env;
    entry("D0:Title", "Scratched");
    // Even 'OK' is refused here, as are 'ok ' and an empty body; the error is the fixed prefix
    // followed by the reply as received.
    for (const char* reply : {"OK", "ok ", ""}) {
        env.standin.server().script("POST", "/damages.json", {200, reply, "text/plain", {}, 1});
        try {
            save_damages({make_tag("Dented")});
            FAIL() << reply;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Failed to save damages: ") + reply);
        }
    }
    // The older list stays until the server has taken the new one.
    EXPECT_EQ(titles(read_registry_tags("D")), (std::vector<std::string>{"Scratched"}));
    save_damages({make_tag("Dented")});
    EXPECT_TRUE(read_registry_tags("D").empty());
    EXPECT_EQ(titles(get_damages()), (std::vector<std::string>{"Dented"}));
}

TEST(TagLists, RefusedSaveLeavesTheCachedList)
{
    catalogue_env env;
    env.seed_token();
    const std::vector<std::string> before = titles(get_tags());
    ASSERT_FALSE(before.empty());
    // The refused save throws and leaves the cached tags as they were; the accepted one after it
    // replaces them.
    env.standin.server().script("POST", "/tags.json", {200, "no", "text/plain", {}, 1});
    EXPECT_THROW(save_tags({make_tag("Only this")}), std::runtime_error);
    EXPECT_EQ(titles(get_tags()), before);
    save_tags({make_tag("Only this")});
    EXPECT_EQ(titles(get_tags()), (std::vector<std::string>{"Only this"}));
}
