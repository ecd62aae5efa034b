/*
 * Builds every request the program sends to eBay and judges the replies. resolve picks the
 * destination: eBay's real host for the service, or the parsed "eBay URL" setting, which then
 * stands in for every service. aim writes that destination into an HttpRequest, and address
 * formats it for a browser. TradingRequest and RestRequest add their header lines through
 * header_line and install a door that judges each reply. call sends a Trading call with the door
 * cleared and judges the reply itself, writing failure files and raising an outage or an
 * unusable-reply error.
 */
#include "ebay/request.h"

#include "core/settings.h"
#include "platform/noanswerwords.h"
#include "platform/replywords.h"
#include "platform/failurefiles.h"
#include "platform/httprequest.h"
#include "platform/outages.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cctype>
#include <set>
#include <stdexcept>

namespace ebay {

namespace {

// A parsed destination; the defaults stand for TLS on port 443 with no path prefix.
struct base {
    std::string host;
    int port = 443;
    bool secure = true;
    std::string prefix;   // "" or "/something" without a trailing slash
};

base parse_ebay_url(const std::string& url)
{
    base b;
    std::string rest;
    auto starts = [&](const char* scheme) {
        const std::string s = scheme;
        if (url.size() < s.size())
            return false;
        for (size_t i = 0; i < s.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != s[i])
                return false;
        rest = url.substr(s.size());
        return true;
    };
    if (starts("https://")) {
        b.secure = true;
        b.port = 443;
    } else if (starts("http://")) {
        b.secure = false;
        b.port = 80;
    } else {
        throw std::runtime_error("The setting \"eBay URL\" is not an http(s) address: " + url);
    }
    // Without a slash, substr(0, npos) takes the whole rest as the authority and the prefix stays
    // empty.
    const size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) {
        b.prefix = rest.substr(slash);
        // Trailing slashes are dropped because every path begins with "/"; "/api//" becomes
        // "/api", and "/" becomes "".
        while (!b.prefix.empty() && b.prefix.back() == '/')
            b.prefix.pop_back();
    }
    std::string port;
    // A bracketed host is stored without its brackets, and a port is read only when ':' comes
    // right after ']'.
    if (!authority.empty() && authority[0] == '[') {   // [IPv6]:port
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            throw std::runtime_error("The setting \"eBay URL\" is not an http(s) address: " + url);
        b.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            port = authority.substr(close + 2);
    } else {
        // The last colon separates the port; with none, substr(0, npos) keeps the whole authority
        // as the host. "host:" leaves the port text empty, so the scheme's default port stays.
        const size_t colon = authority.rfind(':');
        b.host = authority.substr(0, colon);
        if (colon != std::string::npos)
            port = authority.substr(colon + 1);
    }
    if (!port.empty()) {
        int p = 0;
        // Checking p before each step keeps it at most 65535 before the multiply, so it cannot
        // overflow int. "70000" passes the loop and is caught by the range check below; "0" is
        // caught there too.
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c)) || p > 65535)
                throw std::runtime_error("The setting \"eBay URL\" has an invalid port: " + url);
            p = p * 10 + (c - '0');
        }
        if (p <= 0 || p > 65535)
            throw std::runtime_error("The setting \"eBay URL\" has an invalid port: " + url);
        b.port = p;
    }
    if (b.host.empty())
        throw std::runtime_error("The setting \"eBay URL\" has no host: " + url);
    return b;
}

// Reads the setting on every call, so a changed "eBay URL" applies to the next request. When it is
// set, all services go to the same base and differ only by path.
base resolve(service s)
{
    const std::string url = get_ebay_url();
    if (url.empty())
        return base{host_name(s), 443, true, {}};
    return parse_ebay_url(url);
}

std::string without_line_breaks(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

}

const char* host_name(service s)
{
    switch (s) {
    case service::api: return "api.ebay.com";
    case service::identity: return "apiz.ebay.com";
    case service::media: return "apim.ebay.com";
    case service::auth: return "auth.ebay.com";
    case service::web: return "www.ebay.com";
    case service::soa: return "svcs.ebay.com";
    }
    return "api.ebay.com";
}

// server_name "eBay" is the name that call later passes to the outage functions together with
// server_address(request).
void aim(HttpRequest& request, service s, const std::string& path)
{
    const base b = resolve(s);
    request.host = b.host;
    request.port = b.port;
    request.secure = b.secure;
    request.path = b.prefix + path;
    request.server_name = "eBay";
}

std::string address(service s, const std::string& path)
{
    const base b = resolve(s);
    std::string host = b.host.find(':') != std::string::npos ? "[" + b.host + "]" : b.host;
    std::string out = (b.secure ? "https://" : "http://") + host;
    if (b.port != (b.secure ? 443 : 80))
        out += ":" + std::to_string(b.port);
    return out + b.prefix + path;
}

std::string header_line(const std::string& name_and_separator, const std::string& value)
{
    return name_and_separator + without_line_breaks(value) + "\r\n";
}

namespace {

// What is left undone when a Trading call gets no answer, for the outage's
// notice: in the seller's words, never the call's name.
std::string call_not_done(const std::string& call_name)
{
    if (call_name == "GetItem")
        return "items were not read from eBay";
    if (call_name == "ReviseItem")
        return "items were not changed on eBay";
    if (call_name == "AddItem")
        return "the item was not listed: \"Try again\" in History lists it";
    if (call_name == "GetUser")
        return "your eBay account was not read";
    if (call_name == "GeteBayDetails")
        return "eBay's shipping services and locations were not read";
    if (call_name == "GetStore")
        return "your eBay store's categories were not read";
    if (call_name == "GetShippingDiscountProfiles")
        return "your shipping discount profiles were not read from eBay";
    return "a request to eBay was not answered";
}

}

// A null call_name is treated as "" throughout. The door's lambda copies the name into a
// std::string, so the door does not depend on the caller's pointer living on.
TradingRequest::TradingRequest(const std::string& token, const char* call_name, int site_id)
    : HttpRequest(std::string(), std::string(), true)
{
    aim(*this, service::api, "/ws/api.dll");
    // The token and the configured IDs go through header_line, so a line break in any of them
    // cannot start a header line of its own.
    headers = header_line("X-EBAY-API-SITEID:", std::to_string(site_id)) +
              "X-EBAY-API-COMPATIBILITY-LEVEL: 887\r\n" +
              header_line("X-EBAY-API-CALL-NAME:", call_name ? call_name : "") +
              header_line("X-EBAY-API-IAF-TOKEN: ", token) +
              header_line("X-EBAY-API-DEV-NAME: ", get_ebay_dev_id()) +
              header_line("X-EBAY-API-APP-NAME: ", get_ebay_app_id()) +
              header_line("X-EBAY-API-CERT-NAME: ", get_ebay_cert_id());
    not_done = call_not_done(call_name ? call_name : "");
    // The Trading door: a reply is the call's answer or none.
    door = [call = std::string(call_name ? call_name : "")](unsigned status, const std::string& reply) {
        return trading_reply_problem(call.c_str(), status, reply);
    };
}

std::string first_words(const std::string& reply)
{
    return platform::reply_is_json(reply) ? std::string(platform::unreadable_answer_words)
                                          : platform::folded_words(reply);
}

// The checks run in order: status, then XML and its root element, then Ack. For "GetItem" the root
// must be "GetItemResponse". A Failure or PartialFailure that does carry Errors counts as an
// answer, and the caller reads those errors.
std::string trading_reply_problem(const char* call_name, unsigned status, const std::string& reply)
{
    const std::string response = std::string(call_name ? call_name : "") + "Response";
    if (status < 200 || status > 299)
        return platform::no_answer_words(status);
    pugi::xml_document doc;
    if (!doc.load_buffer(reply.data(), reply.size(), pugi::parse_default, pugi::encoding_utf8) ||
        std::string(doc.document_element().name()) != response)
        return platform::unreadable_words;
    const std::string ack = doc.document_element().child_value("Ack");
    if ((ack == "Failure" || ack == "PartialFailure") && !doc.select_node("//Errors"))
        return "it refused the request without saying why";
    return {};
}

namespace {

// What is not known when a call that changes an item may have been carried
// out although its answer was lost.
std::string call_not_known(const std::string& call_name)
{
    // Only AddItem and ReviseItem get words; for every other call the result is empty, so call
    // never takes its "not known" branches for them.
    if (call_name == "AddItem")
        return "it is not known whether the item was listed: \"Try again\" in History will not list it twice";
    if (call_name == "ReviseItem")
        return "it is not known whether the item was changed on eBay";
    return {};
}

// The words as a sentence of their own: a capital first, a full stop last.
std::string sentence_of(std::string words)
{
    // Example: "it is not known whether..." becomes "It is not known whether....". Empty words
    // give just ".".
    if (!words.empty())
        words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
    return words + ".";
}

}

// The caller's not_done replaces the call's own words only when it is non-empty.
std::string call(const std::string& token, const char* call_name, const std::string& body, int site_id,
                 const std::string& not_done)
{
    const std::string name = call_name ? call_name : "";
    TradingRequest request(token, call_name, site_id);
    request.body = body;
    request.not_done = not_done.empty() ? call_not_done(name) : not_done;
    request.not_known = call_not_known(name);
    // The call reads its replies itself (below), the outcome of a cut one
    // included, and tells it in its one message.
    request.door = nullptr;
    request.quiet = true;
    std::string reply;
    try {
        reply = request.send();
    } catch (const std::exception& e) {
        // No answer to a call that changes an item, after it may have
        // reached eBay: the seller reads what is not known, as for a lost
        // answer below.
        if (request.not_known.empty() || !request.lost_on_the_way())
            throw;
        platform::write_failure_files(body, {});
        const auto* outage = dynamic_cast<const platform::unreachable_error*>(&e);
        throw platform::unreachable_error(
            name + " failed: no answer came from eBay.\n" + sentence_of(request.not_known),
            platform::outage_text(request.server_name, server_address(request), request.not_known, {}),
            outage && outage->began());
    }
    const unsigned status = request.status_code();
    std::string problem = trading_reply_problem(call_name, status, reply);
    // A reply that reads as an answer but whose transfer broke off is still refused.
    if (problem.empty() && request.broke_off())
        problem = platform::broke_off_words;
    if (problem.empty())
        return reply;
    platform::write_failure_files(body, reply, platform::status_line(status, request.status_text().utf8_string()));
    const bool out_of_service = status >= 500 && status <= 599;
    // A gateway's error (502, 504, any 5xx but "unavailable", 503) or a reply
    // cut off does not prove that eBay did not carry the call out.
    const bool unknown = !request.not_known.empty() && (request.broke_off() || (out_of_service && status != 503));
    std::string text = name + " failed: " + platform::said_of("eBay", problem) + ".";
    if (unknown)
        text += "\n" + sentence_of(request.not_known);
    // eBay out of service is an outage like an unreachable eBay.
    if (out_of_service) {
        // This records the outage of eBay and returns whether it began now, which the raised error
        // carries.
        const bool began = platform::server_unreachable(request.server_name, server_address(request),
                                                        unknown ? request.not_known : request.not_done,
                                                        platform::no_answer_sentence(status));
        throw platform::unreachable_error(
            text,
            platform::outage_text(request.server_name, server_address(request),
                                  unknown ? request.not_known : request.not_done, {}),
            began);
    }
    // Any other reply that is no answer is told as every door tells one:
    // which server, what was not done (or is not known) and why, never the
    // reply itself (the failure files keep it).
    if (unknown)
        request.not_done = request.not_known;
    throw platform::unusable_reply(request, problem);
}

void expect_rest_json(HttpRequest& request, std::initializer_list<unsigned> read_by_reader)
{
    expect_rest_json(request, read_by_reader, {});
}

void expect_rest_json(HttpRequest& request, std::initializer_list<unsigned> read_by_reader, rest_shape shape)
{
    // Parsing with exceptions off leaves j discarded on bad JSON instead of throwing. A refusal
    // appends the first error's longMessage, or else its message. Example: 404 with
    // {"errors":[{"message":"Not found"}]} gives the status words + ": Not found".
    request.door = [read = std::set<unsigned>(read_by_reader), shape = std::move(shape)](unsigned status,
                                                                                         const std::string& reply) {
        const nlohmann::json j = nlohmann::json::parse(reply, nullptr, false);
        if ((status < 200 || status > 299) && !read.count(status)) {
            std::string message;
            if (j.is_object() && j.contains("errors") && j["errors"].is_array() && !j["errors"].empty()) {
                const nlohmann::json& e = j["errors"][0];
                for (const char* key : {"longMessage", "message"})
                    if (message.empty() && e.is_object() && e.contains(key) && e[key].is_string())
                        message = e[key].get<std::string>();
            }
            return platform::no_answer_words(status) + (message.empty() ? "" : ": " + message);
        }
        // 204 with an empty body is accepted even though an empty body is not JSON.
        if (status == 204 && reply.empty())
            return std::string();
        // A reply whose first non-blank character is '<' is taken for a web page.
        if (j.is_discarded()) {
            const size_t first = reply.find_first_not_of(" \t\r\n");
            return std::string(first != std::string::npos && reply[first] == '<' ? "a web page came instead of the answer"
                                                                                  : "the answer is not JSON");
        }
        // Statuses listed for the reader reach the shape too, so the shape is told the status.
        return shape ? shape(status, j) : std::string();
    };
}

// The token goes only into the Authorization line, which is the first header line. A reader that
// needs reader statuses or a shape calls expect_rest_json again, which replaces this door.
RestRequest::RestRequest(service s, const std::string& path, const std::string& token)
    : HttpRequest(std::string(), std::string(), true)
{
    aim(*this, s, path);
    headers = header_line("Authorization: Bearer ", token);
    // The REST door: a reader that reads more (eBay's refusals, a shape)
    // sets its own.
    expect_rest_json(*this);
}

std::string soa_header_lines(const std::string& operation)
{
    return header_line("X-EBAY-SOA-OPERATION-NAME: ", operation) +
           "X-EBAY-SOA-SERVICE-VERSION:1.11.0\r\n"
           "X-EBAY-SOA-GLOBAL-ID:EBAY-MOTOR\r\n"
           "X-EBAY-SOA-REQUEST-DATA-FORMAT:XML\r\n" +
           header_line("X-EBAY-SOA-SECURITY-APPNAME: ", get_ebay_app_id());
}

}
