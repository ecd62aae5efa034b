#include "core/modelstore.h"
#include "core/moneytext.h"
#include "core/runninguploads.h"
#include "ebay/error.h"
#include "listing/keptreports.h"
#include "listing/uploadsteps.h"
#include "listing/uploadthread.h"
#include "pictures/copiesahead.h"
#include "pictures/pictureops.h"
#include "platform/background.h"
#include "platform/outages.h"
#include "platform/settingsstore.h"
#include "pictures/picturefiles.h"
#include "platform/picturedecode.h"
#include "settings/inventorytags.h"
#include "support/deadline.h"
#include "support/environment.h"
#include "support/stalledserver.h"
#include "support/waiting.h"
#include "uploadenv.h"
#include "uploadlisting.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using upload_test::fender;
using upload_test::fender_listing;
using upload_test::make_upload;
using upload_test::picture_bytes;
using upload_test::upload_env;
using upload_test::vtx;

namespace {

std::string history_text(const std::string& key, const char* name)
{
    auto v = platform::reg_get(key, name);
    return v ? v->text : "<none>";
}

std::vector<standin::recorded_request> add_item_calls(standin::server& s)
{
    std::vector<standin::recorded_request> out;
    for (auto& r : s.received("/ws/api.dll"))
        if (r.header("X-EBAY-API-CALL-NAME") == "AddItem")
            out.push_back(r);
    return out;
}

std::string rest_error(int code)
{
    return "{\"errors\":[{\"errorId\":" + std::to_string(code) + ",\"message\":\"Picture service busy.\"}]}";
}

}

TEST(ListingUpload, FullUploadSendsPicturesRecordsHistoryListsAndReports)
{
    upload_env env;
    listing l = fender_listing(env, 3);
    listing_upload up = make_upload(env, l);
    ASSERT_EQ(up.run(), 0);

    // The picture bytes reached eBay, and each address kept its picture's
    // place although the transfers ran side by side.
    const ebay::item& it = up.result().item;
    ASSERT_EQ(it.pictures.size(), 3u);
    const std::string prefix = env.standin.base_url() + "/images/g/";
    for (int i = 1; i <= 3; ++i) {
        const std::string& url = it.pictures[i - 1];
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        const std::string n = url.substr(prefix.size(), url.find('/', prefix.size()) - prefix.size());
        EXPECT_EQ(env.server().get("ebay/image/" + n).value_or(""), picture_bytes(i));
    }
    EXPECT_EQ(it.description, "<p>" + it.pictures[0] + "|" + it.pictures[2] + "|$IMAGE10</p>");

    // AddItem carried the pictures and the filled description; no category
    // tree is stored, so it went to site 0.
    auto calls = add_item_calls(env.server());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].header("X-EBAY-API-SITEID"), "0");
    EXPECT_NE(calls[0].body.find(it.pictures[1]), std::string::npos);

    // The history record, completed.
    const std::string key = "History\\1800000000";
    EXPECT_EQ(up.history_key(), key);
    EXPECT_EQ(history_text(key, "make"), "Honda");
    EXPECT_EQ(history_text(key, "part"), "Rear Fender");
    EXPECT_EQ(history_text(key, "description"), "Rear fender, no cracks.");
    EXPECT_EQ(platform::reg_get(key, "bin price")->dword, 8995u);
    EXPECT_EQ(platform::reg_get(key, "domestic rate")->dword, 2450u);
    EXPECT_EQ(history_text(key, "domestic service"), "UPSGround");
    EXPECT_FALSE(platform::reg_get(key, "international service"));
    EXPECT_EQ(history_text(key, "id"), it.item_id);
    EXPECT_EQ(history_text(key, "url"), it.view_url);
    EXPECT_EQ(history_text(key, "stock number"), it.item_id.substr(it.item_id.size() - 4));

    // The report: every query value encoded, the form fields as the body.
    auto reports = env.server().received("/additem");
    ASSERT_EQ(reports.size(), 1u);
    const std::string& target = reports[0].target;
    EXPECT_EQ(target.rfind("/additem?username=seller%26co&url=https%3a%2f%2f", 0), 0u) << target;
    EXPECT_NE(target.find("&id=" + it.item_id + "&number="), std::string::npos) << target;
    EXPECT_NE(target.find("&fee=InsertionFee:0.35"), std::string::npos) << target;
    const auto& form = reports[0].files;
    EXPECT_EQ(form.at("minprice"), "12.500000");
    EXPECT_EQ(form.at("make"), "Honda");
    EXPECT_EQ(form.at("submodel"), "R");
    EXPECT_EQ(form.at("first_year"), "2004");
    EXPECT_EQ(form.at("mpn"), "61100-MEA-000");
    EXPECT_EQ(form.at("vehicle"), "Motorcycle");
    EXPECT_EQ(form.at("keywords"), "vtx fender");
    EXPECT_EQ(form.count("bike_name"), 0u);

    // The tag options ran with the item; nothing was asked.
    ASSERT_EQ(env.tags.size(), 1u);
    EXPECT_EQ(env.tags[0].item, wxString(it.item_id));
    EXPECT_EQ(env.tags[0].batch_name, "Batch 7");
    EXPECT_TRUE(env.gui->asked.empty());
    EXPECT_TRUE(env.gui->exits.empty());
}

TEST(ListingUpload, WithoutTokenPicturesGoToTheMakerAndTheLargestSizeFillsTheDescription)
{
    upload_env env;
    set_ebay_access_token("");
    write_registry_dword("Use Salvagedesk", 1);
    listing l = fender_listing(env, 1);
    listing_upload up = make_upload(env, l);
    ASSERT_EQ(up.run(), 0);
    EXPECT_EQ(env.server().get("maker/picture/1").value_or(""), picture_bytes(1));
    const ebay::item& it = up.result().item;
    EXPECT_EQ(it.pictures, std::vector<std::string>{env.standin.base_url() + "/maker-pictures/1/full.jpg"});
    EXPECT_EQ(it.description.rfind("<p>" + env.standin.base_url() + "/maker-pictures/1/large.jpg|$IMAGE3", 0), 0u)
        << it.description;
}

TEST(ListingUpload, SalvagedeskSendsADraftInsteadOfAddItem)
{
    upload_env env;
    write_registry_dword("Use Salvagedesk", 1);
    write_registry_dword("Incremental Inventory", 1);
    listing l = fender_listing(env, 1);
    listing_upload up = make_upload(env, l);
    ASSERT_EQ(up.run(), 0);

    EXPECT_TRUE(add_item_calls(env.server()).empty());
    EXPECT_TRUE(env.server().received("/additem").empty());
    auto drafts = env.server().received("/mkdraft");
    ASSERT_EQ(drafts.size(), 1u);
    const auto& form = drafts[0].files;
    EXPECT_NE(form.at("xml").find("<Title>Honda VTX1300 Rear Fender</Title>"), std::string::npos);
    EXPECT_EQ(form.at("description"), "Rear fender, no cracks.");
    EXPECT_EQ(form.at("keywords"), "vtx fender");
    // No template chosen: the item's own plain description, not the
    // welcome page.
    EXPECT_EQ(form.at("template"), up.result().item.description);
    EXPECT_EQ(form.at("template").find("Welcome"), std::string::npos);
    EXPECT_EQ(form.at("minprice"), "12.500000");
    EXPECT_EQ(history_text(up.history_key(), "id"), "1001");
    EXPECT_EQ(history_text(up.history_key(), "stock number"), "1001");
}

// A chosen template goes to the draft as it is stored.
TEST(ListingUpload, SalvagedeskDraftCarriesTheChosenTemplate)
{
    upload_env env;
    write_registry_dword("Use Salvagedesk", 1);
    set_template("<h1>$TITLE</h1>$DESCRIPTION");
    listing l = fender_listing(env, 1);
    listing_upload up = make_upload(env, l);
    ASSERT_EQ(up.run(), 0);
    auto drafts = env.server().received("/mkdraft");
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].files.at("template"), "<h1>$TITLE</h1>$DESCRIPTION");
}

// A draft the server refuses is said once, in the server's words; the
// program goes on (other uploads may be running).
TEST(ListingUpload, RefusedDraftIsSaidOnceInTheServersWords)
{
    upload_env env;
    write_registry_dword("Use Salvagedesk", 1);
    env.server().script("POST", "/mkdraft", {400, "database down"});
    listing l = fender_listing(env, 0);
    listing_upload up = make_upload(env, l);
    EXPECT_EQ(up.run(), 0);
    EXPECT_EQ(env.gui->texts(), std::vector<std::string>{"Upload item failed:database down"});
    EXPECT_TRUE(env.gui->exits.empty());
    EXPECT_EQ(history_text(up.history_key(), "id"), "");
    EXPECT_EQ(env.tags.size(), 1u);
}

TEST(ListingUpload, HistoryKeepsTenAndGivesListingsOfOneSecondTheirOwnKeys)
{
    upload_env env;
    ebay::item it;
    it.price = 19.99_usd;
    model m = vtx();
    part p = fender();
    std::string d = "text";
    const upload_copies c{it, m, p, d};
    std::vector<std::string> keys;
    for (int i = 0; i < 12; ++i)
        keys.push_back(write_history_record(1000, c));   // all in the same second
    EXPECT_EQ(write_history_record(2000, c), "History\\2000");
    EXPECT_EQ(keys[0], "History\\1000");
    EXPECT_EQ(keys[1], "History\\1001");
    EXPECT_EQ(keys[11], "History\\1011");
    auto left = platform::reg_subkeys("History");
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left.size(), 10u);
    EXPECT_EQ(left.front(), "1003");
    EXPECT_EQ(left.back(), "2000");
    EXPECT_EQ(platform::reg_get("History\\1011", "bin price")->dword, 1999u);
}

// A busy or unreachable picture service (eBay's busy codes, 429, 5xx with or
// without eBay's errors, a reply cut off) gets six silent retries with a
// growing pause, then the Retry question; other refusals ask at once. The
// history record is there before the first transfer, whatever comes of it.
TEST(ListingUpload, PictureRetriesAreSilentWhileTheServiceIsBusyAndAskOtherwise)
{
    const std::string path = "/commerce/media/v1_beta/image/create_image_from_file";
    const std::vector<int> six{1000, 2000, 4000, 8000, 16000, 32000};
    struct row {
        const char* what;
        int status;
        std::string body;
        int failures;
        long cut_after;
        std::vector<int> answers;
        size_t questions;
        bool uploads;
        std::vector<int> pauses;
    };
    const std::vector<row> table{
        {"busy code x5", 500, rest_error(10007), 5, -1, {}, 0, true, {1000, 2000, 4000, 8000, 16000}},
        {"busy code x6", 400, rest_error(21917241), 6, -1, {}, 0, true, six},
        {"busy code x7", 400, rest_error(10007), 7, -1, {wxID_YES}, 1, true,
         {1000, 2000, 4000, 8000, 16000, 32000, 1000}},
        {"other code", 400, rest_error(190002), 1, -1, {wxID_YES}, 1, true, {1000}},
        {"other code, No", 400, rest_error(190002), 1, -1, {wxID_NO}, 1, false, {}},
        {"503 without errors x2", 503, "Service Unavailable", 2, -1, {}, 0, true, {1000, 2000}},
        {"429", 429, "", 1, -1, {}, 0, true, {1000}},
        {"cut mid-body", 201, "{\"imageUrl\":\"https://i.example/cut.jpg\"}", 1, 5, {}, 0, true, {1000}},
        {"503 x7, No", 503, "", 7, -1, {wxID_NO}, 1, false, six},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.what);
        upload_env env;
        standin::scripted_reply reply{r.status, r.body, "application/json", {}, r.failures};
        reply.cut_after = r.cut_after;
        env.server().script("POST", path, reply);
        env.gui->answers.assign(r.answers.begin(), r.answers.end());
        listing l = fender_listing(env, 1);   // one picture: the scripted failures are all its own
        listing_upload up = make_upload(env, l);
        if (r.uploads) {
            EXPECT_EQ(up.run(), 0);
            EXPECT_EQ(up.result().item.pictures.size(), 1u);
            EXPECT_EQ(add_item_calls(env.server()).size(), 1u);
        } else {
            EXPECT_THROW(up.run(), std::runtime_error);
            EXPECT_TRUE(add_item_calls(env.server()).empty());
        }
        // One record, written before the transfers: History can list it again.
        ASSERT_EQ(platform::reg_subkeys("History").size(), 1u);
        EXPECT_EQ(history_text(up.history_key(), "title"), "Honda VTX1300 Rear Fender");
        EXPECT_EQ(history_text(up.history_key(), "id") == "<none>", !r.uploads);
        ASSERT_EQ(env.gui->asked.size(), r.questions);
        if (r.questions) {
            EXPECT_EQ(env.gui->asked[0].caption, "Partwright");
            EXPECT_EQ(env.gui->asked[0].text.rfind("Failed to upload picture:\n", 0), 0u);
            EXPECT_NE(env.gui->asked[0].text.find("\n\nRetry?"), std::string::npos);
        }
        EXPECT_EQ(env.pauses, r.pauses);
    }
}

// A video transfer that breaks off is tried again like a picture.
TEST(ListingUpload, VideoTransfersAreRetriedWhileTheServiceIsBusy)
{
    upload_env env;
    env.server().script("POST", "/commerce/media/v1_beta/video", {503, "", "application/json", {}, 2});
    listing l = fender_listing(env, 0);
    l.item.video_file = wxString::FromUTF8(env.write_picture("clip.mp4", "video bytes"));
    listing_upload up = make_upload(env, l);
    EXPECT_EQ(up.run(), 0);
    EXPECT_FALSE(up.result().item.video_id.empty());
    EXPECT_EQ(env.pauses, (std::vector<int>{1000, 2000}));
    EXPECT_TRUE(env.gui->asked.empty());
}

// The item is listed whatever the maker's server says of its report: a
// report it does not take is told once (an outage by its notice alone),
// kept, and sent before the next listing's report, once each. History and
// the tag are done all the same.
TEST(ListingUpload, AReportTheServerDoesNotTakeIsKeptAndGoesWithTheNextListing)
{
    struct row {
        const char* name;
        bool unreachable;
        standin::scripted_reply reply;
        size_t gui_messages;
        size_t notices;
    };
    const std::vector<row> table{
        {"unreachable", true, {}, 0, 1},
        {"out of service", false, {503, "busy"}, 0, 1},
        {"refused", false, {400, "missing username or id"}, 1, 0},
        {"a web page", false, {200, "<html><body>Sign in to the network</body></html>", "text/html"}, 1, 0},
        // The server may have taken it: sent again, it names the same item.
        {"the answer broke off", false, {200, "ok", "text/plain", {}, -1, 0}, 1, 0},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        platform::forget_outages();
        upload_env env;
        if (r.unreachable)
            write_registry_string(wxString::FromUTF8(testing_support::nowhere()), "Server URL");
        else
            env.server().script("POST", "/additem", r.reply);
        listing l = fender_listing(env, 0);
        listing_upload first = make_upload(env, l);
        EXPECT_EQ(first.run(), 0);
        EXPECT_EQ(env.gui->texts().size(), r.gui_messages);
        EXPECT_EQ(env.notices.texts().size(), r.notices);
        EXPECT_TRUE(env.gui->exits.empty());
        EXPECT_TRUE(env.pauses.empty()) << "nothing is tried again meanwhile";
        EXPECT_LE(env.server().received("/additem").size(), 1u);
        // The item is on eBay: its record says so, and its tag is printed.
        const std::string first_id = first.result().item.item_id;
        EXPECT_EQ(history_text(first.history_key(), "id"), first_id);
        EXPECT_EQ(env.tags.size(), 1u);
        const std::vector<listing_report> kept = kept_reports();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_NE(kept[0].path.find("&id=" + first_id), std::string::npos);
        EXPECT_EQ(kept[0].fields.at("model"), "VTX1300");

        // The server answers again: the next listing sends the kept report
        // first, then its own.
        env.server().clear_scripts();
        env.server().clear_received();
        write_registry_string(wxString::FromUTF8(env.standin.base_url()), "Server URL");
        env.now += 10;
        listing_upload next = make_upload(env, fender_listing(env, 0));
        EXPECT_EQ(next.run(), 0);
        const auto reports = env.server().received("/additem");
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_NE(reports[0].target.find("&id=" + first_id), std::string::npos);
        EXPECT_EQ(reports[0].files.at("model"), "VTX1300");
        EXPECT_NE(reports[1].target.find("&id=" + next.result().item.item_id), std::string::npos);
        EXPECT_TRUE(kept_reports().empty());
        platform::forget_outages();
    }
}

// A kept report the server refuses is set aside and told once: it holds
// back no later listing's report, and is never sent again.
TEST(ListingUpload, AKeptReportTheServerRefusesIsSetAsideAndTheNewOneGoes)
{
    platform::forget_outages();
    upload_env env;
    env.server().script("POST", "/additem", {400, "missing username or id", "text/plain", {}, 1});
    listing_upload a = make_upload(env, fender_listing(env, 0));
    EXPECT_EQ(a.run(), 0);
    const std::string a_id = a.result().item.item_id;
    ASSERT_EQ(kept_reports().size(), 1u);
    ASSERT_EQ(env.gui->texts().size(), 1u);

    // B: A's kept report is refused again; B's own report goes all the same.
    env.server().script("POST", "/additem", {400, "missing username or id", "text/plain", {}, 1});
    env.now += 10;
    listing_upload b = make_upload(env, fender_listing(env, 0));
    EXPECT_EQ(b.run(), 0);
    const std::string b_id = b.result().item.item_id;
    EXPECT_TRUE(env.server().get("maker/report/" + b_id).has_value()) << "B's report reached the server";
    EXPECT_TRUE(kept_reports().empty());
    const std::vector<listing_report> refused = refused_reports();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].path.find("&id=" + a_id), std::string::npos);
    const std::vector<std::string> told = env.gui->texts();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find("report of eBay item " + a_id), std::string::npos) << told[1];
    EXPECT_NE(told[1].find("set aside and not sent again"), std::string::npos) << told[1];
    EXPECT_EQ(told[1].find("goes with the next listing"), std::string::npos) << told[1];

    // C: only its own report goes, without a word.
    env.server().clear_received();
    env.now += 10;
    listing_upload c = make_upload(env, fender_listing(env, 0));
    EXPECT_EQ(c.run(), 0);
    const auto reports = env.server().received("/additem");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].target.find("&id=" + c.result().item.item_id), std::string::npos);
    EXPECT_EQ(env.gui->texts().size(), 2u);
    EXPECT_TRUE(env.notices.texts().empty());
}

TEST(ListingUpload, RefusalsAreSettledByTheirCodes)
{
    struct row {
        std::string codes;
        std::string make;         // first make of the compatibility
        int answer;
        std::string text;
        std::string no_label;
        bool resent;
        std::string category;     // category of the second AddItem
        bool compatibility;       // the second AddItem still has compatibility
    };
    const std::vector<row> table{
        {"87,21917122", "Nomake", wxID_YES, "Part Compatibility inputs invalid.", "&Edit vehicle", true, "35583", false},
        {"21916724", "Honda", wxID_NO, "Part compatibility inputs invalid for selected ebay category",
         "Change c&ategory", true, "179753", true},
        {"87", "Honda", wxID_YES, "eBay category selected for the part is not valid", "&Edit part", true, "6755", true},
        {"87", "Honda", wxID_NO, "eBay category selected for the part is not valid", "&Edit part", true, "35583", true},
        {"87", "Honda", wxID_CANCEL, "eBay category selected for the part is not valid", "&Edit part", false, "", true},
        {"5", "Honda", wxID_CANCEL, "5: Refused with code 5.", "&Edit part", false, "", true},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.codes + " answer " + std::to_string(r.answer));
        upload_env env;
        env.server().put("ebay/refuse additem", r.codes);
        env.gui->answers = {r.answer};
        env.gui->category_answer = 179753;
        listing l = fender_listing(env, 0);
        if (r.make != "Honda") {
            l.item.compatibility.clear();
            l.item.compatibility[r.make]["VTX1300"]["R"] = {2004};
        }
        listing_upload up = make_upload(env, l);
        EXPECT_EQ(up.run(), 0);

        ASSERT_EQ(env.gui->asked.size(), 1u);
        const upload_question& q = env.gui->asked[0];
        EXPECT_EQ(q.text, r.text);
        EXPECT_EQ(q.caption, "Partwright");
        EXPECT_EQ(q.kind, upload_question::buttons::yes_no_cancel);
        EXPECT_EQ(q.no_label, r.no_label);

        auto calls = add_item_calls(env.server());
        const bool other = r.codes == "5";
        EXPECT_EQ(env.server().received("/addfaileditem").size(), other ? 1u : 0u);
        if (other) {
            EXPECT_NE(env.server().get("maker/failed/1").value_or("").find("AddItemRequest"), std::string::npos);
        }
        if (!r.resent) {
            EXPECT_EQ(calls.size(), 1u);
            EXPECT_TRUE(env.server().received("/additem").empty());
            EXPECT_EQ(history_text(up.history_key(), "id"), "<none>");
            EXPECT_TRUE(env.tags.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].header("X-EBAY-API-SITEID"), "100");
        EXPECT_NE(calls[1].body.find("<CategoryID>" + r.category + "</CategoryID>"), std::string::npos);
        EXPECT_EQ(calls[1].body.find("ItemCompatibilityList") != std::string::npos, r.compatibility);
        EXPECT_EQ(env.server().received("/additem").size(), 1u);
        EXPECT_FALSE(history_text(up.history_key(), "id").empty());
        if (r.answer == wxID_NO && r.codes == "87") {
            EXPECT_EQ(env.gui->part_requests, std::vector<std::uint64_t>{fender().record});
        }
    }
}

namespace {

// The listing sent once with a UUID of its own, as by a try whose answer was
// lost: the item eBay made of it (empty when that try failed). The clock
// then moves on a minute, to the next try.
std::string listed_by_a_first_try(upload_env& env, listing& l)
{
    l.item.uuid = "0123456789abcdef0123456789abcdef";
    listing_upload first = make_upload(env, l);
    if (first.run() != 0)
        return {};
    env.now += 60;
    return first.result().item.item_id;
}

}

// A listing sent again with the UUID of a try that eBay took (its answer was
// lost): eBay's duplicate answer (error 488, naming the item) completes the
// record with that item, the maker's server hears of it, its tag prints, and
// the seller is told once that it was already listed.
TEST(ListingUpload, AnItemListedByAnEarlierTryIsCompletedAsListed)
{
    const struct {
        const char* what;
        const char* refusal;   // the first AddItem of the second upload is refused with these codes; "" none
        int answer;
    } cases[] = {
        {"sent again", "", 0},
        {"sent again after a refusal the seller settled", "87", wxID_YES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        upload_env env;
        listing l = fender_listing(env, 0);
        const std::string item_id = listed_by_a_first_try(env, l);
        ASSERT_FALSE(item_id.empty());
        env.tags.clear();

        if (*c.refusal)
            env.server().put("ebay/refuse additem", c.refusal);
        env.gui->answers = {c.answer};
        listing_upload again = make_upload(env, l);
        ASSERT_EQ(run_upload(again, *env.gui), 0);
        EXPECT_EQ(again.result().item.item_id, item_id);
        EXPECT_EQ(history_text(again.history_key(), "id"), item_id);
        EXPECT_EQ(history_text(again.history_key(), "url"), "https://www.ebay.com/itm/" + item_id);
        const auto reports = env.server().received("/additem");
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_NE(reports[1].target.find("&id=" + item_id + "&"), std::string::npos) << reports[1].target;
        ASSERT_EQ(env.tags.size(), 1u);
        EXPECT_EQ(env.tags[0].item, wxString(item_id));
        std::vector<std::string> told = env.gui->texts();
        if (*c.refusal)
            told.erase(told.begin());   // the refusal's question
        EXPECT_EQ(told, std::vector<std::string>{"\"Honda VTX1300 Rear Fender\" was already listed as item " + item_id +
                                                 " by an earlier try: it is not listed twice."});
        // No notice of a failure: only the settled refusal's own.
        EXPECT_EQ(env.notices.texts().size(), *c.refusal ? 1u : 0u);
        for (const std::string& notice : env.notices.texts())
            EXPECT_EQ(notice.find("Duplicate"), std::string::npos) << notice;
        EXPECT_EQ(env.server().get("ebay/next item id"), std::to_string(std::stoll(item_id) + 1));
    }
}

// A listing changed between a try that eBay took (its answer lost) and the
// next: eBay keeps the first try's values, so the record says those, and the
// seller reads that the changes did not reach eBay.
TEST(ListingUpload, AChangeAfterAnEarlierTryThatListedTheItemIsToldNotOnEbay)
{
    const struct {
        const char* what;
        void (*change)(ebay::item&);
        const char* told;   // after "... it is not listed twice."
    } cases[] = {
        {"nothing changed", [](ebay::item&) {}, ""},
        {"the price", [](ebay::item& it) { it.price = 12345.67_usd; },
         " eBay keeps that try's price 89.95: the changes made since did not reach eBay; revise the item there to "
         "make them."},
        {"title and condition", [](ebay::item& it) {
             it.title = "Honda VTX1300 Rear Fender Chrome";
             it.condition_id = 1000;
         },
         " eBay keeps that try's title \"Honda VTX1300 Rear Fender\" and condition: the changes made since did not "
         "reach eBay; revise the item there to make them."},
        {"an auction instead", [](ebay::item& it) { it.start_price = 20_usd; },
         " eBay keeps that try's fixed price: the changes made since did not reach eBay; revise the item there to "
         "make them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        upload_env env;
        listing l = fender_listing(env, 0);
        const std::string item_id = listed_by_a_first_try(env, l);
        ASSERT_FALSE(item_id.empty());

        c.change(l.item);
        listing_upload again = make_upload(env, l);
        ASSERT_EQ(run_upload(again, *env.gui), 0);
        EXPECT_EQ(again.result().item.item_id, item_id);
        const std::string key = again.history_key();
        EXPECT_EQ(history_text(key, "title"), "Honda VTX1300 Rear Fender");
        const auto cents = [&](const char* name) {
            const auto v = platform::reg_get(key, name);
            return v ? static_cast<std::int64_t>(v->dword) : -1;
        };
        EXPECT_EQ(cents("bin price"), 8995);
        EXPECT_EQ(cents("start price"), 0);
        EXPECT_EQ(env.gui->texts(), std::vector<std::string>{"\"Honda VTX1300 Rear Fender\" was already listed as item " +
                                                             item_id + " by an earlier try: it is not listed twice." +
                                                             c.told});
        ASSERT_EQ(env.tags.size(), 2u);
        EXPECT_EQ(env.tags[1].title, wxString("Honda VTX1300 Rear Fender"));   // the tag shows eBay's title
    }
}

// An AddItem whose answer is lost (a gateway's 502 or 504, a reply cut off)
// may have listed the item: the seller reads that this is not known and that
// "Try again" will not list it twice; the record stays to be sent again.
TEST(ListingUpload, ALostAddItemAnswerSaysTheOutcomeIsNotKnown)
{
    const struct {
        int status;
        long cut_after;
    } cases[] = {{502, -1}, {504, -1}, {200, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " cut " + std::to_string(c.cut_after));
        upload_env env;
        platform::forget_outages();
        standin::scripted_reply lost{c.status, "<?xml version=\"1.0\"?><AddItemResponse><Ack>Success</Ack>",
                                     "text/xml", {}, 1};
        lost.cut_after = c.cut_after;
        env.server().script("POST", "/ws/api.dll", lost);
        listing_upload up = make_upload(env, fender_listing(env, 0));
        EXPECT_EQ(run_upload(up, *env.gui), 0);
        // One word: the outage's notice of a gateway's error, the upload's
        // message of a reply cut off.
        std::vector<std::string> told = env.gui->texts();
        for (const std::string& notice : env.notices.texts())
            told.push_back(notice);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("not known whether the item was listed: \"Try again\" in History will not list "
                               "it twice."),
                  std::string::npos)
            << told[0];
        EXPECT_EQ(told[0].find("was not listed"), std::string::npos) << told[0];
        EXPECT_EQ(history_text(up.history_key(), "id"), "<none>");
        EXPECT_NE(history_text(up.history_key(), "uuid"), "<none>");
        EXPECT_TRUE(env.server().received("/additem").empty());
    }
    platform::forget_outages();
}

// The listing reached eBay (listed now, or found listed by eBay's duplicate
// answer): the earlier tries that carried its UUID and failed are that
// listing too, so History no longer offers them to send again; a try of
// another listing stays failed.
TEST(ListingUpload, TheListedItemCompletesTheRecordsOfItsEarlierTries)
{
    const struct {
        const char* what;
        const char* tries;   // per upload: 'U' sent with the listing's UUID, 'u' the same lost (502), 'v' another listing lost
    } cases[] = {
        {"a try lost, then listed", "uvU"},
        {"listed, a try lost, then eBay's duplicate answer", "UuvU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        upload_env env;
        std::vector<std::string> same, other;
        std::string item_id, stock;
        for (const char* t = c.tries; *t; ++t) {
            platform::forget_outages();
            if (*t != 'U')
                env.server().script("POST", "/ws/api.dll",
                                    {502, "<html>Bad Gateway</html>", "text/html", {}, 1});
            listing l = fender_listing(env, 0);
            l.item.uuid = *t == 'v' ? "fedcba9876543210fedcba9876543210" : "0123456789abcdef0123456789abcdef";
            listing_upload up = make_upload(env, l);
            run_upload(up, *env.gui);
            env.server().clear_scripts();
            (*t == 'v' ? other : same).push_back(up.history_key());
            if (*t == 'U') {
                item_id = up.result().item.item_id;
                stock = history_text(up.history_key(), "stock number");
            }
            env.now += 60;
        }
        ASSERT_FALSE(item_id.empty());
        for (const std::string& key : same) {
            EXPECT_EQ(history_text(key, "id"), item_id) << key;
            EXPECT_EQ(history_text(key, "url"), "https://www.ebay.com/itm/" + item_id) << key;
            EXPECT_EQ(history_text(key, "stock number"), stock) << key;
        }
        for (const std::string& key : other)
            EXPECT_EQ(history_text(key, "id"), "<none>") << key;
    }
    platform::forget_outages();
}

// With the donor-vehicle service on, the report carries the donor's numbers
// each under its own name.
TEST(ListingUpload, TheReportCarriesTheDonorsNumbersUnderTheirNames)
{
    upload_env env;
    write_registry_dword("Enable RideRoster", 1);
    listing_upload up = make_upload(env, fender_listing(env, 0));
    ASSERT_EQ(up.run(), 0);
    const auto reports = env.server().received("/additem");
    ASSERT_EQ(reports.size(), 1u);
    const auto& form = reports[0].files;
    EXPECT_EQ(form.at("purchase_price"), "250");
    EXPECT_EQ(form.at("year"), "2004");
    EXPECT_EQ(form.at("speedo_mileage"), "12000");
}

// Each value of the inventory tag comes from its own source: the listed
// item, the form fields of the report, the listing's own texts, the
// remembered mileage and the part template.
TEST(ListingUpload, EachValueOfTheTagComesFromItsSource)
{
    upload_env env;
    write_registry_string("12,345 mi", "Mileage");
    listing l = fender_listing(env, 0);
    l.item.specifics["Brand"] = {"Honda Genuine"};
    listing_upload up = make_upload(env, l);
    ASSERT_EQ(up.run(), 0);
    const ebay::item& it = up.result().item;
    ASSERT_EQ(env.tags.size(), 1u);
    const inventory_tag& tag = env.tags[0];
    const struct {
        const char* value;
        wxString inventory_tag::*member;
        std::string expected;
    } table[] = {
        {"item", &inventory_tag::item, it.item_id},
        {"title", &inventory_tag::title, "Honda VTX1300 Rear Fender"},
        {"url", &inventory_tag::url, it.view_url},
        {"label", &inventory_tag::label, "PW-1042"},
        {"stock number", &inventory_tag::stock_number, it.item_id.substr(it.item_id.size() - 4)},
        {"mpn", &inventory_tag::mpn, "61100-MEA-000"},
        {"price", &inventory_tag::price, "89.95"},
        {"brand", &inventory_tag::brand, "Honda Genuine"},
        {"make", &inventory_tag::make, "Honda"},
        {"model", &inventory_tag::model, "VTX1300"},
        {"year", &inventory_tag::year, "2004"},
        {"batch name", &inventory_tag::batch_name, "Batch 7"},
        {"stock location", &inventory_tag::stock_location, "Shelf B"},
        {"mileage", &inventory_tag::mileage, "12,345 mi"},
        {"part type", &inventory_tag::part_type, "Rear Fender"},
    };
    for (const auto& row : table)
        EXPECT_EQ((tag.*row.member).utf8_string(), row.expected) << row.value;
    EXPECT_FALSE(it.item_id.empty());
    EXPECT_FALSE(it.view_url.empty());
}

// The inventory tag shows the price as the seller sees money: every cent,
// two decimals, no exponent, which reads back to the same cents.
TEST(ListingUpload, TheTagShowsEveryCentOfThePrice)
{
    const struct {
        money price;
        const char* tag;
        const char* sent;
    } prices[] = {{0.01_usd, "0.01", "0.01"},
                  {12345.67_usd, "12345.67", "12345.67"},
                  {1500000_usd, "1500000.00", "1500000"},
                  {21474836.47_usd, "21474836.47", "21474836.47"}};
    for (const auto& p : prices) {
        SCOPED_TRACE(p.tag);
        upload_env env;
        listing l = fender_listing(env, 0);
        l.item.price = p.price;
        listing_upload up = make_upload(env, l);
        ASSERT_EQ(up.run(), 0);
        const auto calls = add_item_calls(env.server());
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_NE(calls[0].body.find(std::string("<StartPrice>") + p.sent + "</StartPrice>"), std::string::npos);
        ASSERT_EQ(env.tags.size(), 1u);
        EXPECT_EQ(env.tags[0].price, p.tag);
        EXPECT_EQ(money_value(env.tags[0].price.utf8_string()), p.price);
    }
}

TEST(ListingUpload, SecondRefusalEndsTheUploadWithEbaysText)
{
    upload_env env;
    env.server().put("ebay/refuse additem", "87");
    env.gui->answers = {wxID_YES};
    listing l = fender_listing(env, 0);
    l.item.title.clear();   // the stand-in refuses a listing without a title every time
    listing_upload up = make_upload(env, l);
    upload_test::scripted_gui& gui = *env.gui;
    EXPECT_EQ(run_upload(up, gui), 0);
    ASSERT_EQ(gui.asked.size(), 2u);
    EXPECT_EQ(gui.asked[1].caption, "Partwright Upload Failed");
    EXPECT_NE(gui.asked[1].text.find("37: "), std::string::npos);
    // The upload runs until its last question is answered (a close waits
    // for it meanwhile), and no longer.
    EXPECT_EQ(gui.running_when_asked, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(running_uploads::count(), 0u);
}

TEST(ListingUpload, AutoCropTwoCropsOnlyTheFirstPictureAndTheCopiesAreRemoved)
{
    upload_env env;
    const std::string temp = env.home.path() + "/tmp";
    wxMkdir(wxString::FromUTF8(temp));
    // The upload's copies are made in the test's own temporary folder.
    std::optional<testing_support::scoped_environment> tmpdir(std::in_place, "TMPDIR", temp);
    write_registry_dword("Auto Crop", 2);
    listing l = fender_listing(env, 0);
    for (int i = 1; i <= 2; ++i)
        l.item.picture_files.push_back(wxString::FromUTF8(
            env.write_picture("w" + std::to_string(i) + ".jpg", picture_files::jpeg_bytes(picture_files::quarters(80, 40)))));
    listing_upload up = make_upload(env, l);
    ASSERT_EQ(up.run(), 0);
    tmpdir.reset();

    // The stand-in numbers pictures as they arrive; find each by its address.
    std::vector<wxSize> sizes;
    const std::string prefix = env.standin.base_url() + "/images/g/";
    for (const std::string& url : up.result().item.pictures) {
        const std::string n = url.substr(prefix.size(), url.find('/', prefix.size()) - prefix.size());
        const std::string bytes = env.server().get("ebay/image/" + n).value_or("");
        const vips::VImage got = vips::VImage::new_from_buffer(bytes.data(), bytes.size(), "");
        sizes.push_back(wxSize(got.width(), got.height()));
    }
    EXPECT_EQ(sizes, (std::vector<wxSize>{{40, 40}, {80, 40}}));
    EXPECT_FALSE(wxDir(wxString::FromUTF8(temp)).HasFiles());
}

// Each automatic-crop mode as the photo list shows it: 0 sends the pictures
// as they are stored, 1 cuts each square, 2 only the first; a value the
// setting should never hold counts as 0, as the photo list counts it (no
// copy made of a picture that goes up as it is stored).
TEST(ListingUpload, TheAutomaticCropModeShapesThePicturesAsThePhotoListShowsIt)
{
    const struct {
        int mode;
        const char* sent;   // each picture's size, "as stored" when its bytes went unchanged
    } table[] = {
        {0, "80x40 as stored, 80x40 as stored"},
        {1, "40x40, 40x40"},
        {2, "40x40, 80x40"},
        {3, "80x40 as stored, 80x40 as stored"},
        {-1, "80x40 as stored, 80x40 as stored"},
    };
    for (const auto& r : table) {
        SCOPED_TRACE(r.mode);
        upload_env env;
        write_registry_dword("Auto Crop", r.mode);
        listing l = fender_listing(env, 0);
        std::vector<std::string> stored;
        for (int i = 1; i <= 2; ++i) {
            stored.push_back(picture_files::jpeg_bytes(picture_files::quarters(80, 40)));
            l.item.picture_files.push_back(
                wxString::FromUTF8(env.write_picture("w" + std::to_string(i) + ".jpg", stored.back())));
        }
        listing_upload up = make_upload(env, l);
        ASSERT_EQ(up.run(), 0);
        std::string sent;
        const std::string prefix = env.standin.base_url() + "/images/g/";
        const auto& pictures = up.result().item.pictures;
        for (size_t i = 0; i < pictures.size(); ++i) {
            const std::string& url = pictures[i];
            const std::string n = url.substr(prefix.size(), url.find('/', prefix.size()) - prefix.size());
            const std::string bytes = env.server().get("ebay/image/" + n).value_or("");
            const wxImage got = platform::decode_picture_bytes(bytes);
            sent += sent.empty() ? "" : ", ";
            sent += std::to_string(got.GetWidth()) + "x" + std::to_string(got.GetHeight());
            if (bytes == stored[i])
                sent += " as stored";
        }
        EXPECT_EQ(sent, r.sent);
    }
}

// The tag's picture is the first picture upright, read at the size a label
// takes (never decoded whole to be shrunk afterwards).
TEST(ListingUpload, TheTagsPictureIsTheFirstPictureReadAtTheLabelsSize)
{
    struct row {
        const char* what;
        std::string bytes;
        wxSize on_tag;
    };
    const wxImage camera = picture_files::quarters(3000, 2000);
    const std::vector<row> table{
        {"wide", picture_files::jpeg_bytes(camera), {1200, 800}},
        {"sideways", picture_files::jpeg_with_orientation(camera, 6), {800, 1200}},
        {"small", picture_files::jpeg_bytes(picture_files::quarters(300, 200)), {300, 200}},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.what);
        upload_env env;
        listing l = fender_listing(env, 0);
        l.item.picture_files.push_back(wxString::FromUTF8(env.write_picture("first.jpg", r.bytes)));
        listing_upload up = make_upload(env, l);
        ASSERT_EQ(up.run(), 0);
        EXPECT_EQ(env.tag_pictures, std::vector<wxSize>{r.on_tag});
    }
}

// A picture that should go up turned upright, cropped or watermarked but
// whose copy cannot be written (a picture the program reads under a name
// whose format it cannot write) is said, once, with the reason; it goes up
// as stored and the listing goes on.
TEST(ListingUpload, APictureWhoseUploadCopyCannotBeMadeIsSaidOnceWithTheReason)
{
    upload_env env;
    write_registry_dword("Auto Crop", 1);
    const std::string bytes = picture_bytes(1);
    const std::string path = env.write_picture("p.unknown", bytes);
    listing l = fender_listing(env, 0);
    l.item.picture_files.push_back(wxString::FromUTF8(path));
    // Refused once: the transfer is tried again, the reason is not said again.
    env.server().script("POST", "/commerce/media/v1_beta/image/create_image_from_file",
                        standin::scripted_reply{503, "", "application/json", {}, 1});
    listing_upload up = make_upload(env, l);
    const int ended = up.run();
    EXPECT_EQ(ended, 0);
    ASSERT_EQ(env.gui->asked.size(), 1u);
    const std::string& told = env.gui->asked[0].text;
    EXPECT_EQ(told.rfind("The copy of " + path + " to be sent turned upright, cropped or watermarked could not be made:\n",
                         0),
              0u)
        << told;
    EXPECT_NE(told.find("goes up as it is stored"), std::string::npos) << told;
    ASSERT_EQ(up.result().item.pictures.size(), 1u);
    const std::string prefix = env.standin.base_url() + "/images/g/";
    const std::string& url = up.result().item.pictures[0];
    const std::string n = url.substr(prefix.size(), url.find('/', prefix.size()) - prefix.size());
    EXPECT_EQ(env.server().get("ebay/image/" + n).value_or(""), bytes);
}

// Every way a picture file reaches eBay or a tag takes it only whole, with
// the check a picture gets when it is added: a picture cut short or not a
// picture at all is refused with its own reason before it is sent (the
// upload ends with it, nothing listed), a watermark that cannot be used is
// said and left off, a tag goes without the picture; nothing is ever sent,
// blended or printed with its missing part grey.
TEST(ListingUpload, EveryPathOfAPictureTakesItOnlyWhole)
{
    const std::string good = picture_files::jpeg_bytes(picture_files::quarters(300, 200));
    const std::string cut = good.substr(0, good.size() * 6 / 10);
    const std::string junk = "not a picture at all";
    // A watermark of noise (so that its pixels, not its header, fill most
    // of the file) with a black bottom-right corner.
    wxImage noise(200, 200, false);
    unsigned seed = 7;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            seed = seed * 1103515245u + 12345u;
            const unsigned char v = x >= 160 && y >= 160 ? 0 : static_cast<unsigned char>(seed >> 16);
            noise.SetRGB(x, y, v, v, v);
        }
    const std::string mark = picture_files::jpeg_bytes(noise);
    const std::string damaged = "refused: it is damaged or incomplete (cut short)";
    const std::string unreadable = "refused: it cannot be read as a picture";

    // The upload of one picture: what was sent (its size and the colour of
    // its bottom-right corner, where the watermark sits), what was said, or
    // why it ended.
    const auto upload = [](upload_env& env, const std::string& picture) {
        listing l = fender_listing(env, 0);
        l.item.picture_files.push_back(wxString::FromUTF8(env.write_picture("p.jpg", picture)));
        listing_upload up = make_upload(env, l);
        std::string out;
        try {
            up.run();
        } catch (const std::exception& e) {
            const std::string text = e.what();
            const std::string why = ".jpg cannot be uploaded: ";
            const auto at = text.find(why);
            out = at == std::string::npos ? text : "refused: " + text.substr(at + why.size(), text.find('.', at + why.size()) - at - why.size());
            // Nothing was sent, nothing listed.
            if (!env.server().received("/commerce/media/v1_beta/image/create_image_from_file").empty())
                out += ", yet sent";
            if (!add_item_calls(env.server()).empty())
                out += ", yet listed";
            return out;
        }
        for (const std::string& q : env.gui->texts())
            out += "said \"" + q + "\"; ";
        const std::string prefix = env.standin.base_url() + "/images/g/";
        for (const std::string& url : up.result().item.pictures) {
            const std::string n = url.substr(prefix.size(), url.find('/', prefix.size()) - prefix.size());
            const std::string bytes = env.server().get("ebay/image/" + n).value_or("");
            const wxImage sent = platform::decode_picture_bytes(bytes);
            if (!sent.IsOk()) {
                out += "sent no picture";
                continue;
            }
            const int corner = sent.GetRed(sent.GetWidth() - 1, sent.GetHeight() - 1);
            out += "sent " + std::to_string(sent.GetWidth()) + "x" + std::to_string(sent.GetHeight()) +
                   (corner < 40 ? " marked" : corner > 215 ? "" : " grey");
        }
        return out;
    };
    // Each column's file, as a picture and as a watermark (a black one).
    struct column {
        const char* what;
        std::string picture;
        std::string mark;
    };
    const std::array<column, 3> columns{{{"good", good, mark},
                                         {"cut at 60 %", cut, mark.substr(0, mark.size() * 6 / 10)},
                                         {"not a picture", junk, junk}}};
    struct path_row {
        const char* what;
        std::function<std::string(upload_env&, const column&)> run;
        std::array<std::string, 3> expected;   // good, cut at 60 %, not a picture
    };
    const std::vector<path_row> table{
        {"prepared (auto crop)",
         [&](upload_env& env, const column& file) {
             write_registry_dword("Auto Crop", 1);
             return upload(env, file.picture);
         },
         {"sent 200x200", damaged, unreadable}},
        {"as stored", [&](upload_env& env, const column& file) { return upload(env, file.picture); },
         {"sent 300x200", damaged, unreadable}},
        {"watermark",
         [&](upload_env& env, const column& file) {
             const std::string path = env.write_picture("mark.jpg", file.mark);
             write_registry_string(wxString::FromUTF8(path), "Watermark");
             std::string out = upload(env, good);
             const auto at = out.find(path);
             return at == std::string::npos ? out : out.replace(at, path.size(), "MARK");
         },
         {"sent 300x200 marked",
          "said \"Failed to load watermark at MARK: it is damaged or incomplete (cut short).\nThe pictures go up "
          "without it.\"; sent 300x200",
          "said \"Failed to load watermark at MARK: it cannot be read as a picture.\nThe pictures go up without "
          "it.\"; sent 300x200"}},
        {"tag picture",
         [&](upload_env& env, const column& file) {
             const wxImage on_tag = load_label_picture(wxString::FromUTF8(env.write_picture("tag.jpg", file.picture)));
             return on_tag.IsOk() ? "tag " + std::to_string(on_tag.GetWidth()) + "x" + std::to_string(on_tag.GetHeight())
                                  : std::string("no tag picture");
         },
         {"tag 300x200", "no tag picture", "no tag picture"}},
    };
    for (const path_row& r : table)
        for (size_t c = 0; c < columns.size(); ++c) {
            SCOPED_TRACE(std::string(r.what) + ", " + columns[c].what);
            upload_env env;
            EXPECT_EQ(r.run(env, columns[c]), r.expected[c]);
        }
}

// A watermark that cannot be read is said before anything the pictures have
// to say, although their transfers began while it was read: before a
// transfer's Retry question, a copy that could not be made, a picture
// refused; each said once, one after the other.
TEST(ListingUpload, AWatermarkThatCannotBeReadIsSaidBeforeWhatThePicturesSay)
{
    const std::string path = "/commerce/media/v1_beta/image/create_image_from_file";
    const std::string good = picture_bytes(1);
    struct row {
        const char* what;
        std::function<void(upload_env&, listing&)> arrange;
        std::vector<int> answers;
        const char* said;   // the questions, each by its first words
        bool lists;
    };
    const std::vector<row> table{
        {"a transfer refused, tried again",
         [&](upload_env& env, listing&) {
             env.server().script("POST", path, {400, rest_error(190002), "application/json", {}, 1});
         },
         {wxID_YES}, "watermark; retry", true},
        {"a transfer refused, not tried again",
         [&](upload_env& env, listing&) {
             env.server().script("POST", path, {400, rest_error(190002), "application/json", {}, 1});
         },
         {wxID_NO}, "watermark; retry", false},
        {"a copy that cannot be made",
         [&](upload_env& env, listing& l) {
             write_registry_dword("Auto Crop", 1);
             l.item.picture_files[0] = wxString::FromUTF8(env.write_picture("p.unknown", good));
         },
         {}, "watermark; picture as stored", true},
        {"a later picture cut short",
         [&](upload_env& env, listing& l) {
             l.item.picture_files[2] = wxString::FromUTF8(env.write_picture("cut.jpg", good.substr(0, good.size() / 2)));
         },
         {}, "watermark", false},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.what);
        upload_env env;
        write_registry_string(wxString::FromUTF8(env.write_picture("mark.jpg", "not a picture at all")), "Watermark");
        listing l = fender_listing(env, 3);
        r.arrange(env, l);
        env.gui->answers.assign(r.answers.begin(), r.answers.end());
        listing_upload up = make_upload(env, l);
        bool listed = false;
        try {
            listed = up.run() == 0;
        } catch (const std::exception&) {
        }
        std::string said;
        for (const std::string& q : env.gui->texts()) {
            said += said.empty() ? "" : "; ";
            said += q.rfind("Failed to load watermark at ", 0) == 0 ? "watermark"
                    : q.rfind("Failed to upload picture:", 0) == 0 ? "retry"
                    : q.find("goes up as it is stored") != std::string::npos ? "picture as stored"
                                                                              : q;
        }
        EXPECT_EQ(said, r.said);
        EXPECT_EQ(listed, r.lists);
        EXPECT_EQ(add_item_calls(env.server()).size(), r.lists ? 1u : 0u);
    }
}

// The refusal is still settled when eBay answers the compatibility probe
// with an error (the vehicle then counts as unknown): its text is shown,
// then the question comes.
TEST(ListingUpload, ACompatibilityProbeErrorStillLeadsToTheRecoveryQuestion)
{
    // eBay's refusal of the probe is said.
    const struct {
        int status;
        bool said;
    } probes[] = {{400, true}};
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.status);
        upload_env env;
        env.server().put("ebay/refuse additem", "21917122");
        env.server().script("POST", "/sell/metadata/v1/compatibilities/get_compatibility_property_values",
                            {probe.status, "{\"errors\":[{\"errorId\":50000,\"message\":\"Internal error.\"}]}",
                             "application/json", {}, -1});
        env.gui->answers = {wxID_YES};
        listing l = fender_listing(env, 0);
        listing_upload up = make_upload(env, l);
        EXPECT_EQ(up.run(), 0);
        ASSERT_EQ(env.gui->asked.size(), probe.said ? 2u : 1u);
        if (probe.said) {
            EXPECT_EQ(env.gui->asked[0].kind, upload_question::buttons::ok);
            EXPECT_NE(env.gui->asked[0].text.find("Internal error."), std::string::npos) << env.gui->asked[0].text;
        }
        EXPECT_EQ(env.gui->asked.back().text, "Part Compatibility inputs invalid.");
        EXPECT_EQ(env.gui->asked.back().no_label, "&Edit vehicle");
        size_t outages = 0;
        for (const std::string& text : env.notices.texts())
            outages += text.find("cannot be reached: the compatibility values were not loaded") != std::string::npos;
        EXPECT_EQ(outages, probe.said ? 0u : 1u);
        auto calls = add_item_calls(env.server());
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].body.find("ItemCompatibilityList"), std::string::npos);
        EXPECT_FALSE(history_text(up.history_key(), "id").empty());
    }
}

// eBay out of service while the refusal's vehicle is probed: the upload
// ends in the outage's one word, which says that the item was not listed,
// never in a question about inputs that may be valid.
TEST(ListingUpload, ACompatibilityProbeInAnOutageEndsInTheOutagesWord)
{
    for (const int status : {500, 502, 504}) {
        SCOPED_TRACE(status);
        platform::forget_outages();
        upload_env env;
        env.server().put("ebay/refuse additem", "21917122");
        env.server().script("POST", "/sell/metadata/v1/compatibilities/get_compatibility_property_values",
                            {status, "<html>gateway</html>", "text/html", {}, -1});
        env.gui->answers = {wxID_YES};
        listing l = fender_listing(env, 0);
        listing_upload up = make_upload(env, l);
        EXPECT_EQ(run_upload(up, *env.gui), 0);
        EXPECT_TRUE(env.gui->asked.empty()) << env.gui->asked.front().text;
        // Beside eBay's own refusal, which goes by as a notification.
        std::vector<std::string> boxes;
        for (const platform::notice& n : env.notices.notices())
            if (n.kind != platform::notice_kind::notification)
                boxes.push_back(n.text);
        ASSERT_EQ(boxes.size(), 1u) << boxes.front();
        const std::string word = boxes[0];
        EXPECT_NE(word.find("cannot be reached: the compatibility values were not loaded"), std::string::npos) << word;
        EXPECT_NE(word.find("the item was not listed"), std::string::npos) << word;
        EXPECT_EQ(add_item_calls(env.server()).size(), 1u);
    }
    platform::forget_outages();
}

namespace {

// Accepts the model editor with the model line's submodel set to "--"
// (the catalogue's mark for a line without submodel).
class no_submodel_gui : public upload_test::scripted_gui {
public:
    bool edit_model(model& vehicle) override
    {
        for (modelrange& r : vehicle.ranges)
            r.submodel = "--";
        return true;
    }
};

}

TEST(ListingUpload, AnEditedModelWithoutSubmodelRelistsWithoutOne)
{
    upload_env env;
    save_models({vtx()}, false);
    env.server().put("ebay/refuse additem", "5");
    auto gui = std::make_shared<no_submodel_gui>();
    gui->answers = {wxID_YES};   // "&Edit model"
    listing l = fender_listing(env, 0);
    listing_upload up(l, "Rear fender, no cracks.", vtx(), fender(), upload_donor{}, gui, env.services());
    EXPECT_EQ(up.run(), 0);
    auto calls = add_item_calls(env.server());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[1].body.find("VTX1300"), std::string::npos);
    EXPECT_EQ(calls[1].body.find("--"), std::string::npos) << calls[1].body;
    const auto& submodels = up.result().item.compatibility.at("Honda").at("VTX1300");
    ASSERT_EQ(submodels.size(), 1u);
    EXPECT_EQ(submodels.begin()->first, "");
}

namespace {

// The upload's model editor, during whose loop `meanwhile` runs; it then
// accepts with the model line's submodel set to "--".
class edit_model_meanwhile_gui : public upload_test::scripted_gui {
public:
    std::function<void()> meanwhile;
    bool edit_model(model& vehicle) override
    {
        meanwhile();
        for (modelrange& r : vehicle.ranges)
            r.submodel = "--";
        return true;
    }
};

}

// A change of the models whose save the server refuses while the upload's
// model editor is open: the models go back to what the server holds, and
// the edit confirmed then is saved onto them, not onto the models as they
// were when the editor opened (the server never gets the refused change).
TEST(ListingUpload, AnEditedModelIsNotSavedOntoAChangeRefusedWhileTheEditorWasOpen)
{
    upload_env env;
    model other;
    other.make = "Yamaha";
    other.title = "Yamaha V-Star";
    other.ranges.push_back({"XVS1300", "", 2007, 2012});
    save_models({vtx(), other}, false);
    const auto other_hidden = [](const std::vector<model>& models) {
        for (const model& m : models)
            if (m.make == "Yamaha")
                return m.hidden;
        return false;
    };

    testing_support::stalled_server refusing(env.standin.base_url());
    write_registry_string(wxString::FromUTF8(refusing.base_url()), "Server URL");
    refusing.hold("/models.json", "denied", "text/plain");
    model hidden = other;
    hidden.hidden = true;
    save_models({vtx(), hidden}, true);
    ASSERT_TRUE(testing_support::eventually([&] { return refusing.waiting() == 1; }));

    env.server().put("ebay/refuse additem", "5");
    auto gui = std::make_shared<edit_model_meanwhile_gui>();
    gui->answers = {wxID_YES};   // "&Edit model"
    gui->meanwhile = [&] {
        write_registry_string(wxString::FromUTF8(env.standin.base_url()), "Server URL");
        refusing.release();
        EXPECT_TRUE(testing_support::eventually([&] { return !other_hidden(get_models()) && platform::background_work_idle(); }))
            << "the refused change is undone";
    };
    listing l = fender_listing(env, 0);
    listing_upload up(l, "Rear fender, no cracks.", vtx(), fender(), upload_donor{}, gui, env.services());
    EXPECT_EQ(up.run(), 0);
    ASSERT_TRUE(testing_support::eventually([] { return platform::background_work_idle(); }));

    const std::vector<model> held = download_models();
    EXPECT_FALSE(other_hidden(held)) << "the server holds the change it refused";
    bool edited = false;
    for (const model& m : held)
        edited = edited || (m.make == "Honda" && !m.ranges.empty() && m.ranges[0].submodel == "--");
    EXPECT_TRUE(edited) << "the edit reached the server";
}

// The copies the photo list had made while the seller filled in the listing
// go up in place of copies made anew, but only while all that shaped them is
// as it was: a copy of a picture edited since, under a watermark written
// since, another automatic crop or another place in the list is never sent.
// The copies made ahead are replaced here by a picture of their own (a plain
// 50 x 50), so that what was sent tells which copy went.
TEST(ListingUpload, ACopyMadeAheadGoesUpOnlyWhileWhatShapedItIsAsItWas)
{
    struct files {
        std::string first, second, mark;
    };
    struct row {
        const char* what;
        std::function<void(upload_env&, listing&, const files&)> change;
        // The pictures sent, in order: "ahead" for a copy made ahead, else
        // their size.
        const char* sent;
    };
    const std::vector<row> table{
        {"nothing changed", {}, "ahead ahead"},
        {"the first picture turned since",
         [](upload_env&, listing&, const files& f) { ASSERT_TRUE(rotate_picture_file(wxString::FromUTF8(f.first), true)); },
         "40x60 ahead"},
        {"the watermark written again",
         [](upload_env& env, listing&, const files&) {
             env.write_picture("mark.png", picture_files::png_bytes(picture_files::plain(8, 8, 255, 255, 255)));
         },
         "60x40 ahead"},
        {"every picture cut square since",
         [](upload_env&, listing&, const files&) { write_registry_dword("Auto Crop", 1); }, "40x40 40x40"},
        {"the pictures swapped",
         [](upload_env&, listing& l, const files&) {
             std::swap(l.item.picture_files[0], l.item.picture_files[1]);
         },
         "40x60 60x40"},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.what);
        copies_ahead::reset();
        {
            upload_env env;
            files f;
            f.first = env.write_picture("first.jpg", picture_files::jpeg_bytes(picture_files::quarters(60, 40)));
            f.second = env.write_picture("second.jpg",
                                         picture_files::jpeg_with_orientation(picture_files::quarters(60, 40), 6));
            f.mark = env.write_picture("mark.png", picture_files::png_bytes(picture_files::plain(8, 8, 0, 0, 0)));
            write_registry_string(wxString::FromUTF8(f.mark), "Watermark");
            listing l = fender_listing(env, 0);
            for (const std::string& p : {f.first, f.second})
                l.item.picture_files.push_back(wxString::FromUTF8(p));
            copies_ahead::make_for(l.item.picture_files, 0, wxString::FromUTF8(f.mark));
            ASSERT_TRUE(copies_ahead::wait_until_idle(std::chrono::seconds(60)));
            ASSERT_EQ(copies_ahead::count(), 2u);
            for (const copies_ahead::copy_shape& shape :
                 {copies_ahead::copy_shape{wxString::FromUTF8(f.first), false, wxString::FromUTF8(f.mark)},
                  copies_ahead::copy_shape{wxString::FromUTF8(f.second), false, ""}}) {
                const auto made = copies_ahead::take(shape);
                ASSERT_TRUE(made);
                picture_files::write(made->path().utf8_string(),
                                     picture_files::jpeg_bytes(picture_files::plain(50, 50, 0, 200, 0)));
            }
            if (r.change)
                r.change(env, l, f);
            listing_upload up = make_upload(env, l);
            ASSERT_EQ(up.run(), 0);
            std::string sent;
            const std::string prefix = env.standin.base_url() + "/images/g/";
            for (const std::string& url : up.result().item.pictures) {
                const std::string n = url.substr(prefix.size(), url.find('/', prefix.size()) - prefix.size());
                const wxImage got = platform::decode_picture_bytes(env.server().get("ebay/image/" + n).value_or(""));
                sent += sent.empty() ? "" : " ";
                sent += got.GetSize() == wxSize(50, 50) ? "ahead"
                                                         : std::to_string(got.GetWidth()) + "x" + std::to_string(got.GetHeight());
            }
            EXPECT_EQ(sent, r.sent);
        }
        copies_ahead::reset();
    }
}
