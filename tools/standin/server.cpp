#include "standin/standin.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

namespace standin {

namespace {

// One registered module: its name and the function that installs its routes on a server.
struct module_entry {
    const char* name;
    module_fn fn;
};

// A function-local static is constructed on first use, so registrars that run during static
// initialization of other translation units always find the vector ready.
std::vector<module_entry>& registry()
{
    static std::vector<module_entry> modules;
    return modules;
}

// Reads the whole file as bytes; an unopenable file yields an empty string, the same as an empty
// file.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}

// Walks "--boundary" delimiters, taking each part's head up to the blank line and its content up
// to the CRLF before the next delimiter. Example: "--b\r\nContent-Disposition: form-data;
// name=\"x\"\r\n\r\nhi\r\n--b--" gives one part named x with content "hi". Input that is cut short
// ends the walk with the parts found so far.
std::vector<form_part> parse_multipart(const std::string& body, const std::string& boundary)
{
    std::vector<form_part> parts;
    const std::string delim = "--" + boundary;
    size_t pos = body.find(delim);
    while (pos != std::string::npos) {
        pos += delim.size();
        // "--" right after a delimiter marks the closing delimiter.
        if (body.compare(pos, 2, "--") == 0)
            break;
        if (body.compare(pos, 2, "\r\n") == 0)
            pos += 2;
        size_t head_end = body.find("\r\n\r\n", pos);
        if (head_end == std::string::npos)
            break;
        std::string head = body.substr(pos, head_end - pos);
        // The CRLF before the next delimiter belongs to that delimiter, not to the content.
        size_t next = body.find("\r\n" + delim, head_end + 4);
        if (next == std::string::npos)
            break;
        form_part p;
        p.content = body.substr(head_end + 4, next - head_end - 4);
        // Accepts key= only at the start of the head or after a space or semicolon, so "filename="
        // is not taken for "name=". A quoted value runs to the next quote, an unquoted one to ';'
        // or the line end, and a missing key gives an empty string.
        auto value_of = [&](const std::string& key) {
            size_t at = head.find(key + "=");
            while (at != std::string::npos && at > 0 && head[at - 1] != ' ' && head[at - 1] != ';')
                at = head.find(key + "=", at + 1);
            if (at == std::string::npos)
                return std::string();
            at += key.size() + 1;
            if (at < head.size() && head[at] == '"') {
                size_t end = head.find('"', at + 1);
                return head.substr(at + 1, end - at - 1);
            }
            size_t end = head.find_first_of(";\r\n", at);
            return head.substr(at, end == std::string::npos ? std::string::npos : end - at);
        };
        p.name = value_of("name");
        p.filename = value_of("filename");
        parts.push_back(std::move(p));
        // Leaves pos on the next delimiter's "--", which the loop head then steps over.
        pos = next + 2;
    }
    return parts;
}

// Content type the relay puts in place of a multipart one; the original goes into
// X-Standin-Content-Type.
const char* const marked_type = "application/x-standin-form";

// Prefers the type the relay saved over Content-Type. Multipart bodies are parsed by name, a later
// part overwriting an earlier one of the same name. Otherwise each param becomes a part with no
// filename whose content is its value, the last value of a repeated key winning.
std::map<std::string, form_part> form_of(const httplib::Request& req)
{
    std::map<std::string, form_part> out;
    std::string type = req.get_header_value("X-Standin-Content-Type");
    if (type.empty())
        type = req.get_header_value("Content-Type");
    auto b = type.find("boundary=");
    if (type.find("multipart/form-data") != std::string::npos && b != std::string::npos) {
        // 9 is the length of "boundary="; trailing CR, LF and spaces are trimmed and surrounding
        // quotes removed, so boundary="ab" gives ab.
        std::string boundary = type.substr(b + 9);
        while (!boundary.empty() && (boundary.back() == '\n' || boundary.back() == '\r' || boundary.back() == ' '))
            boundary.pop_back();
        if (boundary.size() > 1 && boundary.front() == '"')
            boundary = boundary.substr(1, boundary.size() - 2);
        for (auto& p : parse_multipart(req.body, boundary))
            out[p.name] = std::move(p);
        return out;
    }
    for (const auto& [k, v] : req.params)
        out[k] = form_part{k, {}, v};
    return out;
}

// Each server built afterwards runs every registered module in registration order.
module_registrar::module_registrar(const char* name, module_fn fn)
{
    registry().push_back({name, fn});
}

// Empty string when the header was not recorded.
std::string recorded_request::header(const std::string& name) const
{
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

server::server(std::string data_dir) : data_dir_(std::move(data_dir))
{
    // Bodies up to 64 MiB are accepted.
    http_.set_payload_max_length(64 * 1024 * 1024);
    // Requests are recorded, and scripted replies put in place, after the
    // module's handler has run: only then has cpp-httplib read the body.
    http_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        recorded_request r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        // Set only by the relay for multipart requests; the recorded Content-Type then shows the
        // client's multipart type rather than marked_type, and the marker header itself is left
        // out.
        std::string original_type = req.get_header_value("X-Standin-Content-Type");
        for (const auto& [k, v] : req.headers) {
            if (k == "X-Standin-Content-Type")
                continue;
            // ci() is a case-insensitive less-than, so neither order comparing less means the
            // names are equal ignoring case.
            bool is_type = !httplib::detail::ci()(k, "Content-Type") && !httplib::detail::ci()("Content-Type", k);
            r.headers.emplace(k, is_type && !original_type.empty() ? original_type : v);
        }
        for (const auto& [k, v] : req.params)
            r.params[k] = v;
        // Files and filenames are filled only for multipart requests that came through the relay.
        if (!original_type.empty())
            for (const auto& [k, f] : form_of(req)) {
                r.files[k] = f.content;
                r.filenames[k] = f.filename;
            }
        r.body = req.body;
        // The hook is copied under the lock and run without it, so it can call received(),
        // script() and the other locked methods.
        std::function<void()> before_reply;
        {
            std::lock_guard lock(mutex_);
            received_.push_back(std::move(r));
            auto it = scripts_.find(req.method + " " + req.path);
            // No script for this method and path: the module's own reply stands.
            if (it == scripts_.end())
                return;
            before_reply = before_scripted_;
        }
        if (before_reply)
            before_reply();
        std::lock_guard lock(mutex_);
        auto it = scripts_.find(req.method + " " + req.path);
        if (it == scripts_.end())
            return;   // taken back meanwhile
        scripted_reply& sr = it->second;
        res.status = sr.status;
        res.headers.clear();   // the module's reply is replaced whole
        for (const auto& [k, v] : sr.headers)
            res.set_header(k, v);
        // A cut reply advertises the full length but writes only the first cut_after bytes, then
        // fails the provider. Example: 1000-byte body, cut_after 300, so Content-Length says 1000
        // and 300 bytes go out.
        if (sr.cut_after >= 0) {
            res.body.clear();
            const size_t sent = std::min(static_cast<size_t>(sr.cut_after), sr.body.size());
            res.set_header("Content-Length", std::to_string(sr.body.size()));
            res.set_content_provider(sr.body.size(), sr.content_type,
                                     [body = sr.body, sent](size_t, size_t, httplib::DataSink& sink) {
                                         if (sent > 0)
                                             sink.write(body.data(), sent);
                                         return false;   // the connection breaks off here
                                     });
        } else {
            res.body = sr.body;
            res.set_header("Content-Type", sr.content_type);
            res.set_header("Content-Length", std::to_string(sr.body.size()));
        }
        // times counts remaining uses: 2 becomes 1, then 0 and the script is erased. Zero or
        // negative keeps the script until cleared.
        if (sr.times > 0 && --sr.times == 0)
            scripts_.erase(it);
    });
    // Modules are installed after the post-routing hook, so every route they add is recorded.
    for (const auto& m : registry()) {
        module_names_.push_back(m.name);
        m.fn(*this);
    }
}

server::~server()
{
    stop();
}

int server::start(const std::string& host, int port)
{
    // httplib takes any free loopback port; only the relay connects to it.
    int internal = http_.bind_to_any_port("127.0.0.1");
    if (internal <= 0)
        throw std::runtime_error("stand-in: cannot listen on loopback");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    // Waits until httplib is listening so the first relayed connection finds it.
    while (!http_.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    front_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(front_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    // host must be a numeric IPv4 address; names are rejected by inet_pton. Port 0 picks a free
    // port, read back by getsockname.
    if (::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1 ||
        ::bind(front_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(front_fd_, 128) != 0) {
        // Stops the internal listener thread before throwing.
        stop();
        throw std::runtime_error("stand-in: cannot listen on " + host + ":" + std::to_string(port));
    }
    socklen_t len = sizeof a;
    ::getsockname(front_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Accepts until stop closes front_fd_. EINTR and ECONNABORTED are retried, and any other
    // failure ends accepting.
    front_ = std::thread([this, internal] {
        for (;;) {
            int c = ::accept4(front_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                if (stopping_)
                    return;
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            // Counted before the thread starts so stop's wait already sees it.
            ++active_;
            std::thread([this, c, internal] {
                relay(c, internal);
                --active_;
            }).detach();
        }
    });
    return port_;
}

namespace {

// Loops over partial sends. MSG_NOSIGNAL turns a closed peer into a false return instead of
// SIGPIPE.
bool send_all(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

// ASCII case-insensitive prefix test.
bool starts_with_ci(const std::string& s, const std::string& prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower((unsigned char)s[i]) != std::tolower((unsigned char)prefix[i]))
            return false;
    return true;
}

}

void server::relay(int client, int internal_port)
{
    // Read the request head.
    std::string head;
    char buf[65536];
    size_t head_end = std::string::npos;
    // Reads until the blank line, giving up past 1 MiB; bytes after it are body and are forwarded
    // unchanged.
    while (head_end == std::string::npos && head.size() < 1024 * 1024) {
        ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0) {
            ::close(client);
            return;
        }
        head.append(buf, size_t(n));
        head_end = head.find("\r\n\r\n");
    }
    if (head_end == std::string::npos) {
        ::close(client);
        return;
    }
    std::string rest = head.substr(head_end + 4);
    // Keeps the last header's CRLF so every line below splits on CRLF.
    head.resize(head_end + 2);
    // Rewrite the head: one request per connection, multipart bodies marked.
    std::string out;
    size_t pos = 0;
    bool first = true;
    // The request line is copied as is. Connection headers are dropped, and a multipart
    // Content-Type is swapped for marked_type plus the saved original.
    while (pos < head.size()) {
        size_t e = head.find("\r\n", pos);
        std::string line = head.substr(pos, e - pos);
        pos = e + 2;
        if (!first && starts_with_ci(line, "Connection:"))
            continue;
        if (!first && starts_with_ci(line, "Content-Type:")) {
            // 13 is the length of "Content-Type:".
            std::string value = line.substr(13);
            value.erase(0, value.find_first_not_of(' '));
            if (starts_with_ci(value, "multipart/form-data")) {
                out += std::string("Content-Type: ") + marked_type + "\r\n";
                out += "X-Standin-Content-Type: " + value + "\r\n";
                continue;
            }
        }
        first = false;
        out += line + "\r\n";
    }
    // A single Connection: close asks the internal server to close after one reply, which ends the
    // relay loop.
    out += "Connection: close\r\n\r\n";
    out += rest;

    int up = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(internal_port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || !send_all(up, out.data(), out.size())) {
        ::close(up);
        ::close(client);
        return;
    }
    // Relay both ways until the server side has answered and closed.
    bool client_open = true;
    for (;;) {
        // The 500 ms timeout checks stopping_ at least twice a second even on idle connections.
        pollfd fds[2] = {{up, POLLIN, 0}, {client, short(client_open ? POLLIN : 0), 0}};
        if (::poll(fds, 2, 500) < 0 && errno != EINTR)
            break;
        if (stopping_)
            break;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            // End or error from the internal side ends the relay.
            ssize_t n = ::recv(up, buf, sizeof buf, 0);
            if (n <= 0 || !send_all(client, buf, size_t(n)))
                break;
        }
        if (client_open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = ::recv(client, buf, sizeof buf, 0);
            // Client half-closed: stop polling it, pass the half-close on and keep relaying the
            // reply.
            if (n <= 0) {
                client_open = false;
                ::shutdown(up, SHUT_WR);
            } else if (!send_all(up, buf, size_t(n))) {
                break;
            }
        }
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
    ::close(up);
}

// Closing front_fd_ makes accept fail and the front thread return. Relays get up to 400 × 5 ms = 2
// s to finish before httplib is stopped. A second call finds nothing left to do.
void server::stop()
{
    stopping_ = true;
    if (front_fd_ >= 0) {
        ::shutdown(front_fd_, SHUT_RDWR);
        ::close(front_fd_);
        front_fd_ = -1;
    }
    if (front_.joinable())
        front_.join();
    for (int i = 0; i < 400 && active_ > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (thread_.joinable()) {
        http_.stop();
        thread_.join();
    }
}

// Always loopback with the front port, whatever host start was given.
std::string server::base_url() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<recorded_request> server::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

// Exact match on the path without its query.
std::vector<recorded_request> server::received(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    std::vector<recorded_request> out;
    for (const auto& r : received_)
        if (r.path == path)
            out.push_back(r);
    return out;
}

void server::clear_received()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}

// Keyed like the lookup in the post-routing hook, so the path excludes the query; a later script
// for the same key replaces the earlier one.
void server::script(const std::string& method, const std::string& path, scripted_reply reply)
{
    std::lock_guard lock(mutex_);
    scripts_[method + " " + path] = std::move(reply);
}

void server::before_scripted_replies(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    before_scripted_ = std::move(hook);
}

void server::clear_scripts()
{
    std::lock_guard lock(mutex_);
    scripts_.clear();
}

// read_data resolves against this server's data_dir_, read_fixture against the compile-time
// STANDIN_DATA_DIR; both give an empty string for a missing file.
std::string server::read_data(const std::string& relative) const
{
    return read_file(data_dir_ + "/" + relative);
}

std::string server::read_fixture(const std::string& relative) const
{
    return read_file(std::string(STANDIN_DATA_DIR) + "/" + relative);
}

// Key-value store shared by module handlers and tests under mutex_.
std::optional<std::string> server::get(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    auto it = store_.find(key);
    if (it == store_.end())
        return std::nullopt;
    return it->second;
}

void server::put(const std::string& key, std::string value)
{
    std::lock_guard lock(mutex_);
    store_[key] = std::move(value);
}

}
