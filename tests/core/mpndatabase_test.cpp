#include "support/loopback.h"
#include "support/waiting.h"
#include "catalogue_env.h"

#include "core/jsonread.h"
#include "core/mpndatabase.h"
#include "core/textutil.h"
#include "platform/background.h"
#include "platform/outages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Resets the MPN store in both constructor and destructor, so cached parts and trees from one test
// never reach the next, even when a test stops early.
struct mpn_env : catalogue_env {
    mpn_env() { reset_mpn_for_tests(); }
    ~mpn_env() { reset_mpn_for_tests(); }
};

// Copies the entry out while the store's lock is held, so a background save completing at the same
// moment cannot change the value the test inspects.
mpnentry entry_at(const wxString& part, const wxString& make, const wxString& model, const wxString& submodel,
                  int year)
{
    return mpn_store().locked()->tree[part][make][model][submodel][year];
}

// The quote in the URL and the backslash in the MPN exercise escaping in write_mpn_json; the user
// numbers are not part of the written bytes.
mpnentry sample_entry()
{
    mpnentry e;
    e.assembly = true;
    e.variations = {{"Left", "45150-MEE-013", "45150-MEE-003", "http://x/\"1\"", 3}, {"", "A\\B", "", "", 0}};
    e.specifics = {{"Brand", "Tokico", 2}};
    return e;
}

}

TEST(MpnJson, EntriesOfAPartReply)
{
    mpnmakes tree;
    fill_mpn_tree(nlohmann::json::parse(R"({
        "Honda": {"CR250R": {"--": {
            "2004": {"id": 1, "assembly": true, "image": {"url": "/media/mpn/images/a.bmp", "by": 9},
                     "specifics": [{"name": "Brand", "value": "Keihin", "user": 4}],
                     "variations": [{"variation": "", "mpn": "16100", "old mpn": "16099", "url": "u", "user": 5},
                                    {"variation": "Left", "mpn": "16101", "url": "", "user": 6}]},
            "2004b": {"id": 2},
            "x": {"id": 3}}}},
        "HONDA": {"crf450r": {"": {"2009": {"id": 4, "image": null}}}}
    })"),
                  tree);
    // "Honda" and "HONDA" merge into one lower-cased make, and model keys are lower-cased too
    // ("CR250R" becomes "cr250r").
    ASSERT_EQ(tree.size(), 1u);   // make keys are lower-cased: one make
    const auto& years = tree["honda"]["cr250r"]["--"];
    ASSERT_EQ(years.size(), 2u);
    // Year keys are read by their leading digits: "2004b" gives 2004 and, following "2004" in the
    // parsed object's key order, replaces its entry (id 2, not 1); "x" has no digits and becomes
    // year 0.
    EXPECT_EQ(years.at(2004).id, 2);   // "2004b" is year 2004 too, and comes later
    // The replacing entry has no "assembly" member, so it reads as false rather than keeping the
    // earlier true.
    EXPECT_FALSE(years.at(2004).assembly);
    EXPECT_EQ(years.at(0).id, 3);
    const mpnentry& bare = tree["honda"]["crf450r"][""][2009];
    EXPECT_EQ(bare.id, 4);
    // A null image reads as no image.
    EXPECT_TRUE(bare.image.empty());
    EXPECT_TRUE(bare.variations.empty());

    const mpnentry full = read_mpn_entry(nlohmann::json::parse(R"(
        {"id": 1, "assembly": true, "image": {"url": "/media/mpn/images/a.bmp", "by": 9},
         "specifics": [{"name": "Brand", "value": "Keihin", "user": 4}],
         "variations": [{"variation": "", "mpn": "16100", "old mpn": "16099", "url": "u", "user": 5},
                        {"variation": "Left", "mpn": "16101", "url": "", "user": 6}]})"));
    EXPECT_TRUE(full.assembly);
    EXPECT_FALSE(full.deleted);
    EXPECT_EQ(full.image, "/media/mpn/images/a.bmp");
    EXPECT_EQ(full.imageby, 9);
    // imagefile names a local picture to upload; nothing in the server's reply fills it.
    EXPECT_TRUE(full.imagefile.empty());
    ASSERT_EQ(full.specifics.size(), 1u);
    EXPECT_EQ(full.specifics[0].user, 4);
    ASSERT_EQ(full.variations.size(), 2u);
    EXPECT_EQ(full.variations[0].old_mpn, "16099");
    // "old mpn" may be missing from a variation and then reads as empty.
    EXPECT_EQ(full.variations[1].old_mpn, "");
    EXPECT_EQ(full.variations[1].user, 6);
}

TEST(MpnJson, ReaderErrors)
{
    // Each entry lacks a required member or has one of the wrong type: no id, a string id, a
    // number for assembly, an image without url, an image given as a string, a specific without
    // user, specifics as an object, a variation without url, a numeric mpn, or no object at all.
    const char* entries[] = {
        R"({})",
        R"({"id": "1"})",
        R"({"id": 1, "assembly": 1})",
        R"({"id": 1, "image": {"by": 2}})",
        R"({"id": 1, "image": "a.bmp"})",
        R"({"id": 1, "specifics": [{"name": "a", "value": "b"}]})",
        R"({"id": 1, "specifics": {}})",
        R"({"id": 1, "variations": [{"variation": "", "mpn": "1", "user": 1}]})",
        R"({"id": 1, "variations": [{"variation": "", "mpn": 1, "url": "", "user": 1}]})",
        R"(5)",
    };
    for (const char* e : entries)
        EXPECT_THROW(read_mpn_entry(nlohmann::json::parse(e)), catalogue_format_error) << e;
    mpnmakes tree;
    // A model's value must be an object of submodels, and the whole reply must be an object.
    EXPECT_THROW(fill_mpn_tree(nlohmann::json::parse(R"({"honda": {"cr250r": []}})"), tree), catalogue_format_error);
    EXPECT_THROW(fill_mpn_tree(nlohmann::json::parse(R"([])"), tree), catalogue_format_error);
    // What was read before a fault stays.
    EXPECT_THROW(fill_mpn_tree(nlohmann::json::parse(R"({"a": {"b": {"c": {"1": {"id": 1}}}}, "z": 5})"), tree),
                 catalogue_format_error);
    // Make "a" is filled before "z" fails, so the caller's tree keeps it; get_mpn_database
    // therefore has to drop such a tree, as AReplyBrokenPartWayIsNotKept checks.
    EXPECT_EQ(tree["a"]["b"]["c"][1].id, 1);
}

TEST(MpnJson, SavedEntryBytes)
{
    // Booleans are written as 1 and 0, keys as passed in, and the id, image and user numbers are
    // left out.
    EXPECT_EQ(write_mpn_json("fuel tank", "honda", "cr250r", "--", 2004, sample_entry()),
              R"J({"fuel tank":{"honda":{"cr250r":{"--":{"2004":{"assembly": 1,"deleted": 0,"variations": [)J"
              R"J({"variation": "Left","mpn": "45150-MEE-013","old mpn": "45150-MEE-003","url": "http://x/\"1\""},)J"
              R"J({"variation": "","mpn": "A\\B","old mpn": "","url": ""}],)J"
              R"J("specifics":[{"name": "Brand","value": "Tokico"}]}}}}}})J");
    mpnentry empty;
    empty.id = 5;
    empty.deleted = true;
    empty.image = "a.bmp";
    // Neither the id nor the image is written, even when set; deleted is.
    EXPECT_EQ(write_mpn_json("a\"b", "", "", "", 0, empty),
              R"J({"a\"b":{"":{"":{"":{"0":{"assembly": 0,"deleted": 1,"variations": [],"specifics":[]}}}}}})J");
    EXPECT_EQ(mpn_picture_key("fuel tank", "honda", "cr250r", "--", 2004), "fuel tank_honda_cr250r_--_2004");
    // CR and LF each become an underscore, so "a\r\nb" gives "a__b".
    EXPECT_EQ(mpn_picture_key("a\r\nb", "c", "d", "e", 1), "a__b_c_d_e_1");
}

TEST(MpnDatabase, PartNames)
{
    mpn_env env;
    // The first call downloads /mpn/parts.json and the second is answered from the cache: one
    // request.
    EXPECT_EQ(get_mpn_parts(), (std::vector<std::string>{"Carburetor", "Front Brake Caliper"}));
    get_mpn_parts();
    EXPECT_EQ(env.received("GET", "/mpn/parts.json").size(), 1u);

    const struct {
        const char* reply;
        bool throws;
        size_t names;
    } rows[] = {
        {R"({})", false, 0},
        {R"({"parts": []})", false, 0},
        {R"({"parts": ["a", 1]})", true, 0},
        {R"({"parts": "a"})", true, 0},
        {"<html>", true, 0},
    };
    // A reply without "parts" or with an empty list reads as no names; a non-string name, a
    // non-array "parts" or a reply that is not JSON throws. In every row the parts cache stays
    // empty afterwards.
    for (const auto& r : rows) {
        reset_mpn_for_tests();
        env.standin.server().script("GET", "/mpn/parts.json", {200, r.reply, "application/json", {}, 1});
        if (r.throws)
            EXPECT_THROW(get_mpn_parts(), std::exception) << r.reply;
        else
            EXPECT_EQ(get_mpn_parts().size(), r.names) << r.reply;
        EXPECT_TRUE(mpn_store().locked()->parts.empty());
    }
}

TEST(MpnDatabase, PartTreeIsDownloadedOnce)
{
    mpn_env env;
    {
        const mpn_tree_ref tree = get_mpn_database("Front Brake Caliper");
        ASSERT_EQ(tree->size(), 2u);
        const mpnentry& e = tree->at("honda").at("cbr600rr").at("--").at(2005);
        EXPECT_EQ(e.id, 602);
        ASSERT_EQ(e.variations.size(), 2u);
        EXPECT_EQ(e.variations[0].mpn, "45150-MEE-013");
        // The "abs" submodel of the CBR600RR holds six years.
        EXPECT_EQ(tree->at("honda").at("cbr600rr").at("abs").size(), 6u);
    }
    get_mpn_database("Front Brake Caliper");
    const auto requests = env.received("GET", "/media/mpn/by-part/Front Brake Caliper.json");
    ASSERT_EQ(requests.size(), 1u);
    // The server sees the decoded path; the request target carries the spaces as %20.
    EXPECT_EQ(requests[0].target, "/media/mpn/by-part/Front%20Brake%20Caliper.json");
    EXPECT_TRUE(env.notices.texts().empty());
    // The part key is the name as given: another spelling is another part.
    EXPECT_TRUE(get_mpn_database("front brake caliper")->size() == 2u);
    EXPECT_EQ(env.standin.server().received().size(), 2u);
}

TEST(MpnDatabase, PartNameIsEncodedInThePath)
{
    mpn_env env;
    // Scripted under the decoded path, where a slash in the name has become an underscore.
    env.standin.server().script("GET", "/media/mpn/by-part/A_C Pump & ?x#1.json", {200, "{}", "application/json", {}, 1});
    get_mpn_database("A/C Pump & ?x#1");
    const auto all = env.standin.server().received();
    ASSERT_EQ(all.size(), 1u);
    // "/" becomes "_", which is then percent-encoded like the space, "&", "?" and "#" (lower-case
    // hex); the store keeps the name exactly as passed.
    EXPECT_EQ(all[0].target, "/media/mpn/by-part/A%5fC%20Pump%20%26%20%3fx%231.json");
    EXPECT_EQ(all[0].path, "/media/mpn/by-part/A_C Pump & ?x#1.json");
    EXPECT_EQ(mpn_store().locked()->tree.count("A/C Pump & ?x#1"), 1u);   // kept under its own name
}

// A failed download is thrown, never handed out as a part without entries,
// and shows nothing itself (the caller tells it; an outage was told by its
// own notice); the next call downloads again.
TEST(MpnDatabase, AFailedDownloadIsThrownAndTriedAgain)
{
    mpn_env env;
    const std::string path = "/media/mpn/by-part/Unknown.json";
    const struct {
        const char* fault;
        standin::scripted_reply reply;   // status 0: the server cannot be reached
        bool outage;
        const char* message;   // what a failure that is no outage throws begins so
    } rows[] = {
        {"404", {404, "<html>no</html>", "text/html", {}, 1}, false, "Failed to load MPN database for part Unknown: the maker's server does not know what was asked for."},
        {"500", {500, "<html>oops</html>", "text/html", {}, 1}, true, ""},
        {"no JSON", {200, "{\"Honda\": ", "application/json", {}, 1}, false, "The maker's server gave no usable answer"},
        {"a member of the wrong type", {200, R"({"Honda": {"X": {"": {"2001": {"id": "x"}}}}})", "application/json", {}, 1},
         false, "Failed to load MPN database: "},
        {"cannot be reached", {0, "", "", {}, 0}, true, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fault);
        // Each row starts with no part cached and no outage remembered, so the count of notices
        // added below belongs to this row alone.
        reset_mpn_for_tests();
        platform::forget_outages();
        const size_t before = env.notices.texts().size();
        // Status 0 stands for a failed connection: the client is pointed at a port with nothing
        // listening.
        if (r.reply.status == 0)
            catalogue_env::point_at("http://127.0.0.1:" + std::to_string(testing_support::unused_port()));
        else
            env.standin.server().script("GET", path, r.reply);
        try {
            get_mpn_database("Unknown");
            ADD_FAILURE() << "a failure was handed out as a part without entries";
        } catch (const platform::unreachable_error&) {
            EXPECT_TRUE(r.outage);
        } catch (const std::exception& e) {
            EXPECT_FALSE(r.outage);
            // rfind with position 0 matches only at the start, so this checks that the message
            // begins with the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(r.message, 0), 0u) << e.what();
        }
        // A failed download leaves the part marked not loaded.
        EXPECT_FALSE(mpn_part_loaded("Unknown"));
        // Nothing shown but the outage's own notice.
        const std::vector<std::string> all = env.notices.texts();
        // Only the notices added during this row count.
        const std::vector<std::string> shown(all.begin() + before, all.end());
        EXPECT_EQ(shown.size(), r.outage ? 1u : 0u);
        for (const std::string& text : shown)
            EXPECT_EQ(text.rfind("The maker's server at ", 0), 0u) << text;
        catalogue_env::point_at(env.standin.base_url());

        // With the server back and a good reply, the same part downloads at once, showing that the
        // failure was not cached.
        env.standin.server().script("GET", path,
                                    {200, R"({"Honda": {"X": {"": {"2001": {"id": 9}}}}})", "application/json", {}, 1});
        EXPECT_EQ(get_mpn_database("Unknown")->size(), 1u);
    }
    // Clears the outage left by the last row so later tests do not inherit it.
    platform::forget_outages();
}

TEST(MpnDatabase, SaveWithAPictureThenTheServersIdComesBack)
{
    mpn_env env;
    env.seed_token();
    const std::string picture = env.home.path() + "/tank.bmp";
    testing_support::write_file(picture, "BM picture bytes");
    mpnentry e = sample_entry();
    e.imagefile = from_utf8(picture);
    // Mixed-case keys are passed; the entry is stored and posted under lower-cased keys.
    save_mpn(2004, e, "Fuel Tank", "Honda", "CR250R", "--");

    // Stored at once under the lower-cased keys, as given.
    EXPECT_EQ(entry_at("fuel tank", "honda", "cr250r", "--", 2004).variations.size(), 2u);
    // The post is sent in the background, so poll until it arrives.
    ASSERT_TRUE(testing_support::eventually([&] { return env.received("POST", "/mpn.json").size() == 1; }));
    const auto post = env.received("POST", "/mpn.json")[0];
    // The form is split on the MIME_boundary boundary to check each field's name and content.
    const auto form = standin::parse_multipart(post.body, "MIME_boundary");
    ASSERT_EQ(form.size(), 3u);   // fields first, then the file
    EXPECT_EQ(form[0].name, "mpn");
    EXPECT_EQ(form[0].content, write_mpn_json("fuel tank", "honda", "cr250r", "--", 2004, e));
    EXPECT_EQ(form[1].name, "token");
    EXPECT_EQ(form[1].content, "seller-token");
    // The file field is "img_" followed by mpn_picture_key of the lower-cased place.
    EXPECT_EQ(form[2].name, "img_fuel tank_honda_cr250r_--_2004");
    EXPECT_EQ(form[2].content, "BM picture bytes");
    EXPECT_EQ(form[2].filename.substr(form[2].filename.size() - 4), ".bmp");

    // The completion reads the entry back: the server's id and picture.
    ASSERT_TRUE(testing_support::eventually([] { return entry_at("fuel tank", "honda", "cr250r", "--", 2004).id != 0; }));
    const mpnentry saved = entry_at("fuel tank", "honda", "cr250r", "--", 2004);
    EXPECT_EQ(saved.image, "/media/mpn/images/m10000.bmp");
    EXPECT_EQ(saved.imageby, 1);
    EXPECT_EQ(saved.variations[0].mpn, "45150-MEE-013");
    httplib::Client client("127.0.0.1", env.standin.port());
    auto got = client.Get("/media/mpn/images/m10000.bmp");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, "BM picture bytes");

    // A later save of the entry removes the picture and keeps the id.
    mpnentry edited = saved;
    // With imagefile set to "x" on this entry, the post carries an "rmimg_" field of "1" and no
    // "img_" file.
    edited.imagefile = "x";
    // Different letter case reaches the same lower-cased entry.
    save_mpn(2004, edited, "fuel tank", "HONDA", "cr250r", "--");
    ASSERT_TRUE(testing_support::eventually([&] { return env.received("POST", "/mpn.json").size() == 2; }));
    const auto second = env.received("POST", "/mpn.json")[1];
    EXPECT_EQ(second.files.at("rmimg_fuel tank_honda_cr250r_--_2004"), "1");
    EXPECT_EQ(second.files.count("img_fuel tank_honda_cr250r_--_2004"), 0u);
    ASSERT_TRUE(testing_support::eventually([] { return entry_at("fuel tank", "honda", "cr250r", "--", 2004).image.empty(); }));
    // The entry keeps id 10000 from the first save.
    EXPECT_EQ(entry_at("fuel tank", "honda", "cr250r", "--", 2004).id, 10000);
    EXPECT_TRUE(env.notices.texts().empty());
    // The part now has MPN data on the server.
    reset_mpn_for_tests();
    const auto names = get_mpn_parts();
    EXPECT_NE(std::find(names.begin(), names.end(), "fuel tank"), names.end());
}

TEST(MpnDatabase, SaveWithoutPictureAndRefusedSave)
{
    mpn_env env;
    save_mpn(2010, sample_entry(), "Carburetor", "Honda", "CRF450R", "--");
    ASSERT_TRUE(testing_support::eventually([&] { return env.received("POST", "/mpn.json").size() == 1; }));
    const auto post = env.received("POST", "/mpn.json")[0];
    // With no picture, no file field is added.
    EXPECT_EQ(post.files.size(), 2u);   // "mpn" and "token" only
    // An entry the server already had keeps its id and picture.
    ASSERT_TRUE(testing_support::eventually([] { return entry_at("carburetor", "honda", "crf450r", "--", 2010).id == 501; }));
    EXPECT_EQ(entry_at("carburetor", "honda", "crf450r", "--", 2010).image, "/media/mpn/images/carburetor.bmp");

}

namespace {

// Whether the tree holds an entry at the place (without making one).
bool has_entry(const wxString& part, const wxString& make, const wxString& model, const wxString& submodel, int year)
{
    // The lock is held until the function returns, covering every level; find stops at the first
    // missing level.
    auto data = mpn_store().locked();
    auto p = data->tree.find(part);
    if (p == data->tree.end())
        return false;
    auto m = p->second.find(make);
    if (m == p->second.end())
        return false;
    auto l = m->second.find(model);
    if (l == m->second.end())
        return false;
    auto s = l->second.find(submodel);
    return s != l->second.end() && s->second.count(year) != 0;
}

// The server's entry of the Honda CR250R "--" in that year.
mpnentry entry_in_part(const char* part, int year)
{
    // at throws when the path is missing, so a missing server entry fails the calling test instead
    // of reading a default.
    const mpn_tree_ref tree = get_mpn_database(part);
    return tree->at("honda").at("cr250r").at("--").at(year);
}

}

// A refused save tells the seller and puts back what the server holds: the
// entry it had, or none for an entry it never took; so does every save
// queued after the refused one, which is not sent.
TEST(MpnDatabase, ARefusedSaveLeavesWhatTheServerHolds)
{
    mpn_env env;
    env.seed_token();
    // Loading the part first puts the server's 2010 entry (id 501) in the cache, to compare with
    // after the refusal.
    get_mpn_database("carburetor");
    const mpnentry held = entry_at("carburetor", "honda", "crf450r", "--", 2010);
    ASSERT_EQ(held.id, 501);
    const struct {
        int year;
        bool existed;
    } rows[] = {{2015, false}, {2010, true}};
    for (const auto& r : rows) {
        const size_t told_before = env.notices.texts().size();
        // Every POST in this row is refused with status 400 and "boom".
        env.standin.server().script("POST", "/mpn.json", {400, "boom", "text/plain", {}, -1});
        // The refusal waits until the second save is queued behind the first:
        // a second save queued after the refusal was told is one of its own.
        auto queued = std::make_shared<std::atomic<bool>>(false);
        // The hook holds the scripted reply back until queued is set; it owns a shared_ptr copy,
        // so the flag outlives this iteration even if the hook is still running.
        env.standin.server().before_scripted_replies(
            [queued] { testing_support::eventually([&] { return queued->load(); }); });
        mpnentry e = sample_entry();
        save_mpn(r.year, e, "Carburetor", "Honda", "CRF450R", "--");
        e.assembly = false;
        // The second save differs in assembly and queues behind the first.
        save_mpn(r.year, e, "Carburetor", "Honda", "CRF450R", "--");
        *queued = true;
        platform::wait_for_background_work();
        // Removes the hook so later requests are not held back.
        env.standin.server().before_scripted_replies({});
        ASSERT_EQ(env.notices.texts().size(), told_before + 1) << r.year;
        // One notice covers the refused save and the save queued after it.
        EXPECT_EQ(env.notices.texts().back(), "Failed to save MPN: boom\nThe change made after it was not saved either.");
        EXPECT_EQ(has_entry("carburetor", "honda", "crf450r", "--", r.year), r.existed) << r.year;
        if (r.existed) {
            // Writing both entries with the same placeholder keys compares every written field of
            // the restored entry with the one loaded before.
            EXPECT_EQ(write_mpn_json("a", "b", "c", "d", 1, entry_at("carburetor", "honda", "crf450r", "--", r.year)),
                      write_mpn_json("a", "b", "c", "d", 1, held));
        }
        env.standin.server().clear_scripts();
    }
    // Two posts in all: only the first save of each pair was sent.
    EXPECT_EQ(env.received("POST", "/mpn.json").size(), 2u);   // the first of each pair
}

// Saves of an entry made while the first is on its way (here held in its
// token renewal) reach the server in the order the seller made them, and
// the server keeps the latest.
TEST(MpnDatabase, SavesOfAnEntryReachTheServerInOrder)
{
    mpn_env env;
    env.seed_token();
    // Holds the first save inside its token renewal, so the saves made after it have to queue.
    held_token_renewal renewal;
    std::vector<std::string> sent;
    mpnentry e = sample_entry();
    for (int i = 0; i < 4; ++i) {
        // Each save gets a different MPN, 45150-MEE-010 to 45150-MEE-013, so the order of the
        // posts can be checked.
        e.variations[0].mpn = "45150-MEE-01" + std::to_string(i);
        save_mpn(2004, e, "Fuel Tank", "Honda", "CR250R", "--");
        sent.push_back(write_mpn_json("fuel tank", "honda", "cr250r", "--", 2004, e));
        if (i == 0) {
            // Only once the first save is parked in the renewal are the others made, so that they
            // really queue behind it.
            ASSERT_TRUE(testing_support::eventually([&] { return renewal.hold.reached.load(); }));
        }
    }
    // The cache shows the latest save before anything has been sent: saves update it at once.
    EXPECT_EQ(entry_at("fuel tank", "honda", "cr250r", "--", 2004).variations[0].mpn, "45150-MEE-013");   // the seller's latest
    renewal.hold.release();
    platform::wait_for_background_work();
    const auto posts = env.received("POST", "/mpn.json");
    ASSERT_EQ(posts.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(posts[i].files.at("mpn"), sent[i]) << i;
    EXPECT_TRUE(env.notices.texts().empty());
    reset_mpn_for_tests();
    // A fresh download shows that the server kept the last of the four.
    EXPECT_EQ(entry_in_part("fuel tank", 2004).variations[0].mpn, "45150-MEE-013");
}

// A part's reply that cannot be read whole (here its second make) leaves the
// part without entries: the next call downloads again instead of handing out
// half the part's entries.
TEST(MpnDatabase, AReplyBrokenPartWayIsNotKept)
{
    mpn_env env;
    // The second make's entry has a string id, so reading fails partway through the reply.
    const std::string broken =
        R"({"honda": {"crf450r": {"--": {"2010": {"id": 1}}}}, "yamaha": {"yz450f": {"--": {"2010": {"id": "x"}}}}})";
    env.standin.server().script("GET", "/media/mpn/by-part/carburetor.json", {200, broken, "application/json", {}, 1});
    EXPECT_THROW(get_mpn_database("carburetor"), std::runtime_error);
    // The first make, read before the fault, is not kept either.
    EXPECT_FALSE(has_entry("carburetor", "honda", "crf450r", "--", 2010));
    get_mpn_database("carburetor");
    // The second call downloads again instead of using a half-read part.
    EXPECT_EQ(env.received("GET", "/media/mpn/by-part/carburetor.json").size(), 2u);
    EXPECT_EQ(entry_at("carburetor", "honda", "crf450r", "--", 2010).id, 501);
}

// An entry saved onto a part whose entries were never loaded does not make
// the part look loaded: the reader downloads the part's entries, which then
// hold the server's other entries beside the saved one.
TEST(MpnDatabase, ASavedEntryAloneIsNoLoadedPart)
{
    mpn_env env;
    env.seed_token();
    save_mpn(2015, sample_entry(), "Carburetor", "Honda", "CRF450R", "--");
    platform::wait_for_background_work();
    // The saved entry alone does not mark the part loaded.
    EXPECT_FALSE(mpn_part_loaded("carburetor"));
    const size_t asked = env.received("GET", "/media/mpn/by-part/carburetor.json").size();
    get_mpn_database("carburetor");
    EXPECT_EQ(env.received("GET", "/media/mpn/by-part/carburetor.json").size(), asked + 1);
    EXPECT_TRUE(mpn_part_loaded("carburetor"));
    EXPECT_EQ(entry_at("carburetor", "honda", "crf450r", "--", 2010).id, 501);
    // The download merges the server's entries with the saved one: the 2010 entry from the server
    // and the saved 2015 entry both remain.
    EXPECT_TRUE(has_entry("carburetor", "honda", "crf450r", "--", 2015));
}
