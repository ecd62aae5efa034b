#pragma once
// The frame of every request the program sends to eBay: where it goes, and
// the fixed header lines of Trading, REST and SOA requests.
//
// Where: the setting "eBay URL". Empty means eBay's real hosts over TLS on
// port 443; a base URL such as "http://127.0.0.1:8765" (optionally with a
// path prefix) sends every eBay request there, with its usual path.
#include "platform/httprequest.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <initializer_list>
#include <string>

namespace ebay {

// eBay's hosts.
enum class service {
    api,        // "api.ebay.com": Trading, Taxonomy, Browse, Sell, OAuth tokens
    identity,   // "apiz.ebay.com": Commerce Identity
    media,      // "apim.ebay.com": Commerce Media (pictures, video)
    auth,       // "auth.ebay.com": the OAuth consent page
    web,        // "www.ebay.com": web pages (search, items)
    soa,        // "svcs.ebay.com": SOA services
};

// eBay's real host name of a service.
const char* host_name(service s);

// Points a request at a service: sets host, port, secure and path (path
// begins with "/" and may carry a query). Throws std::runtime_error when
// "eBay URL" is set to something that is not an http(s) URL.
void aim(HttpRequest& request, service s, const std::string& path);

// The full address of a path on a service, for the browser.
std::string address(service s, const std::string& path);

// One header line "Name: value\r\n"; line breaks in the value are dropped, so
// a value can never add a header line of its own.
std::string header_line(const std::string& name_and_separator, const std::string& value);

// A Trading call: POST to "/ws/api.dll" on the API host, cache bypassed, with
// these header lines in this order:
//   X-EBAY-API-SITEID:<site>            (no blank after the colon)
//   X-EBAY-API-COMPATIBILITY-LEVEL: 887
//   X-EBAY-API-CALL-NAME:<call>         (no blank after the colon)
//   X-EBAY-API-IAF-TOKEN: <token>
//   X-EBAY-API-DEV-NAME: <"eBay Dev ID">
//   X-EBAY-API-APP-NAME: <"eBay App ID">
//   X-EBAY-API-CERT-NAME: <"eBay Cert ID">
// The caller sets the body. The token travels only in its header. Its replies
// pass the Trading door (trading_reply_problem).
class TradingRequest : public HttpRequest {
public:
    TradingRequest(const std::string& token, const char* call_name, int site_id);
};

// Sends a Trading call synchronously and returns the reply as received when
// it is an answer to the call (trading_reply_problem); otherwise raises
// platform::reply_error in the words of every door (platform::unusable_reply:
// what was not done, and the problem; never the reply's own words), after
// writing the failure files; a status of 5xx (eBay out of
// service) is an outage of eBay (platform/outages.h) and raises
// platform::unreachable_error. For AddItem and ReviseItem, whose call eBay
// may have carried out although its answer was lost (a status of 5xx but
// 503, a reply cut off, a transfer that broke off after it began), the
// failure and the outage's notice say that the outcome is not known. An
// answer may still carry eBay's Errors: the caller reads them.
// Transport failures raise HttpRequest's errors. `not_done`: what is left
// undone when eBay cannot be reached, for the outage's notice (empty: the
// call's own words, "items were not read from eBay").
std::string call(const std::string& token, const char* call_name, const std::string& body, int site_id,
                 const std::string& not_done = {});

// Why a reply with this HTTP status is no answer to the Trading call, in the
// seller's words (platform/noanswerwords.h: never the status or the reply);
// empty when it is one. No answer: a status outside 200-299, a body that is not
// XML or whose root element is not the call's response element
// ("GetItemResponse" for "GetItem"), and an Ack of Failure or PartialFailure
// without any Errors element.
std::string trading_reply_problem(const char* call_name, unsigned status, const std::string& reply);

// The start of a reply for a message: markup left out, blanks collapsed, at
// most 200 bytes ("..." after a cut, never inside a character), a page's
// scripts and styles left out; a JSON document is not quoted
// (platform/replywords.h).
std::string first_words(const std::string& reply);

// The door of eBay's REST replies (HttpRequest::door): an answer has a
// status of 2xx, or one of `read_by_reader` (the token endpoint's 400 that
// names a refused grant), and is JSON (or empty with 204). A refusal names
// eBay's own message when its reply carries one.
void expect_rest_json(HttpRequest& request, std::initializer_list<unsigned> read_by_reader = {});
// The same, and the JSON must be in the shape its reader expects: `shape`
// says, given the status and the document, why it is not (empty: it is).
using rest_shape = std::function<std::string(unsigned status, const nlohmann::json& reply)>;
void expect_rest_json(HttpRequest& request, std::initializer_list<unsigned> read_by_reader, rest_shape shape);

// A REST request to the API, identity or media host, cache bypassed, with
// "Authorization: Bearer <token>" as its first header line; add further lines
// to headers, set verb and body as the call needs. Its replies pass the REST
// door (expect_rest_json without statuses of its reader's own: a reader that
// reads eBay's refusals or checks a shape calls expect_rest_json itself).
class RestRequest : public HttpRequest {
public:
    RestRequest(service s, const std::string& path, const std::string& token);
};

// The SOA header lines in their order: "X-EBAY-SOA-OPERATION-NAME: <op>",
// "X-EBAY-SOA-SERVICE-VERSION:1.11.0", "X-EBAY-SOA-GLOBAL-ID:EBAY-MOTOR",
// "X-EBAY-SOA-REQUEST-DATA-FORMAT:XML", "X-EBAY-SOA-SECURITY-APPNAME: <app id>".
std::string soa_header_lines(const std::string& operation);

}
