// What the rest of the program learns of a running upload (its entry among
// the running uploads, its history record) and the faults an upload must
// survive without listing twice: a held transfer, a lost AddItem answer, a
// busy picture service, an unreachable "/addfaileditem", a video retried.
#include "core/money.h"
#include "core/runninguploads.h"
#include "ebay/listingcalls.h"
#include "listing/uploadsteps.h"
#include "pictures/picturefiles.h"
#include "platform/guithread.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "platform/settingsstore.h"
#include "settings/historyrecords.h"
#include "support/stalledserver.h"
#include "support/waiting.h"
#include "uploadenv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using upload_test::upload_env;

namespace {

constexpr const char* picture_path = "/commerce/media/v1_beta/image/create_image_from_file";

listing small_listing(upload_env& env, int pictures)
{
    listing l;
    ebay::item& it = l.item;
    it.title = "Honda VTX1300 Rear Fender";
    it.category_id = "35583";
    it.price = 89.95_usd;
    it.domestic.options.resize(1);
    it.domestic.options[0].service = "UPSGround";
    it.domestic.options[0].rate = 24.5_usd;
    for (int i = 1; i <= pictures; ++i)
        it.picture_files.push_back(wxString::FromUTF8(
            env.write_picture("p" + std::to_string(i) + ".jpg", picture_files::jpeg_bytes(picture_files::quarters(8, 8)))));
    return l;
}

std::unique_ptr<listing_upload> make_upload(upload_env& env, const listing& l)
{
    model m;
    m.make = "Honda";
    m.ranges.push_back({"VTX1300", "R", 2004, 2008});
    part p;
    p.title = "Rear Fender";
    return std::make_unique<listing_upload>(l, "Rear fender.", m, p, upload_donor{.year = 2004}, env.gui, env.services());
}

std::vector<standin::recorded_request> trading_calls(standin::server& s, const std::string& name)
{
    std::vector<standin::recorded_request> out;
    for (auto& r : s.received("/ws/api.dll"))
        if (r.header("X-EBAY-API-CALL-NAME") == name)
            out.push_back(r);
    return out;
}

std::string uuid_of(const std::string& body)
{
    const auto from = body.find("<UUID>");
    const auto to = body.find("</UUID>");
    return from == std::string::npos || to == std::string::npos ? "" : body.substr(from + 6, to - from - 6);
}

const history_row* row_of(const std::vector<history_row>& rows, const std::string& key)
{
    for (const history_row& r : rows)
        if (history_record::key_of(r.key) == key)
            return &r;
    return nullptr;
}

}

// While a picture transfer is held, the running uploads name the listing, its
// record and its step, and History's rows mark the record as being uploaded
// (neither "Try again" nor "Delete", not among the failed ones); once the
// upload has ended, its row is the complete record of a listed item.
TEST(RunningUploads, AHeldTransferIsKnownToHistoryUntilTheUploadEnds)
{
    upload_env env;
    testing_support::stalled_server slow(env.standin.base_url(), std::chrono::seconds(60));
    slow.hold(picture_path, "{\"imageUrl\":\"https://i.example/held.jpg\"}");
    write_registry_string(wxString::FromUTF8(slow.base_url()), "eBay URL");
    listing l = small_listing(env, 2);
    std::shared_ptr<listing_upload> up = make_upload(env, l);
    auto done = std::async(std::launch::async, [up] { return up->run(); });
    ASSERT_TRUE(testing_support::eventually([&] { return slow.waiting() > 0; }));

    const std::vector<running_upload> running = running_uploads::all();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].title, "Honda VTX1300 Rear Fender");
    EXPECT_EQ(running[0].step, upload_step::pictures);
    EXPECT_EQ(running[0].pictures_total, 2);
    const std::string key = running[0].history_key;
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(running_uploads::describe(running), "Uploading \"Honda VTX1300 Rear Fender\": picture 1 of 2");

    struct row {
        const char* when;
        bool errors_only;
        bool listed;
        bool uploading;
        bool has_id;
    };
    const row table[] = {
        {"held", false, true, true, false},
        {"held, errors only", true, false, false, false},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.when);
        const std::vector<history_row> rows = history_rows(r.errors_only);
        const history_row* found = row_of(rows, key);
        ASSERT_EQ(found != nullptr, r.listed);
        if (found) {
            EXPECT_EQ(found->uploading, r.uploading);
            EXPECT_EQ(!found->id.empty(), r.has_id);
        }
    }

    slow.release();
    ASSERT_EQ(done.get(), 0);
    up.reset();
    EXPECT_EQ(running_uploads::count(), 0u);
    const std::vector<history_row> after = history_rows(false);
    const history_row* found = row_of(after, key);
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(found->uploading);
    EXPECT_FALSE(found->id.empty());
    EXPECT_EQ(found->title, "Honda VTX1300 Rear Fender");
}

// The program's end waits a bounded time for the running uploads: an upload
// held at a step then is written down for the program's last word by its
// title, its stock number and item once listed, and what was not done; one
// that ends within the time leaves nothing behind.
TEST(RunningUploads, TheEndWritesDownAnUploadThatDidNotFinish)
{
    struct row {
        const char* held;
        const char* peer;   // the setting pointed at the holding server
        const char* path;
        const char* reply;
        bool listed;
        const char* undone;
    };
    const row rows[] = {
        {"a picture", "eBay URL", picture_path, "{\"imageUrl\":\"https://i.example/held.jpg\"}", false,
         "did not finish: it was not listed on eBay, not reported to the server and its inventory tag was not done. History can "
         "send it again."},
        {"the report to the server", "Server URL", "/additem", "", true,
         "did not finish: it is listed on eBay; the report to the server and the inventory tag were not done."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.held);
        upload_env env;
        testing_support::stalled_server slow(env.standin.base_url(), std::chrono::seconds(60));
        slow.hold(r.path, r.reply);
        write_registry_string(wxString::FromUTF8(slow.base_url()), r.peer);
        listing l = small_listing(env, 1);
        std::shared_ptr<listing_upload> up = make_upload(env, l);
        auto done = std::async(std::launch::async, [up] { return up->run(); });
        ASSERT_TRUE(testing_support::eventually([&] { return slow.waiting() > 0; }));
        const std::vector<running_upload> running = running_uploads::all();
        ASSERT_EQ(running.size(), 1u);
        std::string named = "The upload of \"Honda VTX1300 Rear Fender\"";
        if (r.listed) {
            ASSERT_FALSE(running[0].stock_number.empty());
            ASSERT_FALSE(running[0].item_id.empty());
            named += " (stock number " + running[0].stock_number + ", eBay item " + running[0].item_id + ")";
        }

        platform::begin_application_end();
        EXPECT_FALSE(running_uploads::finish_before_end(std::chrono::milliseconds(50)));
        EXPECT_EQ(platform::take_untold_notices(), std::vector<std::string>{named + " " + r.undone});
        slow.release();
        EXPECT_TRUE(running_uploads::finish_before_end(testing_support::fault_deadline));
        EXPECT_TRUE(platform::take_untold_notices().empty());
        platform::end_application_end();
        EXPECT_EQ(done.get(), 0);
        EXPECT_EQ(env.server().received("/additem").size(), 1u);
    }
}

// The pruning to ten records never takes the record of a running upload.
TEST(RunningUploads, PruningKeepsTheRecordOfARunningUpload)
{
    upload_env env;
    listing l = small_listing(env, 0);
    const ebay::item& it = l.item;
    model m;
    part p;
    const upload_copies copies{it, m, p, ""};
    running_upload_entry entry("first");
    const std::string first = write_history_record(100, copies, [&](const std::string& key) {
        entry.update([&](running_upload& u) { u.history_key = key; });
    });
    for (int i = 1; i <= 12; ++i)
        write_history_record(100 + i, copies);
    EXPECT_TRUE(history_record::exists(first.substr(first.find('\\') + 1)));
    EXPECT_EQ(history_record::ids().size(), 10u);
}

// While a listing is sent again, its earlier tries (the records with its
// UUID) are its upload's too: History offers none of them to send again or
// delete, so that two AddItems of one listing never run side by side; the
// records of other listings, and those without a UUID, are offered.
TEST(RunningUploads, TheEarlierTriesOfAListingBeingSentAreNotOfferedAgain)
{
    upload_env env;
    model m;
    part p;
    const auto record = [&](std::int64_t second, const char* uuid) {
        listing l = small_listing(env, 0);
        l.item.uuid = uuid;
        return write_history_record(second, upload_copies{l.item, m, p, ""});
    };
    const std::string earlier = record(100, "0123456789abcdef0123456789abcdef");
    const std::string other = record(101, "fedcba9876543210fedcba9876543210");
    const std::string without = record(102, "");
    std::string sending;
    {
        running_upload_entry entry("again");
        listing l = small_listing(env, 0);
        l.item.uuid = "0123456789abcdef0123456789abcdef";
        sending = write_history_record(103, upload_copies{l.item, m, p, ""}, [&](const std::string& key) {
            entry.update([&](running_upload& u) { u.history_key = key; });
        });
        const struct {
            const std::string& key;
            bool uploading;
        } rows[] = {{earlier, true}, {sending, true}, {other, false}, {without, false}};
        for (const auto& r : rows) {
            SCOPED_TRACE(r.key);
            EXPECT_EQ(running_uploads::sends_listing_of(r.key), r.uploading);
            const std::vector<history_row> all = history_rows(false), failed = history_rows(true);
            const history_row* shown = row_of(all, r.key);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->uploading, r.uploading);
            EXPECT_EQ(row_of(failed, r.key) != nullptr, !r.uploading);
        }
    }
    // The upload has ended: the failed tries are offered again.
    EXPECT_FALSE(running_uploads::sends_listing_of(earlier));
    EXPECT_NE(row_of(history_rows(true), earlier), nullptr);
}

// An AddItem that eBay may have accepted but whose answer was lost leaves a
// record without an id, with the UUID the AddItem carried; the listing sent
// again from that record carries the same UUID, so eBay can refuse it.
TEST(RunningUploads, ALostAddItemAnswerThenTryAgainSendsTheSameUuid)
{
    upload_env env;
    standin::scripted_reply cut{200, "<?xml version=\"1.0\"?><AddItemResponse>", "text/xml", {}, 1};
    cut.cut_after = 10;
    env.server().script("POST", "/ws/api.dll", cut);
    listing first = small_listing(env, 0);
    auto lost = make_upload(env, first);
    EXPECT_ANY_THROW(lost->run());
    lost->end_run();   // the failure told: the upload ends
    auto sent = env.server().received("/ws/api.dll");
    ASSERT_EQ(sent.size(), 1u);
    const std::string uuid = uuid_of(sent[0].body);
    ASSERT_EQ(uuid.size(), 32u);

    const std::optional<history_listing> record = read_history_listing(lost->history_key().substr(8));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->uuid, uuid);
    const history_row* row = row_of(history_rows(true), lost->history_key());
    ASSERT_NE(row, nullptr);   // a failed listing, offered again

    listing again = small_listing(env, 0);
    again.item.uuid = record->uuid;   // what the form restored from the record gives the assembly
    ASSERT_EQ(make_upload(env, again)->run(), 0);
    const auto calls = trading_calls(env.server(), "AddItem");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(uuid_of(calls[1].body), uuid);
    // A new listing draws a UUID of its own.
    listing other = small_listing(env, 0);
    ASSERT_EQ(make_upload(env, other)->run(), 0);
    const auto all = trading_calls(env.server(), "AddItem");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_NE(uuid_of(all[2].body), uuid);
    EXPECT_EQ(uuid_of(all[2].body).size(), 32u);
}

// Pruning History to its last ten records keeps a record whose outcome is
// not known (its AddItem's answer was lost): its UUID is what keeps "Try
// again" from listing the part twice. A listing eBay refused is known not to
// be listed: its record goes as any other. So does the lost one once a later
// try of it was listed.
TEST(RunningUploads, PruningKeepsARecordWhoseOutcomeIsNotKnown)
{
    upload_env env;
    standin::scripted_reply cut{200, "<?xml version=\"1.0\"?><AddItemResponse>", "text/xml", {}, 1};
    cut.cut_after = 10;
    env.server().script("POST", "/ws/api.dll", cut);
    const listing first = small_listing(env, 0);
    auto lost = make_upload(env, first);
    EXPECT_ANY_THROW(lost->run());
    lost->end_run();
    const std::string lost_key = lost->history_key();
    EXPECT_TRUE(outcome_not_known(lost_key));

    env.server().put("ebay/refuse additem", "5");
    env.gui->answers = {wxID_CANCEL};
    env.now += 1;
    auto refused = make_upload(env, small_listing(env, 0));
    EXPECT_EQ(refused->run(), 0);
    const std::string refused_key = refused->history_key();
    EXPECT_FALSE(outcome_not_known(refused_key));
    env.server().put("ebay/refuse additem", "");

    model m;
    part p;
    const auto others = [&](int count) {
        for (int i = 0; i < count; ++i)
            write_history_record(env.now += 1, upload_copies{small_listing(env, 0).item, m, p, ""});
    };
    others(12);
    EXPECT_TRUE(history_record::exists(lost_key.substr(8)));
    EXPECT_FALSE(history_record::exists(refused_key.substr(8)));
    EXPECT_EQ(history_record::ids().size(), 10u);

    // "Try again" lists it: both tries are known to be listed, and go in turn.
    listing again = small_listing(env, 0);
    again.item.uuid = read_history_listing(lost_key.substr(8))->uuid;
    env.now += 1;
    ASSERT_EQ(make_upload(env, again)->run(), 0);
    EXPECT_FALSE(outcome_not_known(lost_key));
    others(10);
    EXPECT_FALSE(history_record::exists(lost_key.substr(8)));
}

// While a picture waits for another try, the running uploads say which
// listing, which picture and when the next try starts; the silent tries of
// one picture end within their time after its first failure (here each
// failed try costs 15 s of the clock), and then the seller is asked.
TEST(RunningUploads, SilentRetriesShowOnTheStatusLineAndEndWithinTheirTime)
{
    struct row {
        const char* what;
        int seconds_per_try;       // what a failed try costs the clock
        std::vector<int> pauses;   // before the seller's answer
        size_t questions;
    };
    const std::vector<row> table{
        {"instant failures", 0, {1000, 2000, 4000, 8000, 16000, 32000}, 1},
        {"slow failures", 15, {1000, 2000, 4000, 8000, 16000}, 1},
        {"very slow failures", 60, {1000, 2000}, 1},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.what);
        upload_env env;
        env.server().script("POST", picture_path, {503, "", "application/json", {}, -1});
        listing l = small_listing(env, 2);
        upload_services s = env.services();
        std::vector<std::string> lines;
        s.pause = [&](int ms) {
            lines.push_back(running_uploads::describe(running_uploads::all()));
            env.pauses.push_back(ms);
            env.now += ms / 1000 + r.seconds_per_try;
        };
        model m;
        part p;
        listing_upload up(l, "", m, p, upload_donor{}, env.gui, s);
        EXPECT_THROW(up.run(), std::exception);   // the seller declines the Retry question
        EXPECT_EQ(env.pauses, r.pauses);
        EXPECT_EQ(env.gui->asked.size(), r.questions);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("Uploading \"Honda VTX1300 Rear Fender\": picture 1 of 2 failed, next try at ", 0), 0u)
            << lines[0];
        EXPECT_TRUE(running_uploads::describe(running_uploads::all()).find("failed") == std::string::npos);
    }
}

// A picture transfer gives up on a stalled service within its limits.
TEST(RunningUploads, APictureTransferGivesUpWithinItsStallLimit)
{
    upload_env env;
    testing_support::stalled_server slow(env.standin.base_url(), std::chrono::seconds(60));
    slow.hold(picture_path);
    write_registry_string(wxString::FromUTF8(slow.base_url()), "eBay URL");
    const std::string path = env.write_picture("p.jpg", "picture");
    EXPECT_THROW(ebay::upload_picture("demo-token", path, ebay::transfer_limits{2, 1}), ebay::transfer_interrupted);
}

// "/addfaileditem" refused or unreachable: the seller is told once (an
// outage by its notice alone), and the refusal's question still comes.
TEST(RunningUploads, AnUnreachableFailureReportStillAsksTheSeller)
{
    struct row {
        const char* what;
        bool unreachable;
        std::string told;   // the gui's message before the question; empty: none
        size_t notices;
    };
    const std::vector<row> table{
        {"refused", false, "The maker's server gave no usable answer: eBay's refusal of ", 0},
        {"unreachable", true, "", 1},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.what);
        platform::forget_outages();
        upload_env env;
        env.server().put("ebay/refuse additem", "5");
        if (r.unreachable)
            write_registry_string(
                wxString::FromUTF8("http://127.0.0.1:" + std::to_string(testing_support::unused_port())),
                "Server URL");
        else
            env.server().script("POST", "/addfaileditem", {400, "down"});
        env.gui->answers = {wxID_CANCEL};
        listing l = small_listing(env, 0);
        EXPECT_EQ(make_upload(env, l)->run(), 0);
        auto texts = env.gui->texts();
        ASSERT_EQ(texts.size(), r.told.empty() ? 1u : 2u);
        if (!r.told.empty()) {
            EXPECT_EQ(texts[0].rfind(r.told, 0), 0u) << texts[0];
            texts.erase(texts.begin());
        }
        EXPECT_EQ(texts[0], "5: Refused with code 5.");
        EXPECT_EQ(env.gui->asked.back().no_label, "&Edit part");
        size_t notices = 0;
        for (const std::string& text : env.notices.texts())
            notices += text.find("maker's server") != std::string::npos;
        EXPECT_EQ(notices, r.notices) << testing::PrintToString(env.notices.texts());
        platform::forget_outages();
    }
}

// A video whose upload step is retried goes into the video created first:
// eBay gets one create call.
TEST(RunningUploads, ARetriedVideoIsCreatedOnce)
{
    upload_env env;
    // The stand-in's first video; its upload step is busy twice.
    const std::string video = "/commerce/media/v1_beta/video/5e0c1d2b3a4f" + std::string(19, '0') + "1";
    env.server().script("POST", video + "/upload", {503, "", "application/json", {}, 2});
    listing l = small_listing(env, 0);
    l.item.video_file = wxString::FromUTF8(env.write_picture("clip.mp4", "video bytes"));
    auto up = make_upload(env, l);
    EXPECT_EQ(up->run(), 0);
    EXPECT_EQ("/commerce/media/v1_beta/video/" + up->result().item.video_id, video);
    EXPECT_EQ(env.server().received("/commerce/media/v1_beta/video").size(), 1u);
    EXPECT_EQ(env.server().received(video + "/upload").size(), 3u);
    EXPECT_EQ(env.pauses, (std::vector<int>{1000, 2000}));
}
