/*
 * Serves the phone capture page and receives its posted pictures through platform::local_server.
 * Both handlers capture only copies (the page, the folder, the callback, the check), never this
 * object. That lets the destructor hand the server to a background thread and return at once.
 * closing() counts those servers until they are destroyed, so the program's exit can wait for
 * them. start() builds the server once; a bind failure is explained by bind_failure and kept in
 * failure_.
 */
#include "pictures/httpcaptureserver.h"

#include "core/resources.h"
#include "pictures/phoneupload.h"
#include "pictures/pictureops.h"
#include "platform/background.h"
#include "platform/offthread.h"
#include "platform/knownfolders.h"
#include "platform/localserver.h"
#include "platform/randomtext.h"
#include "platform/runningcount.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

const int capture_page_id = 157;

// Why binding the port failed, found by trying it once more with a plain
// socket (the library keeps the error number to itself).
std::string bind_failure(const std::string& host, int port)
{
    // Binds the same host and port on a fresh socket to get an error number. A host that is not an
    // IPv4 address counts as EADDRNOTAVAIL.
    const std::string what = "port " + std::to_string(port);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return what + " cannot be opened: " + std::strerror(errno);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    int error = 0;
    if (::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1)
        error = EADDRNOTAVAIL;
    else if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        error = errno;
    ::close(fd);
    // A bind that succeeds on this second try is still reported as in use, since the server's own
    // start already failed.
    if (error == EADDRINUSE || error == 0)
        return what + " is in use by another program";
    if (error == EACCES)
        return what + " may not be opened by this user";
    return what + " cannot be opened: " + std::strerror(error);
}

// Servers destroyed whose threads are still ending.
platform::running_count& closing()
{
    static auto* c = new platform::running_count;   // never destroyed: a closing thread may outlive exit's destructors
    return *c;
}

void answer(httplib::Response& res, int status, const char* text)
{
    res.status = status;
    res.set_content(text, "text/plain");
}

}

const std::string& HttpCaptureServer::token()
{
    static const std::string value = platform::random_hex(16);
    return value;
}

HttpCaptureServer::HttpCaptureServer(callback on_picture, capture_server_options options)
    : on_picture_(std::move(on_picture)), options_(std::move(options))
{
    if (options_.folder.empty())
        options_.folder = platform::photos_folder();
}

HttpCaptureServer::~HttpCaptureServer()
{
    if (!server_)
        return;
    server_->stop_accepting();
    // The handlers hold nothing of this object: the threads end on their own.
    closing().started();
    // The server moves into the task, so its threads are stopped and joined off the calling
    // thread. ended() lets wait_for_closed_servers return.
    platform::run_in_background([server = std::shared_ptr(std::move(server_))]() mutable {
        server.reset();
        closing().ended();
    });
}

void HttpCaptureServer::wait_for_closed_servers()
{
    closing().wait_until_none();
}

bool HttpCaptureServer::start()
{
    // A second call does not bind again; it only reports whether the first server runs.
    if (server_)
        return server_->running();
    platform::local_server_options o;
    o.host = options_.host;
    o.port = options_.port;
    o.max_body_bytes = options_.max_body_bytes;
    o.read_timeout = options_.read_timeout;
    o.request_timeout = options_.request_timeout;
    o.head_timeout = options_.head_timeout;
    // The wait for the body's first byte uses the head's deadline, as capture_server_options
    // describes.
    o.body_start_timeout = options_.head_timeout;
    o.max_connections_per_address = options_.max_connections_per_address;
    server_ = std::make_unique<platform::local_server>(o);

    const std::string page = load_resource("HTML", capture_page_id);
    const std::string path = "/" + token() + "/?";
    // A GET on the token's path returns the capture page.
    server_->get(path, [page](const httplib::Request&, httplib::Response& res) {
        res.set_content(page, "text/html; charset=utf-8");
    });
    auto usable = options_.picture_usable;
    if (!usable)
        usable = [](const std::string& saved) {
            return check_added_picture(wxString::FromUTF8(saved), 0, 0).problem.empty();
        };
    server_->post(path, [page, folder = options_.folder, on_picture = on_picture_,
                         usable](const httplib::Request& req, httplib::Response& res) {
        // Checks run cheapest first: the form shape gives 400, and a content signature that is not
        // a picture gives 415. Both happen before anything is written.
        if (!req.is_multipart_form_data() || !req.has_file("file"))
            return answer(res, 400, "Bad Request");
        const httplib::MultipartFormData part = req.get_file_value("file");
        if (picture_kind_of(part.content) == picture_kind::none)
            return answer(res, 415, "Unsupported Media Type");
        // The current time goes to save_received_picture for the new file.
        const saved_picture saved = save_received_picture(folder, part.filename, part.content, std::time(nullptr));
        if (saved.path.empty())
            return answer(res, 500, "Internal Server Error");
        // A picture that does not decode whole (cut short on the way) or is
        // too large to decode never reaches the listing.
        if (!usable(saved.path)) {
            // A file that fails the check is deleted, so it never stays in the photos folder.
            std::remove(saved.path.c_str());
            return answer(res, 415, "Unsupported Media Type");
        }
        if (on_picture)
            on_picture(saved.path);
        // Success keeps the default status and answers with the page again, so the phone can send
        // the next picture.
        res.set_content(page, "text/html; charset=utf-8");
    });
    // On failure the server is dropped, so running() is false and port() is 0 until start() is
    // called again.
    if (!server_->start()) {
        failure_ = bind_failure(options_.host, options_.port);
        server_.reset();
        return false;
    }
    failure_.clear();
    return true;
}

void HttpCaptureServer::stop()
{
    if (server_)
        server_->stop();
}

bool HttpCaptureServer::running() const
{
    return server_ && server_->running();
}

int HttpCaptureServer::port() const
{
    return server_ ? server_->port() : 0;
}

std::string HttpCaptureServer::address_for(const std::string& ip) const
{
    // Uses the bound port, which differs from the option when that is 0.
    return "http://" + ip + ":" + std::to_string(port()) + "/" + token() + "/";
}
