#pragma once
// Requests to the maker's server: three variants of HttpRequest that differ
// only in their constructors. The server is the "Server URL" setting
// (scheme, host, port and an optional base path that is put before every
// request path).
#include "platform/httprequest.h"

#include <functional>
#include <initializer_list>
#include <set>
#include <string>

// Identifies the program build and the seller.
class ServerRequest : public HttpRequest {
public:
    ServerRequest(const std::string& path, bool reload);
};

// Carries the lister's (uploader's) credentials of the companion-service mode;
// always reloads.
class UploaderRequest : public ServerRequest {
public:
    explicit UploaderRequest(const std::string& path);
};

// Authorised with the seller's eBay access token, or without one with the
// uploader credentials. May renew the token on the way (and throw as the
// renewal does).
class AuthorizedRequest : public ServerRequest {
public:
    AuthorizedRequest(const std::string& path, bool reload);
};

// The doors of the maker's server (HttpRequest::door). Every request to it
// has one from the start: a 2xx reply that is a web page, a 5xx or 429 (the
// server's outage), a reply that broke off and a redirect elsewhere never
// reach the caller; a 4xx does, for the caller to tell. The functions below
// put a stricter door in its place: a reply reaches its
// reader only with a status of 2xx, or one of `read_by_reader` (a 401 that a
// sign-in reads as a wrong password), and in the shape the reader expects.
// A JSON answer: a JSON document.
void expect_json(HttpRequest& request, std::initializer_list<unsigned> read_by_reader = {});
// A plain-text answer: text that is no web page (markup) and, when `shape`
// is given, that it accepts (`shape_name` names what it wants: "a number").
void expect_text(HttpRequest& request, std::function<bool(const std::string&)> shape = {},
                 std::string shape_name = {}, std::initializer_list<unsigned> read_by_reader = {});
// Sends the request and puts its reply in `reply`: 0 then, or the status of
// the server's refusal (4xx), which the caller tells in its own words. Any
// other failure throws, as send() does.
unsigned send_unless_refused(HttpRequest& request, std::string& reply);

// Whether a text looks like a web page (an error page of a proxy or of the
// server's front end) rather than an answer.
bool looks_like_markup(const std::string& text);

// "X-Partwright-Version: <build date> <build time>" (without line end).
std::string version_header_line();

// The lister's credentials, held in memory only (filled by the start-up
// sign-in and the "Change lister" command).
struct uploader_credentials {
    std::string user;
    std::string password;
};
uploader_credentials get_uploader_credentials();
void set_uploader_credentials(const std::string& user, const std::string& password);

// Splits a base URL ("http://host:port/base") into the request's host, port,
// secure flag and path prefix. Throws std::invalid_argument when it is not
// an http(s) URL.
struct base_url {
    std::string host;
    int port = 80;
    bool secure = false;
    std::string prefix;   // "" or "/base" (no trailing slash)
};
base_url parse_base_url(const std::string& url);
