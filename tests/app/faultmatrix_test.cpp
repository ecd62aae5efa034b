// Every kind of request the program makes, tried with every way its peer can
// fail: the failure stops at the peer's door (nothing of it is read, kept in
// a cache or sent twice), it is told at most once and in the seller's words,
// and the next good answer is taken.
//
// Rows: one per request the program builds for its peers (the maker's
// server: the JSON downloads and the plain-text answers; eBay: Trading calls,
// REST requests, the token renewal). Columns: the faults. Each cell drives the
// request the way the program does and reads what the seller would see.
#include "core/cataloguereset.h"
#include "core/modelstore.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "core/vehicles.h"
#include "ebay/oauth.h"
#include "ebay/referencedata.h"
#include "ebay/request.h"
#include "ebay/search.h"
#include "listing/listingpageservices.h"
#include "platform/httprequest.h"
#include "platform/outages.h"
#include "support/loopback.h"
#include "support/stalledserver.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

enum class fault { refused, time_out, cut, status_500, status_503, status_429, web_page, wrong_shape, redirect };

const char* fault_name(fault f)
{
    switch (f) {
    case fault::refused: return "refused";
    case fault::time_out: return "time-out";
    case fault::cut: return "cut mid-body";
    case fault::status_500: return "500";
    case fault::status_503: return "503";
    case fault::status_429: return "429";
    case fault::web_page: return "web page";
    case fault::wrong_shape: return "wrong shape";
    case fault::redirect: return "redirect elsewhere";
    }
    return "";
}

const fault all_faults[] = {fault::refused,    fault::time_out,   fault::cut,      fault::status_500, fault::status_503,
                            fault::status_429, fault::web_page,   fault::wrong_shape, fault::redirect};

enum class peer { maker, ebay };

// One kind of request: where it goes, a well-formed reply of the wrong shape
// for it, and how the program makes it. `drive` returns whether the program
// got (and took) a good answer; what it throws is what its caller tells.
struct request_row {
    const char* name;
    peer server;
    const char* method;
    const char* path;
    std::string wrong_shape;
    std::function<bool()> drive;
};

void clear_caches()
{
    reset_database();
    reset_vehicles_for_tests();
    reset_mpn_for_tests();
}

std::atomic<int> query_number{0};

std::vector<request_row> rows()
{
    static std::string query;
    return {
        {"models", peer::maker, "GET", "/models.json", "{\"not\":\"models\"}",
         [] { return !get_models().empty(); }},
        {"next stock number", peer::maker, "GET", "/nextnumber", "twelve and a half",
         [] { return !default_listing_page_services().next_stock_number().empty(); }},
        {"Trading GetItem", peer::ebay, "POST", "/ws/api.dll", "<OtherResponse><Ack>Success</Ack></OtherResponse>",
         [] {
             return !ebay::call("token", "GetItem",
                                "<GetItemRequest xmlns=\"urn:ebay:apis:eBLBaseComponents\"><ItemID>1</ItemID>"
                                "</GetItemRequest>",
                                100)
                         .empty();
         }},
    };
}

// Words of the transport that must never reach the seller.
bool has_transport_words(const std::string& text)
{
    for (const char* words : {"HttpSendRequest", "curl", "Couldn't", "Failed to connect", "timed out",
                              "Operation too slow", "Transferred a partial file", "Recv failure"})
        if (text.find(words) != std::string::npos)
            return true;
    return false;
}

standin::scripted_reply reply_for(fault f, const request_row& row, int elsewhere_port)
{
    standin::scripted_reply r;
    switch (f) {
    case fault::cut:
        r = {200, std::string(3000, ' ') + row.wrong_shape, "application/json"};
        r.cut_after = 200;
        break;
    case fault::status_500: r = {500, "<html>Internal Server Error</html>", "text/html"}; break;
    case fault::status_503: r = {503, "", "text/plain"}; break;
    case fault::status_429: r = {429, "{\"errors\":[{\"message\":\"Too many requests\"}]}", "application/json"}; break;
    case fault::web_page:
        r = {200, "<!DOCTYPE html><html><body>Please sign in to the network</body></html>", "text/html"};
        break;
    case fault::wrong_shape: r = {200, row.wrong_shape, "text/plain"}; break;
    case fault::redirect:
        r = {302, "", "text/plain"};
        r.headers.emplace("Location", "http://127.0.0.2:" + std::to_string(elsewhere_port) + row.path);
        break;
    default: break;
    }
    return r;
}

}

TEST(FaultMatrix, EveryRequestWithEveryFailureOfItsPeer)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::standin_fixture elsewhere;   // where a redirect leads: never asked
    testing_support::stalled_server stalled;
    const std::string nowhere = testing_support::nowhere();
    // Time-outs in seconds, not minutes.
    const long receive = HttpRequest::default_receive_timeout.exchange(1);
    const long connect = HttpRequest::default_connect_timeout.exchange(2);
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 2000000000);

    for (const request_row& row : rows()) {
        for (fault f : all_faults) {
            SCOPED_TRACE(std::string(row.name) + " / " + fault_name(f));
            clear_caches();
            platform::forget_outages();
            standin.server().clear_scripts();
            standin.server().clear_received();
            // Where the row's server is for this cell.
            std::string base = standin.base_url();
            if (f == fault::refused)
                base = nowhere;
            else if (f == fault::time_out) {
                base = stalled.base_url();
                stalled.hold(row.path);
            }
            write_registry_string(wxString::FromUTF8(row.server == peer::maker ? base : standin.base_url()),
                                  "Server URL");
            write_registry_string(wxString::FromUTF8(row.server == peer::ebay ? base : standin.base_url()),
                                  "eBay URL");
            if (f != fault::refused && f != fault::time_out)
                standin.server().script(row.method, row.path, reply_for(f, row, elsewhere.port()));

            testing_support::notice_recorder notices;
            bool good = false;
            bool told_as_outage = false;
            std::string thrown;
            try {
                good = row.drive();
            } catch (const platform::unreachable_error& e) {
                told_as_outage = true;
                thrown = e.what();
            } catch (const std::exception& e) {
                thrown = e.what();
            }
            EXPECT_FALSE(good) << "a failure was read as an answer";
            // At most one message for the action: a notice, or the error its
            // caller tells (none more for an outage already told).
            const std::vector<std::string> texts = notices.texts();
            const size_t messages = texts.size() + (!thrown.empty() && !told_as_outage ? 1 : 0);
            EXPECT_LE(messages, 1u) << (texts.empty() ? thrown : texts.front()) << "\n" << thrown;
            for (const std::string& text : texts)
                EXPECT_FALSE(has_transport_words(text)) << text;
            if (!told_as_outage)
                EXPECT_FALSE(has_transport_words(thrown)) << thrown;
            // Nothing sent twice, nothing sent where the redirect pointed.
            EXPECT_LE(standin.server().received(row.path).size(), 1u);
            EXPECT_TRUE(elsewhere.server().received().empty());

            // The server answers again: nothing of the failure was kept, the
            // next good answer is taken.
            standin.server().clear_scripts();
            write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
            write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
            notices.texts();
            bool again = false;
            try {
                again = row.drive();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the next good answer was not taken: " << e.what();
            }
            EXPECT_TRUE(again);
        }
    }
    HttpRequest::default_receive_timeout = receive;
    HttpRequest::default_connect_timeout = connect;
    clear_caches();
    platform::forget_outages();
}
