#include "platform/httprequest.h"

#include "platform/cookiestore.h"
#include "platform/curllibrary.h"
#include "platform/failurefiles.h"
#include "platform/guarded.h"
#include "platform/httptransfers.h"
#include "platform/largepages.h"
#include "platform/noanswerwords.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "platform/percentencode.h"
#include "platform/systemlibrary.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <sys/stat.h>

std::atomic<bool> HttpRequest::hide_send_failures{false};
std::atomic<long> HttpRequest::default_receive_timeout{270};
std::atomic<long> HttpRequest::default_connect_timeout{60};

namespace {

const char* const boundary = "MIME_boundary";


// curl's look at the stop while a transfer waits or moves data.
int stop_check(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return platform::http_transfers::current().stopped() ? 1 : 0;
}

std::string file_name_of(const std::string& path)
{
    // FNV-1a 32 of the path, then the extension when the file exists.
    std::uint32_t h = 0x811c9dc5u;
    for (unsigned char c : path) {
        h ^= c;
        h *= 0x01000193u;
    }
    std::string name = std::to_string(h);
    std::ifstream probe(path, std::ios::binary);
    if (probe) {
        auto slash = path.find_last_of('/');
        auto dot = path.find_last_of('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            name += path.substr(dot);
    }
    return name;
}

// Appends the file's bytes to out, read straight into their place (a
// picture of megabytes is copied once); the path itself when the file
// cannot be opened.
void append_file_content(std::string& out, const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        out += path;
        return;
    }
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size > 0 && in) {
        const std::size_t at = out.size();
        out.resize(at + std::size_t(size));
        in.read(out.data() + at, size);
        out.resize(at + std::size_t(in.gcount()));
    }
    // Whatever the size did not tell (a file still growing, or one whose
    // size is unknown).
    in.clear();
    std::ostringstream rest;
    rest << in.rdbuf();
    out += rest.str();
}

// The bytes a file adds to a body; 0 when unknown.
std::uintmax_t file_size_or_zero(const std::string& path)
{
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(path, ignored);
    return ignored ? 0 : size;
}

struct body_sink {
    std::string* out;
    std::uint64_t limit;   // 0: none
};

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<body_sink*>(user);
    if (sink->limit && sink->out->size() + size * count > sink->limit)
        return 0;   // ends the transfer with a write error
    sink->out->append(data, size * count);
    return size * count;
}

struct header_state {
    unsigned* status;
    std::string* status_text;
    std::vector<std::pair<std::string, std::string>>* headers;
};

std::string trim(std::string s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto* st = static_cast<header_state*>(user);
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a redirect or 100 Continue) replaces the last.
        st->headers->clear();
        std::istringstream in(line);
        std::string version;
        unsigned code = 0;
        in >> version >> code;
        *st->status = code;
        std::string rest;
        std::getline(in, rest);
        *st->status_text = trim(rest);
        return size * count;
    }
    auto colon = line.find(':');
    if (colon != std::string::npos)
        st->headers->emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    return size * count;
}

bool iequals(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

}

unsigned http_worker_count()
{
    return 8;
}

namespace {

// Printable ASCII stays, '%' and the reserved characters included; blanks,
// controls, bytes outside ASCII and a few unsafe delimiters are encoded.
bool path_byte_stays(unsigned char c)
{
    return c > 0x20 && c < 0x7f && c != '"' && c != '<' && c != '>' && c != '\\' && c != '^' && c != '`' &&
           c != '{' && c != '|' && c != '}';
}

}

std::string encode_request_path(const std::string& path)
{
    return platform::percent_encode(path, path_byte_stays, platform::hex_case::upper);
}

HttpRequest::HttpRequest(std::string host_, std::string path_, bool reload_)
    : host(std::move(host_)), path(std::move(path_)), reload(reload_)
{
}

HttpRequest::~HttpRequest() = default;

HttpRequest& HttpRequest::set_multipart(std::map<std::string, std::string> fields,
                                        const std::map<std::string, std::string>* files)
{
    // One buffer of the whole size, in large pages (a picture body is
    // megabytes): nothing is copied as it grows.
    std::size_t size = 256;
    for (const auto& [name, value] : fields)
        size += 256 + name.size() + value.size();
    if (files)
        for (const auto& [name, file] : *files)
            size += 256 + name.size() + file.size() + file_size_or_zero(file);
    std::string out;
    out.reserve(size);
    platform::prefer_large_pages(out.data(), out.capacity());
    for (const auto& [name, value] : fields) {
        out += std::string("--") + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=" + name + "\r\n";
        out += "Content-Transfer-Encoding: binary\r\n";
        out += "Content-Type: application/octet-stream\r\n\r\n";
        out += value;
        out += "\r\n";
    }
    if (files) {
        for (const auto& [name, file] : *files) {
            out += std::string("--") + boundary + "\r\n";
            out += "Content-Disposition: form-data; name=" + name + "; filename=" + file_name_of(file) + "\r\n";
            out += "Content-Transfer-Encoding: binary\r\n";
            out += "Content-Type: application/octet-stream\r\n\r\n";
            append_file_content(out, file);
            out += "\r\n";
        }
    }
    out += std::string("--") + boundary + "--\r\n";
    body = std::move(out);
    if (!headers.empty())
        headers += "\r\n";
    headers += std::string("Content-Type: multipart/form-data; boundary=") + boundary + "\n";
    return *this;
}

bool HttpRequest::carries_credentials() const
{
    if (!user.empty() || !password.empty() || body.find("token") != std::string::npos)
        return true;
    std::istringstream lines(headers);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string name = trim(line.substr(0, line.find(':')));
        if (iequals(name, "Authorization") || iequals(name, "X-Access-Token") ||
            (name.size() > 11 && iequals(name.substr(0, 11), "X-EBAY-API-")))
            return true;
    }
    return false;
}

bool same_origin(const std::string& from, const std::string& to)
{
    const platform::curl_functions& lib = platform::curl_library();
    auto origin = [&lib](const std::string& address, std::string& out) {
        CURLU* u = lib.url();
        bool ok = u && lib.url_set(u, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK;
        for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
            char* value = nullptr;
            ok = ok && lib.url_get(u, part, &value, part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) == CURLUE_OK;
            if (value) {
                std::string v = value;
                for (char& c : v)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                out += v + "|";
                lib.free(value);
            }
        }
        lib.url_cleanup(u);
        return ok;
    };
    std::string a, b;
    return origin(from, a) && origin(to, b) && a == b;
}

std::string HttpRequest::url() const
{
    std::string u = secure ? "https://" : "http://";
    u += host;
    u += ":" + std::to_string(port);
    std::string p = path.empty() || path[0] != '/' ? "/" + path : path;
    u += encode_request_path(p);
    return u;
}

int HttpRequest::perform(std::string& out, std::string& error)
{
    const platform::curl_functions& lib = platform::curl_library();
    // The cookie file is read when the transfer starts and written when its
    // handle is cleaned up; the lock spans both.
    std::optional<guarded<platform::client_cookie_jar>::handle> jar_held;
    std::string jar = cookies ? platform::cookie_file() : std::string();
    if (!jar.empty()) {
        jar_held.emplace(platform::client_cookies().locked());
        if (!(*jar_held)->prepare(jar))
            jar.clear();
    }
    CURL* curl = lib.easy_init();
    if (!curl) {
        error = "curl_easy_init() failed";
        return CURLE_FAILED_INIT;
    }
    status_ = 0;
    status_text_.clear();
    reply_headers_.clear();
    header_state hs{&status_, &status_text_, &reply_headers_};

    std::string address = url();
    lib.easy_setopt(curl, CURLOPT_URL, address.c_str());
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A request that carries credentials follows redirects itself, one hop at
    // a time and only within its origin (below); others let curl follow them.
    const bool guarded = carries_credentials() || bool(door);
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, guarded ? 0L : 1L);
    lib.easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    lib.easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_timeout);
    lib.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, receive_timeout);
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    body_sink sink{&out, max_reply_size};
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (max_reply_size)
        lib.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(max_reply_size));
    lib.easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    lib.easy_setopt(curl, CURLOPT_HEADERDATA, &hs);
    if (!jar.empty()) {
        lib.easy_setopt(curl, CURLOPT_COOKIEFILE, "");
        for (const std::string& line : (*jar_held)->lines(jar))
            lib.easy_setopt(curl, CURLOPT_COOKIELIST, line.c_str());
        lib.easy_setopt(curl, CURLOPT_COOKIEJAR, jar.c_str());
    } else if (cookies) {
        lib.easy_setopt(curl, CURLOPT_COOKIEFILE, "");   // cookies within this transfer only
    }
    if (!user.empty() || !password.empty()) {
        lib.easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        lib.easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        lib.easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }

    std::string method = !verb.empty() ? verb : (!body.empty() ? "POST" : "GET");
    if (method == "GET") {
        lib.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        lib.easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        lib.easy_setopt(curl, CURLOPT_POST, 1L);
        lib.easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        if (method != "POST")
            lib.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (method == "GET" && !body.empty()) {
        lib.easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        lib.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
    }

    // Header lines as the caller wrote them (CR LF or LF separated).
    curl_slist* list = nullptr;
    bool has_content_type = false;
    std::istringstream lines(headers);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        auto colon = line.find(':');
        if (colon != std::string::npos && iequals(trim(line.substr(0, colon)), "Content-Type"))
            has_content_type = true;
        list = lib.slist_append(list, line.c_str());
    }
    list = lib.slist_append(list, "Expect:");
    if (!has_content_type)
        list = lib.slist_append(list, "Content-Type:");   // no form type made up by curl
    lib.easy_setopt(curl, CURLOPT_HTTPHEADER, list);

    char errbuf[CURL_ERROR_SIZE] = {0};
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stop_check);
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    CURLcode rc = platform::http_transfers::current().stopped() ? CURLE_ABORTED_BY_CALLBACK : lib.easy_perform(curl);
    for (int hop = 0; rc == CURLE_OK && guarded && hop < 10; ++hop) {
        char* location = nullptr;
        if (lib.easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location ||
            !same_origin(address, location))
            break;   // the redirect reply itself is the answer
        long code = 0;
        lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        if (code == 303 || ((code == 301 || code == 302) && method == "POST")) {
            // As curl does when it follows: the next request is a GET.
            lib.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            method = "GET";
        }
        address = location;
        lib.easy_setopt(curl, CURLOPT_URL, address.c_str());
        out.clear();
        rc = lib.easy_perform(curl);
    }
    if (rc != CURLE_OK)
        error = errbuf[0] ? errbuf : lib.easy_strerror(rc);
    lib.slist_free_all(list);
    lib.easy_cleanup(curl);
    if (!jar.empty())
        ::chmod(jar.c_str(), 0600);   // curl may have written a new file
    return rc;
}

namespace {

std::string lost_text(const HttpRequest& r)
{
    return "Connection to server lost while downloading " + r.host + r.path + "\nPlease try again later.";
}

void notice_lost(const HttpRequest& r)
{
    platform::notice n;
    n.kind = platform::notice_kind::connection_lost;
    n.text = lost_text(r);
    n.error_icon = true;
    platform::show_notice(std::move(n));
}

}

std::string server_address(const HttpRequest& r)
{
    return (r.host.find(':') != std::string::npos ? "[" + r.host + "]" : r.host) + ":" + std::to_string(r.port);
}

namespace {

// Transfers that never reached the server or got nothing back from it.
bool unreachable(int rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return true;
    default:
        return false;
    }
}

// Whether a failed transfer may have reached the server all the same: it
// timed out, broke or got nothing back after it began.
bool may_have_arrived(int rc)
{
    return rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_GOT_NOTHING || rc == CURLE_SEND_ERROR ||
           rc == CURLE_RECV_ERROR;
}

// Why the server could not be reached, in the seller's words.
std::string unreachable_reason(int rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return "Its name is not known to the network (is this computer online?).";
    case CURLE_COULDNT_CONNECT: return "Nothing answers at its address.";
    case CURLE_OPERATION_TIMEDOUT: return "It did not answer in time.";
    case CURLE_SSL_CONNECT_ERROR: return "No secure connection could be made.";
    default: return "The connection broke off.";
    }
}

// What was left undone, for the seller: the request's own words, or the
// path it asked for.
std::string not_done_text(const HttpRequest& r)
{
    return r.not_done.empty() ? "the request for " + r.path.substr(0, r.path.find('?')) + " was not answered"
                              : r.not_done;
}

// A server out of service or too busy to answer: no answer yet.
bool out_of_service(unsigned status)
{
    return (status >= 500 && status <= 599) || status == 429;
}

// Tells the outage place how the transfer went; true when the failure is an
// outage's, told there (`began`, when given: the failure began the outage).
bool note_outage(const HttpRequest& r, unsigned status, int rc, bool* began = nullptr)
{
    if (r.server_name.empty())
        return false;
    if (rc == CURLE_OK || rc == CURLE_PARTIAL_FILE) {
        if (!out_of_service(status))
            platform::server_answered(r.server_name);
        return false;
    }
    if (!unreachable(rc))
        return false;
    // Failures after the request may have reached the server leave its
    // outcome open.
    const bool maybe_arrived = may_have_arrived(rc);
    const std::string not_done =
        maybe_arrived && !r.not_known.empty() ? r.not_known
                                                : not_done_text(r);
    const bool first = platform::server_unreachable(r.server_name, server_address(r), not_done, unreachable_reason(rc));
    if (began)
        *began = first;
    return true;
}

// The seller's words for a transfer that failed: the server as the seller
// knows it (a server without a name, as a picture host or a camera, by its
// host), what was not done and why, never curl's code or words.
std::string transfer_failure_text(const HttpRequest& r, int rc)
{
    const std::string server = r.server_name.empty() ? r.host : r.server_name;
    return server + " could not be asked: " + not_done_text(r) + ".\n" + unreachable_reason(rc);
}

// Why a reply that came through the request's door is no answer; empty when
// it is one (or the request has no door). `outage`: the server is out of
// service.
std::string door_problem(const HttpRequest& r, unsigned status, int rc, const std::string& reply, bool& outage)
{
    outage = false;
    if (!r.door)
        return {};
    if (out_of_service(status)) {
        outage = true;
        return platform::no_answer_words(status);
    }
    if (rc == CURLE_PARTIAL_FILE)
        return platform::broke_off_words;
    if (status >= 300 && status <= 399)
        return platform::no_answer_words(status);
    try {
        return r.door(status, reply);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Raises what a door's refusal is: the server's outage (told once there), or
// a reply_error in the seller's words. Writes the failure files first.
[[noreturn]] void refuse_reply(const HttpRequest& r, unsigned status, const std::string& problem, bool outage,
                               const std::string& reply)
{
    platform::write_failure_files(r.body, reply, platform::status_line(status, r.status_text().utf8_string()));
    if (outage && !r.server_name.empty()) {
        const std::string reason = platform::no_answer_sentence(status);
        const bool began = platform::server_unreachable(r.server_name, server_address(r), not_done_text(r), reason);
        throw platform::unreachable_error(
            platform::outage_text(r.server_name, server_address(r), not_done_text(r), reason), {}, began);
    }
    throw platform::unusable_reply(r, problem);
}

// The tests' hook (set_gui_thread_request_hook).
guarded<platform::gui_thread_request_hook> gui_hook;

// A synchronous request on the GUI thread would hold every window until the
// server answers (up to the connect limit when it cannot be reached): while
// the check is on, the hook hears of it and it is refused.
void refuse_on_gui_thread(const HttpRequest& r)
{
    if (!platform::on_gui_thread())
        return;
    std::string address = r.url();
    address = address.substr(0, address.find('?'));
    if (platform::gui_thread_request_seen(address))
        throw platform::gui_thread_request_error(address);
}

}

namespace platform {

reply_error unusable_reply(const HttpRequest& r, const std::string& problem)
{
    const std::string server = r.server_name.empty() ? r.host : r.server_name;
    return reply_error(server + " gave no usable answer: " + not_done_text(r) + ".\n(" + mask_secrets(problem) + ")",
                       problem);
}

gui_thread_request_error::gui_thread_request_error(const std::string& address)
    : std::logic_error("The program did not send a request for " + address +
                       ": it was started where it would have held every window until the server answered, "
                       "so what you asked for was not done. Please report this to the program's maker."),
      address_(address)
{
}

bool on_gui_thread()
{
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return app != nullptr && app->IsGUI() && wxThread::IsMain();
}

gui_thread_request_hook set_gui_thread_request_hook(gui_thread_request_hook hook)
{
    std::swap(hook, *gui_hook.locked());
    return hook;
}

bool gui_thread_request_seen(const std::string& address)
{
    if (!on_gui_thread())
        return false;
    const gui_thread_request_hook hook = gui_hook.copy();
    if (!hook)
        return false;
    hook(address);
    return true;
}

void refuse_wait_on_gui_thread(const std::string& address)
{
    if (gui_thread_request_seen(address))
        throw gui_thread_request_error(address);
}

void start_http_client()
{
    try {
        platform::curl_library();
    } catch (const system_library_missing&) {
        // Told by the first request, which fails for the loader's reason.
    }
}

}

std::string HttpRequest::send()
{
    if (callback) {
        platform::http_transfers::current().post(this);
        return {};
    }
    refuse_on_gui_thread(*this);
    std::string out;
    std::string error;
    int rc = perform(out, error);
    if (rc == CURLE_ABORTED_BY_CALLBACK && platform::http_transfers::current().stopped())
        throw platform::transfer_stopped();
    lost_on_the_way_ = may_have_arrived(rc);
    bool began = false;
    if (note_outage(*this, status_, rc, &began))
        throw platform::unreachable_error(
            platform::outage_text(server_name, server_address(*this), not_done_text(*this), unreachable_reason(rc)), {},
            began);
    if (rc != CURLE_OK && rc != CURLE_PARTIAL_FILE)
        throw std::runtime_error(transfer_failure_text(*this, rc));
    bool outage = false;
    const std::string problem = door_problem(*this, status_, rc, out, outage);
    if (!problem.empty())
        refuse_reply(*this, status_, problem, outage, out);
    if (rc == CURLE_PARTIAL_FILE) {
        // The reply broke off before its announced length: reported (by the
        // caller, when it knows what is not known then), and what arrived is
        // returned all the same.
        broke_off_ = true;
        if (not_known.empty() && !quiet)
            notice_lost(*this);
        return out;
    }
    return out;
}

void HttpRequest::deliver()
{
    std::string error;
    int rc = perform(reply, error);
    if (rc == CURLE_ABORTED_BY_CALLBACK && platform::http_transfers::current().stopped()) {
        // The program ends: whoever waits for the reply is let go, unheard.
        if (on_failure) {
            try {
                (*on_failure)(this, platform::transfer_stopped().what());
            } catch (...) {
            }
        }
        delete this;
        return;
    }
    bool began = false;
    bool outage = note_outage(*this, status_, rc, &began);
    std::string failure_text;
    if (rc != CURLE_OK && rc != CURLE_PARTIAL_FILE) {
        failure_text = transfer_failure_text(*this, rc);
        error = failure_text;
        failure_ = outage ? std::make_exception_ptr(platform::unreachable_error(
                                platform::outage_text(server_name, server_address(*this), not_done_text(*this),
                                                      unreachable_reason(rc)),
                                {}, began))
                          : std::make_exception_ptr(std::runtime_error(failure_text));
        if (!outage && !quiet && !hide_send_failures.load()) {
            platform::notice n;
            n.kind = platform::notice_kind::send_failure;
            n.text = failure_text;
            n.on_do_not_show_again = [] { hide_send_failures = true; };
            platform::show_notice(std::move(n));
        }
    } else {
        const std::string problem = door_problem(*this, status_, rc, reply, outage);
        if (!problem.empty()) {
            error = problem;
            try {
                refuse_reply(*this, status_, problem, outage, reply);
            } catch (const platform::unreachable_error&) {
                failure_ = std::current_exception();
            } catch (const std::exception& e) {
                failure_ = std::current_exception();
                if (!quiet) {
                    platform::notice n;
                    n.kind = platform::notice_kind::process_failure;
                    n.text = e.what();
                    n.error_icon = true;
                    platform::show_notice(std::move(n));
                }
            }
            failure_text = problem;
        }
    }
    if (!failure_text.empty()) {
        if (on_failure) {
            try {
                (*on_failure)(this, error);
            } catch (...) {
            }
        }
        delete this;
        return;
    }
    if (rc == CURLE_PARTIAL_FILE) {
        broke_off_ = true;
        if (!quiet)
            notice_lost(*this);
    }
    try {
        (*callback)(this, reply);
    } catch (const std::exception& e) {
        platform::write_failure_files(body, reply);
        platform::notice n;
        n.kind = platform::notice_kind::process_failure;
        n.text = "Failed to process reply from " + host + path + ":\n" + e.what();
        platform::show_notice(std::move(n));
    } catch (...) {
        platform::write_failure_files(body, reply);
        platform::notice n;
        n.kind = platform::notice_kind::process_failure;
        n.text = "Failed to process reply from " + host + path + ":\n";
        platform::show_notice(std::move(n));
    }
    delete this;
}

unsigned HttpRequest::status_code() const
{
    if (status_ == 0)
        throw std::runtime_error("HttpQueryInfo() failed: 12150");
    return status_;
}

wxString HttpRequest::header(const wxString& name) const
{
    std::string n = name.utf8_string();
    for (const auto& [k, v] : reply_headers_)
        if (iequals(k, n))
            return v.size() > 511 ? wxString() : wxString::FromUTF8(v);
    return {};
}

wxString HttpRequest::status_text() const
{
    return wxString::FromUTF8(status_text_);
}
