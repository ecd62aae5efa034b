#include "ebay/error.h"
#include "listing/uploadsteps.h"
#include "listing/uploadthread.h"
#include "platform/settingsstore.h"
#include "pictures/picturefiles.h"
#include "uploadenv.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

using upload_test::upload_env;

namespace {

model vtx()
{
    model m;
    m.make = "Honda";
    m.title = "VTX1300";
    m.keywords = "vtx";
    m.vehicle_type = "Motorcycle";
    m.ranges.push_back({"VTX1300", "R", 2004, 2008});
    return m;
}

part fender()
{
    part p;
    p.title = "Rear Fender";
    p.keywords = "fender";
    p.min_price = 12.5f;
    p.max_price = 80;
    return p;
}

listing fender_listing(upload_env& env, int pictures)
{
    listing l;
    ebay::item& it = l.item;
    it.title = "Honda VTX1300 Rear Fender";
    it.category_id = "35583";
    it.price = 89.95;
    it.sku = "PW-1042";
    it.description = "<p>$IMAGE1|$IMAGE3|$IMAGE10</p>";
    it.domestic.options.resize(1);
    it.domestic.options[0].service = "UPSGround";
    it.domestic.options[0].rate = 24.5f;
    it.stock_number = 77;
    it.compatibility["Honda"]["VTX1300"]["R"] = {2004, 2005};
    it.specifics["Manufacturer Part Number"] = {"61100-MEA-000"};
    for (int i = 1; i <= pictures; ++i)
        it.picture_files.Add(wxString::FromUTF8(env.write_picture("p" + std::to_string(i) + ".jpg",
                                                                  "picture bytes " + std::to_string(i))));
    l.batch_name = "Batch 7";
    l.stock_location = "Shelf B";
    return l;
}

listing_upload make_upload(upload_env& env, const listing& l)
{
    return listing_upload(l, "Rear fender, no cracks.", vtx(), fender(), 250, 2004, 12000, env.gui, env.services());
}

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
        EXPECT_EQ(env.server().get("ebay/image/" + n).value_or(""), "picture bytes " + std::to_string(i));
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
    EXPECT_EQ(env.tags[0][0], wxString(it.item_id));
    EXPECT_EQ(env.tags[0][11], "Batch 7");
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
    EXPECT_EQ(env.server().get("maker/picture/1").value_or(""), "picture bytes 1");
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
    EXPECT_FALSE(form.at("template").empty());
    EXPECT_EQ(form.at("minprice"), "12.500000");
    EXPECT_EQ(history_text(up.history_key(), "id"), "1001");
    EXPECT_EQ(history_text(up.history_key(), "stock number"), "1001");
}

TEST(ListingUpload, RefusedDraftSaysSoThenEndsTheProgramThroughTheGui)
{
    upload_env env;
    write_registry_dword("Use Salvagedesk", 1);
    env.server().script("POST", "/mkdraft", {500, "database down"});
    listing l = fender_listing(env, 0);
    listing_upload up = make_upload(env, l);
    EXPECT_EQ(up.run(), -1);
    EXPECT_EQ(env.gui->texts(), (std::vector<std::string>{"Upload item failed:database down",
                                                          "Failed to connect to server. Status code: 500"}));
    EXPECT_EQ(env.gui->exits, std::vector<int>{-1});
    EXPECT_EQ(history_text(up.history_key(), "id"), "");
    EXPECT_EQ(env.tags.size(), 1u);
}

TEST(ListingUpload, HistoryKeepsTenAndGivesListingsOfOneSecondTheirOwnKeys)
{
    upload_env env;
    ebay::item it;
    it.price = 19.999;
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

TEST(ListingUpload, PictureRetriesAreSilentForBusyCodesAndAskOtherwise)
{
    const std::string path = "/commerce/media/v1_beta/image/create_image_from_file";
    struct row {
        int code;
        int failures;
        std::vector<int> answers;
        size_t questions;
        bool uploads;
    };
    const std::vector<row> table{
        {10007, 5, {}, 0, true},                  // five busy answers: silent
        {21917241, 6, {}, 0, true},               // six: still silent
        {10007, 7, {wxID_YES}, 1, true},          // the seventh asks
        {190002, 1, {wxID_YES}, 1, true},         // another code asks at once
        {190002, 1, {wxID_NO}, 1, false},         // No ends the upload
    };
    for (const row& r : table) {
        SCOPED_TRACE(std::to_string(r.code) + " x" + std::to_string(r.failures));
        upload_env env;
        env.server().script("POST", path, {500, rest_error(r.code), "application/json", {}, r.failures});
        env.gui->answers.assign(r.answers.begin(), r.answers.end());
        listing l = fender_listing(env, 1);   // one picture: the scripted failures are all its own
        listing_upload up = make_upload(env, l);
        if (r.uploads) {
            EXPECT_EQ(up.run(), 0);
            EXPECT_EQ(up.result().item.pictures.size(), 1u);
        } else {
            EXPECT_THROW(up.run(), ebay::error);
            EXPECT_TRUE(platform::reg_subkeys("History").empty());
            EXPECT_TRUE(add_item_calls(env.server()).empty());
        }
        ASSERT_EQ(env.gui->asked.size(), r.questions);
        if (r.questions) {
            EXPECT_EQ(env.gui->asked[0].caption, "Partwright");
            EXPECT_EQ(env.gui->asked[0].text.rfind("Failed to upload picture:\n", 0), 0u);
            EXPECT_NE(env.gui->asked[0].text.find("\n\nRetry?"), std::string::npos);
        }
        for (int ms : env.pauses)
            EXPECT_EQ(ms, 1000);
    }
}

TEST(ListingUpload, ReportFailuresRetryAfterAPauseAndEveryFifthAsks)
{
    upload_env env;
    // The maker's server cannot be reached; eBay can.
    write_registry_string(wxString::FromUTF8("http://127.0.0.1:" + std::to_string(testing_support::unused_port())),
                          "Server URL");
    env.gui->answers = {wxID_YES, wxID_NO};
    listing l = fender_listing(env, 0);
    listing_upload up = make_upload(env, l);
    EXPECT_EQ(up.run(), -1);
    const auto texts = env.gui->texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("Failed to connect to server: ", 0), 0u);
    EXPECT_EQ(texts[0].substr(texts[0].size() - 8), ". Retry?");
    EXPECT_EQ(env.pauses, std::vector<int>(9, 1000));   // failures 1-9 paused; the 10th ended it
    EXPECT_EQ(env.gui->exits, std::vector<int>{-1});
}

TEST(ListingUpload, ReportRefusedStillCompletesHistoryAndTagBeforeEnding)
{
    upload_env env;
    env.server().script("POST", "/additem", {500, "oops"});
    listing l = fender_listing(env, 0);
    listing_upload up = make_upload(env, l);
    EXPECT_EQ(up.run(), -1);
    EXPECT_FALSE(history_text(up.history_key(), "id").empty());
    EXPECT_EQ(env.tags.size(), 1u);
    EXPECT_EQ(env.gui->texts(), std::vector<std::string>{"Failed to connect to server. Status code: 500"});
    EXPECT_EQ(env.gui->exits, std::vector<int>{-1});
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
        if (other)
            EXPECT_NE(env.server().get("maker/failed/1").value_or("").find("AddItemRequest"), std::string::npos);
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
        if (r.answer == wxID_NO && r.codes == "87")
            EXPECT_EQ(env.gui->part_requests, std::vector<std::uint32_t>{fender().hash()});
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
}

TEST(ListingUpload, AutoCropTwoCropsOnlyTheFirstPictureAndTheCopiesAreRemoved)
{
    upload_env env;
    const std::string temp = env.home.path() + "/tmp";
    wxMkdir(wxString::FromUTF8(temp));
    wxSetEnv("TMPDIR", wxString::FromUTF8(temp));
    write_registry_dword("Auto Crop", 2);
    listing l = fender_listing(env, 0);
    for (int i = 1; i <= 2; ++i)
        l.item.picture_files.Add(wxString::FromUTF8(
            env.write_picture("w" + std::to_string(i) + ".jpg", picture_files::jpeg_bytes(picture_files::quarters(80, 40)))));
    listing_upload up = make_upload(env, l);
    ASSERT_EQ(up.run(), 0);
    wxUnsetEnv("TMPDIR");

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
