/*
 * Exercises the Trading API calls (add_item, revise_item, get_item, parse_item, and the
 * lower-level ebay::call and TradingRequest) against the scripted local server that ebay_env
 * provides. A test builds an environment, scripts the next POST to /ws/api.dll when it needs a
 * particular reply, and makes a call. It then inspects the recorded requests, the item's fields,
 * the notices shown to the seller, the failure files in the working folder, and any exception
 * thrown. add_item sends AddItem and then a GetItem read-back, so a count of one or two received
 * requests tells whether the read-back happened. For connections that end without an answer, the
 * test points the eBay URL setting at a server that stays silent.
 */
#include "core/money.h"
#include "ebay/error.h"
#include "ebay/listingcalls.h"
#include "ebay/request.h"
#include "ebay/xml.h"
#include "listingenv.h"
#include "support/ebayreplies.h"
#include "support/stalledserver.h"
#include "support/tempsettings.h"
#include "platform/httprequest.h"
#include "platform/outages.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

using listing_test::ebay_env;

namespace {

// Builds an item with what an AddItem needs here: a title, a category, a price, a SKU, two
// pictures and one domestic option.
ebay::item listable(const std::string& title = "Honda VTX1300 Rear Fender")
{
    ebay::item it;
    it.title = title;
    it.category_id = "35583";
    it.price = 89.95_usd;
    it.sku = "PW-1042";
    it.pictures = {"https://i.ebayimg.com/images/g/1/s-l1600.jpg", "https://i.ebayimg.com/images/g/2/s-l1600.jpg"};
    it.domestic.options.resize(1);
    it.domestic.options[0].service = "UPSGround";
    it.domestic.options[0].rate = 24.5_usd;
    return it;
}

// Keeps only notices of the notification kind, in the order they were recorded. Other kinds are
// skipped.
std::vector<platform::notice> notifications(const ebay_env& env)
{
    std::vector<platform::notice> out;
    for (const auto& n : env.notices.notices())
        if (n.kind == platform::notice_kind::notification)
            out.push_back(n);
    return out;
}

// Replaces the first occurrence only. A missing pattern is a non-fatal test failure and returns
// the text unchanged, so a fixture that no longer matches shows up as a failure and not as a
// silent no-op.
std::string replace(std::string text, const std::string& from, const std::string& to)
{
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

}

TEST(AddItem, ListsAndReadsBackWithFees)
{
    ebay_env env;
    ebay::item it = listable();
    // Nothing is scripted, so the test server answers both the AddItem and the GetItem read-back
    // on its own.
    ebay::add_item("user-token", it, 100);

    EXPECT_FALSE(it.item_id.empty());
    // Zero fees are left out; the warning of the reply is not shown.
    EXPECT_EQ(it.fees, (std::map<std::string, money>{{"InsertionFee", 0.35_usd}, {"ListingFee", 0.35_usd}}));
    EXPECT_EQ(it.view_url, "https://www.ebay.com/itm/" + it.item_id);
    EXPECT_EQ(it.listing_status, "Active");
    EXPECT_EQ(it.title, "Honda VTX1300 Rear Fender");
    EXPECT_TRUE(env.notices.notices().empty());

    auto calls = env.server().received("/ws/api.dll");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].header("X-EBAY-API-CALL-NAME"), "AddItem");
    EXPECT_EQ(calls[0].header("X-EBAY-API-SITEID"), "100");
    EXPECT_EQ(calls[0].header("X-EBAY-API-IAF-TOKEN"), "user-token");
    // The token travels only in the IAF header, never in the request body.
    EXPECT_EQ(calls[0].body.find("user-token"), std::string::npos);
    // rfind at position 0 is a starts-with check. The body must open with the declaration, the
    // root element, ErrorLanguage and WarningLevel, each on its own line, and then Item.
    EXPECT_EQ(calls[0].body.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<AddItemRequest "
                                  "xmlns=\"urn:ebay:apis:eBLBaseComponents\">\n<ErrorLanguage>en_US</ErrorLanguage>\n"
                                  "<WarningLevel>High</WarningLevel>\n<Item>",
                                  0),
              0u);
    pugi::xml_document sent = ebay::load_xml(calls[0].body);
    EXPECT_EQ(ebay::required_text(sent, "AddItemRequest/Item/Title"), "Honda VTX1300 Rear Fender");
    EXPECT_EQ(calls[1].header("X-EBAY-API-CALL-NAME"), "GetItem");
    EXPECT_EQ(calls[1].header("X-EBAY-API-SITEID"), "100");
    EXPECT_EQ(ebay::required_text(ebay::load_xml(calls[1].body), "GetItemRequest/ItemID"), it.item_id);
}

TEST(AddItem, SiteIsTheCallersChoice)
{
    ebay_env env;
    ebay::item it = listable();
    ebay::add_item("t", it, 0);
    auto calls = env.server().received("/ws/api.dll");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].header("X-EBAY-API-SITEID"), "0");
    EXPECT_EQ(calls[1].header("X-EBAY-API-SITEID"), "100");   // GetItem always asks eBay Motors
}

TEST(AddItem, RefusalRaisesEbayErrorWithNoticesAndFailureFiles)
{
    // codes maps each error code to its long message as the exception holds it. notices holds a
    // prefix of each notification, in reply order, which differs from the map's ascending code
    // order.
    struct {
        const char* fixture;
        std::map<int, std::string> codes;
        std::vector<std::string> notices;   // in reply order
    } cases[] = {
        {"AddItem-failure.xml",
         {{87, "Category 35582 has subcategories. Items can only be listed in a category that has no subcategories."},
          {21916724, "At least one item compatibility entry uses a name or value that eBay does not know for this "
                     "category (Year 2011, Make Honda, Model VTX1300S). Correct or remove the entry and try again."}},
         {"At least one item", "The return policy description", "Category 35582"}},
        {"AddItem-compatibility-failure.xml",
         {{21917122, "None of the item compatibility entries matches a vehicle that eBay lists for category 33563, so "
                     "the item was not listed. Check Year, Make, Model and Submodel against the compatibility values "
                     "for this category."}},
         {"The value given for Manufacturer Part Number", "None of the item compatibility entries"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        ebay_env env;
        std::string reply = env.fixture(std::string("trading/") + c.fixture);
        env.server().script("POST", "/ws/api.dll", {200, reply, "text/xml", {}, 1});
        // The title carries XML specials. The failure request file must show them escaped, while
        // each notification's caption is the raw title.
        ebay::item it = listable("Fender & <Trim>");
        try {
            ebay::add_item("t", it, 100);
            ADD_FAILURE() << "no exception";
        } catch (const ebay::error& e) {
            EXPECT_EQ(e.errors, c.codes);
            for (const auto& [code, message] : c.codes)
                EXPECT_TRUE(e.has(code));
            EXPECT_FALSE(e.has(1));
            EXPECT_EQ(e.reply, reply);
            // The stored request begins with the declaration line, and the root element starts
            // right after the first newline.
            EXPECT_EQ(e.request.find("<AddItemRequest"), e.request.find('\n') + 1);
            EXPECT_EQ(std::string(e.what()), ebay::error::format_errors(c.codes));
        }
        auto shown = notifications(env);
        ASSERT_EQ(shown.size(), c.notices.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].caption, "Fender & <Trim>");
            EXPECT_EQ(shown[i].text.rfind(c.notices[i], 0), 0u) << shown[i].text;
        }
        EXPECT_TRUE(it.item_id.empty());
        EXPECT_EQ(env.cwd_file("last_failed_reply.xml"), reply);
        EXPECT_NE(env.cwd_file("last_failed_request.xml").find("<Title>Fender &amp; &lt;Trim&gt;</Title>"),
                  std::string::npos);
        // No read-back of an item that was not listed.
        EXPECT_EQ(env.server().received("/ws/api.dll").size(), 1u);
    }
}

TEST(AddItem, NoItemIdAndNoErrors)
{
    ebay_env env;
    // The Ack is Failure, but one entry is a warning and the other has a lowercase severity, so
    // neither counts as an error. No ebay::error can be built, and the missing ItemID is reported
    // instead. Only the warning's long message becomes a notification.
    std::string reply = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><AddItemResponse "
                        "xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Failure</Ack><Errors>"
                        "<ShortMessage>w</ShortMessage><LongMessage>Only a warning.</LongMessage>"
                        "<ErrorCode>21920214</ErrorCode><SeverityCode>Warning</SeverityCode></Errors>"
                        "<Errors><ShortMessage>x</ShortMessage><LongMessage>Odd severity.</LongMessage>"
                        "<ErrorCode>5</ErrorCode><SeverityCode>error</SeverityCode></Errors></AddItemResponse>";
    env.server().script("POST", "/ws/api.dll", {200, reply, "text/xml", {}, 1});
    ebay::item it = listable();
    try {
        ebay::add_item("t", it, 100);
        ADD_FAILURE() << "no exception";
    } catch (const ebay::error&) {
        ADD_FAILURE() << "an ebay::error without errors";
    } catch (const std::runtime_error& e) {
        // eBay's answer goes to the failure files, not into the message.
        EXPECT_EQ(std::string(e.what()),
                  "ItemId element not found: eBay's answer to the listing could not be read, so it is not known "
                  "whether the item was listed: \"Try again\" in History will not list it twice.");
    }
    auto shown = notifications(env);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Only a warning.");
    EXPECT_EQ(env.cwd_file("last_failed_reply.xml"), reply);
    EXPECT_FALSE(env.cwd_file("last_failed_request.xml").empty());
}

TEST(AddItem, ReplyThatIsNotXml)
{
    ebay_env env;
    // An HTML body is no Trading answer even with status 200. The reply still lands in the failure
    // file unchanged.
    env.server().script("POST", "/ws/api.dll", {200, "<html><body>Bad gateway", "text/html", {}, 1});
    ebay::item it = listable();
    try {
        ebay::add_item("t", it, 100);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // What was not done and why, never the page that came instead.
        EXPECT_EQ(std::string(e.what()), "eBay gave no usable answer: the item was not listed: \"Try again\" in "
                                         "History lists it.\n(it answered with what cannot be read)");
    }
    EXPECT_EQ(env.cwd_file("last_failed_reply.xml"), "<html><body>Bad gateway");
}

// What is no answer to a Trading call, whatever the call does with answers.
TEST(TradingCall, AReplyThatIsNoAnswerIsAFailure)
{
    const std::string get_item_answer = "<?xml version=\"1.0\"?><GetItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
                                        "<Ack>Success</Ack></GetItemResponse>";
    // problem is the phrase trading_reply_problem gives. A 5xx status means out of service
    // whatever the body holds, and a 302 means sent elsewhere even with a valid body. A root for
    // another call, an empty body or a SOAP fault sent with 200 cannot be read. A Failure or
    // PartialFailure without Errors is a refusal without a reason, while a Failure that lists
    // errors counts as an answer.
    const struct {
        const char* what;
        unsigned status;
        std::string reply;
        const char* problem;   // "" for an answer
    } cases[] = {
        {"an answer", 200, get_item_answer, ""},
        {"a warning", 200, "<GetItemResponse><Ack>Warning</Ack></GetItemResponse>", ""},
        {"a refusal in eBay's words", 200,
         "<GetItemResponse><Ack>Failure</Ack><Errors><ErrorCode>17</ErrorCode></Errors></GetItemResponse>", ""},
        {"HTML 503", 503, "<html><body><h1>Service Unavailable</h1></body></html>",
         "it is out of service"},
        {"a 200 of HTML", 200, "<html><body>Down for maintenance</body></html>", "it answered with what cannot be read"},
        {"a SOAP fault", 500,
         "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><soapenv:Fault>"
         "<faultstring>Internal error</faultstring></soapenv:Fault></soapenv:Body></soapenv:Envelope>",
         "it is out of service"},
        {"a SOAP fault with 200", 200,
         "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><soapenv:Fault>"
         "<faultstring>Internal error</faultstring></soapenv:Fault></soapenv:Body></soapenv:Envelope>",
         "it answered with what cannot be read"},
        {"Failure without errors", 200, "<GetItemResponse><Ack>Failure</Ack></GetItemResponse>",
         "it refused the request without saying why"},
        {"PartialFailure without errors", 200, "<GetItemResponse><Ack>PartialFailure</Ack></GetItemResponse>",
         "it refused the request without saying why"},
        {"another call's answer", 200, "<ReviseItemResponse><Ack>Success</Ack></ReviseItemResponse>",
         "it answered with what cannot be read"},
        {"a redirect", 302, get_item_answer, "it sent the request elsewhere"},
        {"nothing", 200, "", "it answered with what cannot be read"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ebay::trading_reply_problem("GetItem", c.status, c.reply), c.problem) << c.what;
    // first_words drops tags, collapses whitespace and cuts at 200 characters with "..." appended,
    // so 300 x's become 200 x's plus the dots.
    EXPECT_EQ(ebay::first_words("<html>\n<body> <h1>Service   Unavailable</h1>\n</body></html>"), "Service Unavailable");
    EXPECT_EQ(ebay::first_words(std::string(300, 'x')), std::string(200, 'x') + "...");
    // A front end's page: its scripts and styles are no words.
    EXPECT_EQ(ebay::first_words("<head><style>body{font:12px Arial}</style><script>var cfg={\"k\":1};</script></head>"
                                "<body>Blocked</body>"),
              "Blocked");
}

// An AddItem whose UUID an earlier AddItem carried: eBay refuses it with
// error 488 and names the item listed then in the error's second parameter;
// that item is the listing made. A 488 that names no item is a failure that
// says so, never an ordinary refusal (which would invite listing it again).
TEST(AddItem, ADuplicateUuidAnswerIsTheItemListedBefore)
{
    const std::string uuid = "0123456789abcdef0123456789abcdef";
    // Builds a 488 refusal from the given ErrorParameters. Only a parameter with ParamID 1 that
    // holds an item id makes the reply count as the earlier listing.
    auto duplicate = [&](const std::string& parameters) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><AddItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
               "<Ack>Failure</Ack><Errors><ShortMessage>Duplicate UUID used.</ShortMessage><LongMessage>Duplicate "
               "UUID used.</LongMessage><ErrorCode>488</ErrorCode><SeverityCode>Error</SeverityCode>" +
               parameters + "</Errors></AddItemResponse>";
    };
    const std::string first = "<ErrorParameters ParamID=\"0\"><Value>" + uuid + "</Value></ErrorParameters>";
    const struct {
        const char* what;
        std::string scripted;   // the second AddItem's reply; empty: the stand-in's own
        bool listed;
    } cases[] = {
        {"the stand-in's answer", "", true},
        {"no second parameter", duplicate(first), false},
        {"a second parameter that is no item id",
         duplicate(first + "<ErrorParameters ParamID=\"1\"><Value>see item page</Value></ErrorParameters>"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ebay_env env;
        ebay::item it = listable();
        it.uuid = uuid;
        // The first AddItem with this UUID lists normally. A repeat of the UUID with nothing
        // scripted is answered by the test server itself with a 488 that names this item.
        ASSERT_EQ(ebay::add_item("t", it, 100), ebay::add_result::listed);
        const std::string listed_id = it.item_id;
        // The scripted reply answers the second AddItem in place of the test server's own.
        if (!c.scripted.empty())
            env.server().script("POST", "/ws/api.dll", {200, c.scripted, "text/xml", {}, 1});

        ebay::item again = listable();
        again.uuid = uuid;
        if (!c.listed) {
            try {
                ebay::add_item("t", again, 100);
                ADD_FAILURE() << "no exception";
            } catch (const ebay::error&) {
                ADD_FAILURE() << "told as an ordinary refusal";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("names no item"), std::string::npos) << e.what();
            }
            EXPECT_TRUE(again.item_id.empty());
            continue;
        }
        EXPECT_EQ(ebay::add_item("t", again, 100), ebay::add_result::listed_before);
        EXPECT_EQ(again.item_id, listed_id);
        // A 488 reply carries no fees for the earlier listing, so none are recorded, yet the view
        // URL is filled in by the read-back.
        EXPECT_TRUE(again.fees.empty());
        EXPECT_EQ(again.view_url, "https://www.ebay.com/itm/" + listed_id);   // read back like a listing
        EXPECT_TRUE(env.notices.notices().empty());
        EXPECT_EQ(env.server().get("ebay/next item id"), std::to_string(std::stoll(listed_id) + 1));   // nothing new listed
    }
}

// A call that changes an item and whose answer is lost (a gateway's 502 or
// 504, a reply cut off) may have been carried out: its words say that this is
// not known. "Unavailable" (503) and calls that only read say what was not done.
// A server on 127.0.0.1 that reads each request and then ends the
// connection without a word of answer: closed, or reset.
class unanswering_server {
public:
    // Binds an ephemeral loopback port (the zeroed address asks for port 0), listens, and reads
    // the chosen port back with getsockname. On any failure it returns without starting the thread
    // and with port_ still 0, so base_url then names port 0.
    explicit unanswering_server(bool reset) : reset_(reset)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port_ = ntohs(a.sin_port);
        // The thread starts last, after fd_ and port_ are set, because serve reads fd_.
        thread_ = std::thread([this] { serve(); });
    }
    // serve sees stop_ within one 50 ms poll, or only after its current read ends, with up to 5 s
    // per wait. Destruction can block for that long.
    ~unanswering_server()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    // Handles one connection at a time and never writes a byte. The client sees its request
    // accepted, and then the connection ends.
    void serve()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                continue;
            // The whole request: its head, then as many bytes as it announces.
            std::string got;
            char buf[4096];
            for (;;) {
                // Reading stops once the head is complete and the body holds Content-Length bytes,
                // and a head without that header means no body. The search is case-sensitive and
                // takes the first match anywhere in what has arrived.
                const size_t head = got.find("\r\n\r\n");
                if (head != std::string::npos) {
                    const size_t length_at = got.find("Content-Length: ");
                    const size_t length =
                        length_at == std::string::npos ? 0 : std::stoul(got.substr(length_at + 16));
                    // For example, with the blank line found at offset 196 and Content-Length 10,
                    // reading ends once 196 + 4 + 10 = 210 bytes have arrived.
                    if (got.size() >= head + 4 + length)
                        break;
                }
                pollfd r{c, POLLIN, 0};
                // A client that stays silent for 5 s or closes its end stops the reading early,
                // and the connection is closed either way.
                if (::poll(&r, 1, 5000) <= 0)
                    break;
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                got.append(buf, static_cast<size_t>(n));
            }
            // SO_LINGER switched on with a zero timeout makes close send a reset instead of an
            // orderly shutdown.
            if (reset_) {
                const linger abort_it{1, 0};
                ::setsockopt(c, SOL_SOCKET, SO_LINGER, &abort_it, sizeof abort_it);
            }
            ::close(c);
        }
    }

    bool reset_;
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it on the test's thread while serve reads it on its own
    // thread.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(TradingCall, ALostAnswerToACallThatChangesAnItemIsNotKnown)
{
    const std::string listed = "it is not known whether the item was listed: \"Try again\" in History will not list it twice";
    const std::string revised = "it is not known whether the item was changed on eBay";
    enum class lost_by { answered, closed, reset, timed_out };
    // A status of 0 together with a lost mode means no HTTP reply arrives at all. cut_after 20
    // cuts the scripted reply after 20 bytes, and -1 sends it whole.
    const struct {
        const char* call;
        int status;
        long cut_after;
        std::string words;   // in the failure and the outage notice (if any)
        lost_by lost = lost_by::answered;   // the connection ended without an answer
    } cases[] = {
        {"AddItem", 502, -1, listed},
        {"AddItem", 504, -1, listed},
        {"AddItem", 200, 20, listed},
        {"AddItem", 503, -1, "the item was not listed"},
        {"ReviseItem", 502, -1, revised},
        {"ReviseItem", 200, 20, revised},
        {"GetItem", 502, -1, "items were not read from eBay"},
        {"AddItem", 0, -1, listed, lost_by::closed},
        {"AddItem", 0, -1, listed, lost_by::reset},
        {"ReviseItem", 0, -1, revised, lost_by::reset},
        {"AddItem", 0, -1, listed, lost_by::timed_out},
        {"ReviseItem", 0, -1, revised, lost_by::timed_out},
    };
    // A call that gets no answer in time gives up after a second here; one
    // that is answered has the usual room.
    const long receive = HttpRequest::default_receive_timeout.load();
    for (const auto& c : cases) {
        // Set on every row and restored at the end of each row and after the loop. The timeout is
        // shared static state, and leaving it at 1 would shorten the calls of later tests.
        HttpRequest::default_receive_timeout = c.lost == lost_by::timed_out ? 1 : receive;
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.status) + " cut " + std::to_string(c.cut_after) +
                     " lost " + std::to_string(static_cast<int>(c.lost)));
        ebay_env env;
        // Clears recorded outages, so each row's notices come from that row alone.
        platform::forget_outages();
        std::optional<unanswering_server> silent;
        std::optional<testing_support::stalled_server> stalled;
        if (c.lost == lost_by::timed_out) {
            stalled.emplace();
            stalled->hold("/ws/api.dll");
            // Pointing the eBay URL setting at another server sends the call there, and the
            // scripted reply below is never used.
            write_registry_string(wxString::FromUTF8(stalled->base_url()), "eBay URL");
        } else if (c.lost != lost_by::answered) {
            silent.emplace(c.lost == lost_by::reset);
            write_registry_string(wxString::FromUTF8(silent->base_url()), "eBay URL");
        }
        standin::scripted_reply reply{c.status, "<?xml version=\"1.0\"?><Response>lost</Response>", "text/xml", {}, 1};
        reply.cut_after = c.cut_after;
        env.server().script("POST", "/ws/api.dll", reply);
        std::string failure;
        try {
            ebay::call("t", c.call, "<Request/>", 100);
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& e) {
            failure = e.what();
        }
        const bool not_known = c.words.rfind("it is not known", 0) == 0;
        if (not_known) {
            // Its own sentence, or what the reply that is no answer left
            // not known.
            const std::string sentence = c.words.substr(1) + ".";
            EXPECT_NE(failure.find(sentence), std::string::npos) << failure;
            // In the seller's words, not the transfer library's.
            EXPECT_EQ(failure.find("HttpSendRequest"), std::string::npos) << failure;
        }
        std::string told;
        for (const std::string& text : env.notices.texts())
            told += text + "\n";
        // Server errors and lost connections raise an outage notice with the same words. Other
        // failures, such as a 200 that was cut short, must not raise the generic lost-connection
        // notice.
        if (c.status >= 500 || c.lost != lost_by::answered)
            EXPECT_NE(told.find(c.words), std::string::npos) << told;
        else
            EXPECT_EQ(told.find("Connection to server lost"), std::string::npos) << told;   // the caller tells it
        // Only the 503 row may tell the seller that the item was not listed.
        EXPECT_EQ(told.find("was not listed") != std::string::npos, c.words == "the item was not listed") << told;
        if (stalled) {
            EXPECT_EQ(stalled->arrived(), 1u);   // sent once, never again on its own
    }
    HttpRequest::default_receive_timeout = receive;
        }
    platform::forget_outages();
}

// Every Trading call the program makes, in an outage, names what the seller
// did not get, never the call's name or the address it was sent to.
TEST(TradingCall, AnOutageNamesWhatWasLeftUndoneNeverTheCall)
{
    const struct {
        const char* call;
        const char* words;
    } cases[] = {
        {"GetUser", "your eBay account was not read"},
        {"GeteBayDetails", "eBay's shipping services and locations were not read"},
        {"GetStore", "your eBay store's categories were not read"},
        {"GetShippingDiscountProfiles", "your shipping discount profiles were not read from eBay"},
        {"GetCategoryFeatures", "a request to eBay was not answered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        ebay_env env;
        platform::forget_outages();
        // A 502 carrying an HTML proxy page makes each call raise its outage notice.
        env.server().script("POST", "/ws/api.dll", {502, "<html>Proxy Error</html>", "text/html", {}, 1});
        if (std::string(c.call) == "GetShippingDiscountProfiles") {
            // Sent as the shipping page sends it, by itself.
            ebay::TradingRequest request("t", c.call, 100);
            request.body = "<Request/>";
            EXPECT_ANY_THROW(request.send());
        } else
            EXPECT_ANY_THROW(ebay::call("t", c.call, "<Request/>", 100));
        // The outage's notice is what the seller reads.
        std::string told;
        for (const std::string& text : env.notices.texts())
            told += text + "\n";
        EXPECT_NE(told.find(c.words), std::string::npos) << told;
        EXPECT_EQ(told.find(c.call), std::string::npos) << told;
        EXPECT_EQ(told.find("/ws/api.dll"), std::string::npos) << told;
    }
    platform::forget_outages();
}

TEST(AddItem, FailingReadBackDoesNotReportTheListingAsFailed)
{
    ebay_env env;
    // eBay lists the item, but the item it names cannot be read back.
    std::string reply = replace(env.fixture("trading/AddItem-success.xml"), "<ItemID>335207641982</ItemID>",
                                "<ItemID>110000000042</ItemID>");
    env.server().script("POST", "/ws/api.dll", {200, reply, "text/xml", {}, 1});
    ebay::item it = listable();
    it.view_url = "stale";
    it.listing_status = "stale";
    // add_item must not throw. The item keeps its new id and fees, the stale view URL and status
    // are cleared rather than kept, and one notice names the item and eBay's error.
    EXPECT_NO_THROW(ebay::add_item("t", it, 100));
    EXPECT_EQ(it.item_id, "110000000042");
    EXPECT_EQ(it.fees.size(), 2u);
    EXPECT_EQ(it.view_url, "");
    EXPECT_EQ(it.listing_status, "");
    auto texts = env.notices.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("110000000042"), std::string::npos);
    // eBay's own words, not its reply's XML.
    EXPECT_NE(texts[0].find("17: Item \"110000000042\" is invalid"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[0].find("<?xml"), std::string::npos) << texts[0];
}

TEST(AddItem, FeesSkipZeroAndIncompleteEntriesAndKeepTheLaterAmount)
{
    ebay_env env;
    // Zero fees and entries that lack a name or an amount are skipped. For the repeated BoldFee,
    // the later amount, 2.25, replaces the earlier 1.5.
    std::string reply =
        "<AddItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Success</Ack><ItemID>335207641982</ItemID>"
        "<Fees><Fee><Name>InsertionFee</Name><Fee currencyID=\"USD\">0.0</Fee></Fee>"
        "<Fee><Name>FeaturedFee</Name><Fee currencyID=\"USD\">0.35</Fee></Fee>"
        "<Fee><Name>BoldFee</Name><Fee currencyID=\"USD\">1.5</Fee></Fee>"
        "<Fee><Name>BoldFee</Name><Fee currencyID=\"USD\">2.25</Fee></Fee>"
        "<Fee><Fee currencyID=\"USD\">9.0</Fee></Fee><Fee><Name>NoAmount</Name></Fee></Fees></AddItemResponse>";
    env.server().script("POST", "/ws/api.dll", {200, reply, "text/xml", {}, 1});
    ebay::item it = listable();
    ebay::add_item("t", it, 100);
    EXPECT_EQ(it.fees, (std::map<std::string, money>{{"BoldFee", 2.25_usd}, {"FeaturedFee", 0.35_usd}}));
    EXPECT_EQ(it.view_url, "https://www.ebay.com/itm/335207641982");
}

TEST(ReviseItem, RequestBytes)
{
    // A default money sends no StartPrice and a null sku sends no SKU, while an empty sku sends an
    // empty SKU element. Prices are written to the cent with no trailing zeros or exponent.
    struct {
        money price;
        const char* sku;
        const char* item;
    } cases[] = {
        {money(), nullptr, "<Item><ItemID>335207641982</ItemID></Item>"},
        {45.5_usd, nullptr, "<Item><ItemID>335207641982</ItemID><StartPrice>45.5</StartPrice></Item>"},
        {1000000_usd, "", "<Item><ItemID>335207641982</ItemID><StartPrice>1000000</StartPrice><SKU></SKU></Item>"},
        {12.34_usd, "PW&<1>", "<Item><ItemID>335207641982</ItemID><StartPrice>12.34</StartPrice><SKU>PW&amp;&lt;1&gt;</SKU></Item>"},
        // Every cent a price box takes (a float sent 12345.7 and 21474836).
        {12345.67_usd, nullptr, "<Item><ItemID>335207641982</ItemID><StartPrice>12345.67</StartPrice></Item>"},
        {21474836.47_usd, nullptr, "<Item><ItemID>335207641982</ItemID><StartPrice>21474836.47</StartPrice></Item>"},
    };
    for (const auto& c : cases) {
        ebay_env env;
        ebay::revise_item("t", "335207641982", c.price, c.sku);   // the reply's warning is ignored
        auto calls = env.server().received("/ws/api.dll");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].header("X-EBAY-API-CALL-NAME"), "ReviseItem");
        EXPECT_EQ(calls[0].header("X-EBAY-API-SITEID"), "100");
        // Unlike AddItem, the whole body is one line after the declaration, with no ErrorLanguage
        // or WarningLevel, and VerifyOnly false follows the Item.
        EXPECT_EQ(calls[0].body, std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ReviseItemRequest "
                                             "xmlns=\"urn:ebay:apis:eBLBaseComponents\">") +
                                     c.item + "<VerifyOnly>false</VerifyOnly></ReviseItemRequest>");
        EXPECT_TRUE(env.notices.notices().empty());
    }
}

TEST(ReviseItem, ErrorRaisesAndWritesFailureFiles)
{
    ebay_env env;
    try {
        // The test server does not know item 999 and answers with error 17, so the call throws and
        // both failure files are written.
        ebay::revise_item("t", "999", 10_usd, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ebay::error& e) {
        EXPECT_TRUE(e.has(17));
        EXPECT_NE(e.request.find("<ItemID>999</ItemID>"), std::string::npos);
    }
    EXPECT_NE(env.cwd_file("last_failed_request.xml").find("<ItemID>999</ItemID>"), std::string::npos);
    EXPECT_NE(env.cwd_file("last_failed_reply.xml").find("<ErrorCode>17</ErrorCode>"), std::string::npos);
}

TEST(ReviseItem, ChangesWhatGetItemReads)
{
    ebay_env env;
    ebay::item listed = listable();
    ebay::add_item("t", listed, 100);
    // A default money leaves the price unchanged, so only the SKU is revised, and a fresh GetItem
    // reads it back.
    ebay::revise_item("t", listed.item_id, money(), "NEW-7");
    ebay::item read;
    read.item_id = listed.item_id;
    ebay::get_item("t", read);
    EXPECT_EQ(read.sku, "NEW-7");
}

TEST(ParseItem, Table)
{
    testing_support::temp_home home;   // the failure files and the loader leave the reply in its folder
    const std::string fixture = testing_support::ebay_reply("trading/GetItem.xml");
    const std::string error_reply =
        "<GetItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Failure</Ack><Errors><ShortMessage>x"
        "</ShortMessage><LongMessage>Item not found.</LongMessage><ErrorCode>17</ErrorCode><SeverityCode>Error"
        "</SeverityCode></Errors></GetItemResponse>";
    // Removing the required ListingStatus checks that a missing element leaves the item untouched.
    const std::string no_status = replace(fixture, "<ListingStatus>Active</ListingStatus>", "");

    // A new, empty item takes everything the reply has.
    ebay::item fresh;
    ebay::parse_item(fixture, fresh);
    EXPECT_EQ(fresh.view_url, "https://www.ebay.com/itm/335207641982");
    EXPECT_EQ(fresh.title, "Honda VTX1300 Rear Fender With Chrome Trim OEM 2004-2008 Used");
    EXPECT_EQ(fresh.item_id, "335207641982");
    EXPECT_EQ(fresh.listing_status, "Active");
    EXPECT_EQ(fresh.sku, "CF-2291-FND-R");
    ASSERT_EQ(fresh.pictures.size(), 1u);
    EXPECT_EQ(fresh.pictures[0], "https://i.ebayimg.com/00/s/MTIwMFgxNjAw/z/Pb6AAeSwz4Unr2Tk/$_10.JPG?set_id=880000500F");

    // An item that has its own title, id, SKU and pictures keeps them; the status is replaced.
    ebay::item own;
    own.title = "Mine";
    own.item_id = "335207641982";
    own.sku = "MY-SKU";
    own.pictures = {"a", "b"};
    own.listing_status = "Completed";
    ebay::parse_item(fixture, own);
    EXPECT_EQ(own.title, "Mine");
    EXPECT_EQ(own.sku, "MY-SKU");
    EXPECT_EQ(own.pictures, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(own.listing_status, "Active");
    EXPECT_EQ(own.view_url, "https://www.ebay.com/itm/335207641982");

    // An error reply for a known id raises eBay's errors in eBay's words
    // (never the raw reply); a reply without an item or an error raises
    // with the reply. For an item without id neither changes anything.
    const std::string warning_reply =
        replace(replace(error_reply, "<SeverityCode>Error", "<SeverityCode>Warning"), "<Ack>Failure", "<Ack>Warning");
    // With an id set, an error reply throws ebay::error whose message is code and long message,
    // and view_url stays empty. The warning reply has no ViewItemURL, so it throws a missing
    // element instead and saves the reply in the failure file.
    ebay::item known;
    known.item_id = "17";
    try {
        ebay::parse_item(error_reply, known);
        ADD_FAILURE() << "no exception";
    } catch (const ebay::error& e) {
        EXPECT_EQ(std::string(e.what()), "17: Item not found.");
        EXPECT_TRUE(e.has(17));
    }
    EXPECT_EQ(known.view_url, "");
    try {
        ebay::parse_item(warning_reply, known);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "ViewItemURL element not found: eBay's answer about item 17 "
                                         "could not be read, so its page address is not known.");
        EXPECT_EQ(testing_support::read_file(home.path() + "/cwd/last_failed_reply.xml"), warning_reply);
    }
    for (const std::string* reply : {&error_reply, &warning_reply}) {
        ebay::item unknown;
        unknown.title = "t";
        EXPECT_NO_THROW(ebay::parse_item(*reply, unknown));
        EXPECT_EQ(unknown.title, "t");
        EXPECT_EQ(unknown.view_url, "");
        EXPECT_EQ(unknown.listing_status, "");
    }

    // A required element missing: nothing half-read is kept.
    ebay::item partial;
    // The missing element is detected before any field is assigned, so view_url and title stay
    // empty even though the fixture holds both.
    EXPECT_THROW(ebay::parse_item(no_status, partial), ebay::missing_element);
    EXPECT_EQ(partial.view_url, "");
    EXPECT_EQ(partial.title, "");

    ebay::item broken;
    broken.item_id = "1";
    // Text that is not XML throws even for an item that has an id.
    EXPECT_THROW(ebay::parse_item("not xml", broken), std::runtime_error);
}

TEST(GetItem, SynchronousKeepsTitleAndReplacesStatus)
{
    ebay_env env;
    ebay::item it;
    it.item_id = "335207641982";
    it.title = "Already named";
    it.listing_status = "Ended";
    // Sends a single GetItem whose body is one line with WarningLevel High and no ErrorLanguage.
    // The title already set is kept, while the status is replaced.
    ebay::get_item("t", it);
    EXPECT_EQ(it.title, "Already named");
    EXPECT_EQ(it.listing_status, "Active");
    auto calls = env.server().received("/ws/api.dll");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].body, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GetItemRequest "
                             "xmlns=\"urn:ebay:apis:eBLBaseComponents\"><WarningLevel>High</WarningLevel>"
                             "<ItemID>335207641982</ItemID></GetItemRequest>");
}

TEST(GetItem, EscapedSkuRoundTrip)
{
    ebay_env env;
    ebay::item listed = listable();
    listed.sku = "A&<>\"B";
    // The SKU holds XML specials and a double quote. It must survive escaping in AddItem and
    // unescaping in the GetItem parse unchanged.
    ebay::add_item("t", listed, 100);
    ebay::item read;
    read.item_id = listed.item_id;
    ebay::get_item("t", read);
    EXPECT_EQ(read.sku, "A&<>\"B");
    EXPECT_EQ(read.title, listed.title);
}
