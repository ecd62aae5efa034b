// One upload, one word: what an upload meets beside an outage of eBay or of
// the maker's server (another failure's notice, a message, the question the
// seller must answer) is told together with the outage's words, whichever
// came first, never in a box of its own before or after them.
#include "core/settings.h"
#include "listing/keptreports.h"
#include "listing/uploadgui.h"
#include "listing/uploadthread.h"
#include "platform/outages.h"
#include "support/loopback.h"
#include "uploadenv.h"
#include "uploadlisting.h"

#include <wx/defs.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using upload_test::fender_listing;
using upload_test::make_upload;
using upload_test::upload_env;

namespace {

const char* const trading_ns = "urn:ebay:apis:eBLBaseComponents";

// eBay's Trading calls of an upload without pictures: AddItem lists the item
// (or refuses it with code 240), GetItem reads it back; a call may be
// refused, or answered with a gateway's status.
class trading_calls {
public:
    trading_calls()
    {
        server_.http().Post("/ws/api.dll", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string call = req.get_header_value("X-EBAY-API-CALL-NAME");
            std::lock_guard lock(mutex_);
            const auto answer = answers_.find(call);
            const int how = answer == answers_.end() ? 200 : answer->second;
            const std::string head = "<" + call + "Response xmlns=\"" + trading_ns + "\">";
            const std::string tail = "</" + call + "Response>";
            if (how >= 500) {
                res.status = how;
                res.set_content("<html><body>Proxy Error</body></html>", "text/html");
            } else if (how == refused) {
                res.set_content(head + "<Ack>Failure</Ack><Errors><ShortMessage>Not now.</ShortMessage><LongMessage>" +
                                    call + " is not possible now.</LongMessage><ErrorCode>240</ErrorCode>"
                                           "<SeverityCode>Error</SeverityCode></Errors>" + tail,
                                "text/xml");
            } else if (call == "AddItem") {
                res.set_content(head + "<Ack>Success</Ack><ItemID>110000000001</ItemID><Fees></Fees>" + tail,
                                "text/xml");
            } else {
                res.set_content(head + "<Ack>Success</Ack><Item><ItemID>110000000001</ItemID><ListingDetails>"
                                       "<ViewItemURL>https://www.ebay.com/itm/110000000001</ViewItemURL>"
                                       "</ListingDetails></Item>" + tail,
                                "text/xml");
            }
        });
        server_.start();
    }
    static constexpr int refused = 1;
    // 200, refused, or a gateway's status.
    void answer(const std::string& call, int how)
    {
        std::lock_guard lock(mutex_);
        answers_[call] = how;
    }
    std::string base_url() const { return server_.base_url(); }

private:
    testing_support::loopback_server server_;
    std::mutex mutex_;
    std::map<std::string, int> answers_;
};

// What the seller saw of one upload: its messages and questions, and the
// notices shown as boxes.
std::vector<std::string> words_of(upload_env& env)
{
    std::vector<std::string> words = env.gui->texts();
    for (const platform::notice& n : env.notices.notices())
        if (n.kind != platform::notice_kind::notification)
            words.push_back(n.text);
    return words;
}

struct upload_case {
    const char* name;
    int add_item;                   // how eBay answers AddItem
    int get_item;                   // and GetItem, the read-back
    int refusal_report;             // the maker's server's answer to the report of a refusal (0: as it answers)
    int report;                     // and to the listing's report (0: as it answers)
    // A report kept from an earlier listing is refused (set aside), and the
    // listing's own meets the maker's server out of service.
    bool kept_report_refused;
    std::vector<std::string> named; // what the one word says, each once
    bool question;                  // the word is the seller's question
};

}

TEST(UploadWords, AnUploadThatMeetsAnOutageEndsInOneWordWhicheverCameFirst)
{
    const int refused = trading_calls::refused;
    const std::string maker_out = "The maker's server at 127.0.0.1:";
    const std::string ebay_out = "eBay at 127.0.0.1:";
    const std::string not_read = "reading it back from eBay failed";
    const std::vector<upload_case> table{
        {"a notice, then an outage", 200, refused, 0, 503, false, {not_read, maker_out}, false},
        {"an outage, then a message", 200, 502, 0, 400, false, {ebay_out, "the listing was not reported"}, false},
        {"a kept report refused, then an outage", 200, 200, 0, 0, true, {"set aside and not sent again", maker_out}, false},
        {"an outage, then the question", refused, 200, 503, 0, false, {maker_out, "AddItem is not possible now."}, true},
        {"a notice alone", 200, refused, 0, 0, false, {not_read}, false},
        {"an outage alone", 200, 200, 0, 503, false, {maker_out}, false},
    };
    for (const upload_case& c : table) {
        SCOPED_TRACE(c.name);
        platform::forget_outages();
        upload_env env;
        trading_calls ebay;
        write_registry_string(wxString::FromUTF8(ebay.base_url()), "eBay URL");
        if (c.kept_report_refused) {
            // An earlier listing's report the server did not take is kept.
            env.server().script("POST", "/additem", {400, "missing username or id", "text/plain", {}, 1});
            listing_upload earlier = make_upload(env, fender_listing(env, 0));
            ASSERT_EQ(run_upload(earlier, *env.gui), 0);
            ASSERT_EQ(kept_reports().size(), 1u);
            env.gui->asked.clear();
            env.now += 10;
            // It is refused once more; the new listing's report meets the outage.
            env.server().script("POST", "/additem", {400, "missing username or id", "text/plain", {}, -1});
            auto reports = std::make_shared<std::atomic<int>>(0);
            env.server().before_scripted_replies([&env, reports] {
                if (++*reports == 2)
                    env.server().script("POST", "/additem", {503, "busy", "text/plain", {}, -1});
            });
        } else if (c.report) {
            env.server().script("POST", "/additem", {c.report, c.report == 400 ? "missing username or id" : "busy"});
        }
        if (c.refusal_report)
            env.server().script("POST", "/addfaileditem", {c.refusal_report, "busy"});
        ebay.answer("AddItem", c.add_item);
        ebay.answer("GetItem", c.get_item);

        listing_upload up = make_upload(env, fender_listing(env, 0));
        EXPECT_EQ(run_upload(up, *env.gui), 0);
        env.server().before_scripted_replies({});
        const std::vector<std::string> words = words_of(env);
        EXPECT_EQ(words.size(), 1u) << words.front() << "\n---\n" << words.back();
        if (words.size() != 1u)
            continue;
        for (const std::string& named : c.named) {
            EXPECT_NE(words[0].find(named), std::string::npos) << named << " is not in:\n" << words[0];
            EXPECT_EQ(words[0].find(named), words[0].rfind(named)) << named << " twice in:\n" << words[0];
        }
        if (c.question) {
            ASSERT_EQ(env.gui->asked.size(), 1u) << words[0];
            EXPECT_NE(env.gui->asked[0].kind, upload_question::buttons::ok) << words[0];
        }
    }
    platform::forget_outages();
}

// A question no window can ask (none is open, or the program is ending) is
// answered by itself; what it carries (the outage's word the upload held,
// the failure it asks about) still reaches the seller once, with the
// answer it got, never nothing.
TEST(UploadWords, AQuestionNoWindowCanAskStillTellsWhatItCarries)
{
    struct asked_case {
        const char* name;
        upload_question::buttons kind;
        bool outage_held;
    };
    const std::vector<asked_case> table{
        {"Retry? with the outage it carries", upload_question::buttons::yes_no, true},
        {"Retry? alone", upload_question::buttons::yes_no, false},
        {"a choice of three alone", upload_question::buttons::yes_no_cancel, false},
    };
    const std::string outage = "eBay at 127.0.0.1:9 cannot be reached: the picture was not uploaded.";
    set_upload_gui(nullptr);
    for (const asked_case& c : table) {
        SCOPED_TRACE(c.name);
        platform::forget_outages();
        testing_support::notice_recorder notices;
        {
            platform::press_scope press;
            if (c.outage_held) {
                ASSERT_TRUE(platform::server_unreachable("eBay", "127.0.0.1:9", "the picture was not uploaded", ""));
            }
            upload_question q;
            q.text = "Failed to upload picture:\nThe picture service refused it.\n\nRetry?";
            q.kind = c.kind;
            const int answer = ask_in_upload(*get_upload_gui(), q);
            EXPECT_NE(answer, wxID_YES);
        }
        const std::vector<std::string> texts = notices.texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("The picture service refused it."), std::string::npos) << texts[0];
        if (c.outage_held) {
            EXPECT_NE(texts[0].find(outage), std::string::npos) << texts[0];
        }
    }
    platform::forget_outages();
}
