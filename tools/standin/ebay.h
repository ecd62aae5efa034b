#pragma once
// Shared pieces of the stand-in's eBay: the Trading dispatch by call name,
// which any module can extend, and the reply helpers of eBay's Trading and
// REST interfaces.
#include "standin/standin.h"

#include <functional>
#include <string>

namespace standin {

// Answers one Trading call. The request has passed the common checks (an
// X-EBAY-API-IAF-TOKEN is present).
using trading_handler = std::function<void(server&, const httplib::Request&, httplib::Response&)>;

// Registers, or replaces, the handler for a Trading call name (the
// X-EBAY-API-CALL-NAME header, compared ignoring case). Modules call it from
// their STANDIN_MODULE body; calling it again with the same name is harmless.
void add_trading_call(const std::string& call_name, trading_handler handler);

// Text escaped for XML or HTML character data and double-quoted attributes.
std::string markup_escape(const std::string& text);

// The next number of a counter kept under key (first when it has none yet);
// the counter moves on by one. Safe from any handler thread.
std::string next_number(server& s, const std::string& key, long long first);

// Answers with a Trading XML reply.
void send_xml(httplib::Response& res, const std::string& xml, int status = 200);

// A Trading reply "<call>Response" with Ack Failure and one error of severity
// "Error" (ShortMessage and LongMessage both the message).
std::string trading_failure(const std::string& call_name, int code, const std::string& message);

// The text of the first element of that name in a request body ("" when none).
std::string xml_element_text(const std::string& body, const std::string& element);

// Answers with eBay's REST error shape: {"errors":[{"errorId":..., ...}]}.
void send_rest_error(httplib::Response& res, int status, int error_id, const std::string& message);

// Checks "Authorization: Bearer <token>" of a REST request; answers 401 in
// eBay's error shape and returns false when it is missing.
bool require_bearer(const httplib::Request& req, httplib::Response& res);

// The bearer token of a REST request ("" when none).
std::string bearer_token(const httplib::Request& req);

}
