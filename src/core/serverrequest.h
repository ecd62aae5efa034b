#pragma once
// Requests to the maker's server: three variants of HttpRequest that differ
// only in their constructors. The server is the "Server URL" setting
// (scheme, host, port and an optional base path that is put before every
// request path).
#include "platform/httprequest.h"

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
