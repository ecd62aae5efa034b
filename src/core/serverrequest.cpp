/*
 * Prepares requests to the program's server: the configured base address is split into host, port,
 * scheme and path prefix, and each request carries a build-time version header and the user name.
 * A request's `door` judges each status and reply and returns a problem text, empty when the reply
 * is accepted. The constructors install a default door, and expect_json or expect_text replace it
 * once the caller knows the answer's form. Uploader credentials live in one locked store shared by
 * all threads, and send_unless_refused hands 4xx refusals back as a status instead of an
 * exception.
 */
#include "core/serverrequest.h"

#include "core/settings.h"
#include "platform/guarded.h"
#include "platform/replywords.h"
#include "platform/noanswerwords.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// Never destroyed: a request on a network thread may still read it while the
// process ends.
guarded<uploader_credentials>& stored_credentials()
{
    static auto* s = new guarded<uploader_credentials>;
    return *s;
}

std::string build_date_iso()
{
    // __DATE__ is "Mmm dd yyyy".
    static const char* months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* d = __DATE__;
    // Each month name takes three letters, so the match offset divided by 3 gives the month index:
    // "Mar" is found at offset 6, and 6/3+1 = 3.
    int month = int((std::strstr(months, std::string(d, 3).c_str()) - months) / 3) + 1;
    // A one-digit day is padded with a space, which atoi skips.
    int day = std::atoi(d + 4);
    int year = std::atoi(d + 7);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

void aim_at_server(HttpRequest& r)
{
    base_url b = parse_base_url(get_server_url());
    r.host = b.host;
    r.port = b.port;
    r.secure = b.secure;
    // The prefix never ends in '/', so a prefix "/base" and a path "/list" join to "/base/list".
    r.path = b.prefix + r.path;
    r.server_name = "The maker's server";
}

}

base_url parse_base_url(const std::string& url)
{
    base_url b;
    std::string rest;
    if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
        b.port = 80;
    } else if (url.rfind("https://", 0) == 0) {
        rest = url.substr(8);
        b.secure = true;
        b.port = 443;
    } else {
        throw std::invalid_argument("Not an http(s) address: " + url);
    }
    auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) {
        b.prefix = rest.substr(slash);
        // A lone "/" path becomes an empty prefix.
        while (!b.prefix.empty() && b.prefix.back() == '/')
            b.prefix.pop_back();
    }
    auto at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    auto colon = authority.rfind(':');
    // An authority that contains ']' is not split at a colon and becomes the host whole.
    if (colon != std::string::npos && authority.find(']') == std::string::npos) {
        std::string port = authority.substr(colon + 1);
        authority = authority.substr(0, colon);
        if (!port.empty()) {
            int p = 0;
            for (char c : port) {
                if (c < '0' || c > '9')
                    throw std::invalid_argument("Bad port in address: " + url);
                p = p * 10 + (c - '0');
                // Checked after each digit, so a long digit string is refused before `p` can
                // overflow.
                if (p > 65535)
                    throw std::invalid_argument("Bad port in address: " + url);
            }
            b.port = p;
        }
    }
    if (authority.empty())
        throw std::invalid_argument("No host in address: " + url);
    b.host = authority;
    return b;
}

namespace {

std::string status_problem(unsigned status, const std::set<unsigned>& read_by_reader)
{
    // Listed statuses are let through in any class, so their replies reach the caller unchecked.
    if ((status >= 200 && status <= 299) || read_by_reader.count(status))
        return {};
    return platform::no_answer_words(status);
}

}

bool looks_like_markup(const std::string& text)
{
    return platform::reply_is_markup(text);
}

void expect_json(HttpRequest& request, std::initializer_list<unsigned> read_by_reader)
{
    request.door = [read = std::set<unsigned>(read_by_reader)](unsigned status, const std::string& reply) {
        std::string problem = status_problem(status, read);
        // Only 2xx replies must parse as JSON; a listed non-2xx reply passes without that check.
        if (problem.empty() && status / 100 == 2 && !nlohmann::json::accept(reply))
            problem = looks_like_markup(reply) ? "a web page came instead of the answer" : "the answer is not JSON";
        return problem;
    };
}

namespace {

// The plain-text door; `refusals_read`: every 4xx reaches the reader.
std::function<std::string(unsigned, const std::string&)> text_door(std::set<unsigned> read, bool refusals_read,
                               std::function<bool(const std::string&)> shape, std::string shape_name)
{
    return [read = std::move(read), refusals_read, shape = std::move(shape),
            shape_name = std::move(shape_name)](unsigned status, const std::string& reply) {
        // A refusal reaches its reader in the server's words; an error page
        // of a proxy or front end in their place is no such words.
        if (refusals_read && status / 100 == 4)
            return looks_like_markup(reply) ? platform::no_answer_words(status) : std::string();
        std::string problem = status_problem(status, read);
        if (!problem.empty() || status / 100 != 2)
            return problem;
        if (looks_like_markup(reply))
            return std::string("a web page came instead of the answer");
        // The caller's shape test runs last, only on a 2xx reply that is not markup.
        if (shape && !shape(reply))
            return "the answer is not " + (shape_name.empty() ? std::string("what was asked for") : shape_name);
        return std::string();
    };
}

}

void expect_text(HttpRequest& request, std::function<bool(const std::string&)> shape, std::string shape_name,
                 std::initializer_list<unsigned> read_by_reader)
{
    request.door = text_door(read_by_reader, false, std::move(shape), std::move(shape_name));
}

std::string version_header_line()
{
    return "X-Partwright-Version: " + build_date_iso() + " " + __TIME__;
}

uploader_credentials get_uploader_credentials()
{
    return stored_credentials().copy();
}

void set_uploader_credentials(const std::string& user, const std::string& password)
{
    *stored_credentials().locked() = {user, password};
}

ServerRequest::ServerRequest(const std::string& path_, bool reload_) : HttpRequest(std::string(), path_, reload_)
{
    aim_at_server(*this);
    // Until its caller names the answer it reads (expect_json, expect_text),
    // a reply is checked as far as any answer of the server can be: an
    // outage, a reply that broke off or was sent elsewhere, and a web page in
    // place of a 2xx answer never reach the caller. Refusals (4xx) are left
    // to the caller, which tells them in its own words.
    door = text_door({}, true, {}, {});
    // Each header line ends in CRLF, as the request text expects.
    headers = version_header_line() + "\r\n" + "X-Partwright-Username: " + get_ebay_user().utf8_string() + "\r\n";
}

UploaderRequest::UploaderRequest(const std::string& path_) : ServerRequest(path_, true)
{
    auto c = get_uploader_credentials();
    user = c.user;
    password = c.password;
}

AuthorizedRequest::AuthorizedRequest(const std::string& path_, bool reload_) : ServerRequest(path_, reload_)
{
    std::string token = get_ebay_access_token().utf8_string();
    if (!token.empty()) {
        // The separator depends on whether the path already holds a query: '&' after one, '?'
        // otherwise.
        path += path.find('?') != std::string::npos ? '&' : '?';
        headers = "X-Access-Token: " + token + "\r\n";
    } else {
        auto c = get_uploader_credentials();
        user = c.user;
        password = c.password;
    }
}

// Returns 0 with `reply` filled on success, or the 4xx status with `reply` left as it was; any
// other failure, including 5xx, is thrown on to the caller.
unsigned send_unless_refused(HttpRequest& request, std::string& reply)
{
    try {
        reply = request.send();
        return 0;
    } catch (const platform::reply_error&) {
        const unsigned status = request.status_code();
        if (status / 100 != 4)
            throw;
        return status;
    }
}
