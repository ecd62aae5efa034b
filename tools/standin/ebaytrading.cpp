// The stand-in's eBay Trading interface: POST "/ws/api.dll", dispatched by
// the call name. This module answers the reference-data calls and GetUser
// from the demo catalogue's eBay replies; other modules add their calls with
// add_trading_call.
#include "standin/ebay.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace standin {

namespace {

// Function-local statics are built on first use, so modules can register calls in any order
// without depending on when static objects are initialized.
std::mutex& calls_mutex()
{
    static std::mutex m;
    return m;
}

// Keyed by lower of the call name; registering a name again replaces its handler.
std::map<std::string, trading_handler>& calls()
{
    static std::map<std::string, trading_handler> handlers;
    return handlers;
}

// Returns a copy of the handler, or an empty one for an unknown name, so the handler runs after
// the lock is released.
trading_handler find_call(const std::string& name)
{
    std::lock_guard lock(calls_mutex());
    auto it = calls().find(lower(name));
    return it == calls().end() ? trading_handler() : it->second;
}

// Answers a call from a fixture file.
trading_handler from_fixture(const std::string& file)
{
    // file is captured by value, so the handler keeps its own copy; the path is always under
    // ebay/trading/.
    return [file](server& s, const httplib::Request&, httplib::Response& res) {
        send_xml(res, s.read_fixture("ebay/trading/" + file));
    };
}

}

// Registration and lookup both pass the name through lower, so "GetUser" and "getuser" reach the
// same handler.
void add_trading_call(const std::string& call_name, trading_handler handler)
{
    std::lock_guard lock(calls_mutex());
    calls()[lower(call_name)] = std::move(handler);
}

// Escapes only &, <, > and the double quote; every other character, the single quote included,
// passes through unchanged.
std::string markup_escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

void send_xml(httplib::Response& res, const std::string& xml, int status)
{
    res.status = status;
    res.set_content(xml, "text/xml;charset=utf-8");
}

// The root element is the call name with its first letter upper-cased plus "Response": "getUser"
// gives GetUserResponse, and an empty name gives GenericResponse. The escaped message fills both
// ShortMessage and LongMessage; timestamp, version and build are fixed.
std::string trading_failure(const std::string& call_name, int code, const std::string& message)
{
    std::string name = call_name.empty() ? "Generic" : call_name;
    name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + name +
           "Response xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Timestamp>2025-01-01T00:00:00.000Z</Timestamp>"
           "<Ack>Failure</Ack><Errors><ShortMessage>" + markup_escape(message) + "</ShortMessage><LongMessage>" +
           markup_escape(message) + "</LongMessage><ErrorCode>" + std::to_string(code) +
           "</ErrorCode><SeverityCode>Error</SeverityCode><ErrorClassification>RequestError</ErrorClassification>"
           "</Errors><Version>1271</Version><Build>E1271_CORE_API_1</Build></" + name + "Response>";
}

// Returns the text between the first "<element>" and the next matching close tag, or empty when
// either is missing: for "<a><Id>7</Id></a>" and "Id" it gives "7". An open tag that carries
// attributes is not found.
std::string xml_element_text(const std::string& body, const std::string& element)
{
    const std::string open = "<" + element + ">";
    const size_t b = body.find(open);
    if (b == std::string::npos)
        return {};
    const size_t start = b + open.size();
    const size_t e = body.find("</" + element + ">", start);
    return e == std::string::npos ? std::string() : body.substr(start, e - start);
}

}

STANDIN_MODULE(ebaytrading)
{
    using namespace standin;
    add_trading_call("GeteBayDetails", from_fixture("GeteBayDetails.xml"));
    add_trading_call("GetStore", from_fixture("GetStore.xml"));
    add_trading_call("GetShippingDiscountProfiles", from_fixture("GetShippingDiscountProfiles.xml"));
    // This call also checks its body: XML without a GetUserRequest element gets failure code 5
    // instead of the user.
    add_trading_call("GetUser", [](server& srv, const httplib::Request& req, httplib::Response& res) {
        if (req.body.find("<GetUserRequest") == std::string::npos) {
            send_xml(res, trading_failure("GetUser", 5, "The XML request is not a GetUserRequest."));
            return;
        }
        send_xml(res, srv.read_fixture("ebay/trading/GetUser.xml"));
    });

    s.http().Post("/ws/api.dll", [&s](const httplib::Request& req, httplib::Response& res) {
        const std::string call = req.get_header_value("X-EBAY-API-CALL-NAME");
        // Checks run in order (IAF token, then site id, then call name), so a request missing both
        // headers reports only the token error.
        if (req.get_header_value("X-EBAY-API-IAF-TOKEN").empty()) {
            send_xml(res, trading_failure(call, 21916984, "Invalid IAF token."));
            return;
        }
        if (req.get_header_value("X-EBAY-API-SITEID").empty()) {
            send_xml(res, trading_failure(call, 37, "Input data for tag <X-EBAY-API-SITEID> is invalid or missing."));
            return;
        }
        trading_handler handler = find_call(call);
        // An unknown or empty call name ends here; with an empty name the failure's root is
        // GenericResponse.
        if (!handler) {
            send_xml(res, trading_failure(call, 2, "Unsupported API call. The API call \"" + call +
                                                       "\" is invalid or not supported in this release."));
            return;
        }
        handler(s, req, res);
    });
}
