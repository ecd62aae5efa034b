#include "settings/previewserver.h"

#include "core/textutil.h"
#include "platform/guarded.h"
#include "platform/localserver.h"
#include "platform/notices.h"
#include "platform/randomtext.h"

#include <wx/module.h>

preview_server::preview_server() = default;

preview_server::~preview_server()
{
    stop();
}

const std::string& preview_server::token()
{
    // Made on the first call and kept for the run, so every server started in this run, a
    // replacement included, answers under the same path.
    static const std::string value = platform::random_hex(16);
    return value;
}

std::string preview_server::address() const
{
    return "http://127.0.0.1:" + std::to_string(port()) + "/" + token() + "/";
}

bool preview_server::start()
{
    platform::local_server_options options;
    options.host = "127.0.0.1";
    // Port 0 lets the system choose a free port. port() reads the chosen one back, and both
    // address() and the Host check depend on it.
    options.port = 0;
    options.read_timeout = std::chrono::milliseconds(2000);
    options.request_timeout = std::chrono::milliseconds(5000);
    options.write_timeout = std::chrono::milliseconds(5000);
    options.on_failure = [](int error) {
        platform::show_message("Accept() failed. Error code: 0x" + to_hex(error), "Message");
    };
    server_ = std::make_unique<platform::local_server>(options);
    auto answer = [this](const httplib::Request& req, httplib::Response& res) {
        // Only this program's own preview, under the name it was given: a
        // page of another site reaching the port through another host name
        // gets nothing.
        if (req.get_header_value("Host") != "127.0.0.1:" + std::to_string(port())) {
            res.status = 403;
            res.set_content("Forbidden", "text/plain");
            return;
        }
        if (req.path != "/" + token() + "/") {
            res.status = 404;
            res.set_content("Not Found", "text/plain");
            return;
        }
        res.set_content(page(), "text/html; charset=utf-8");
        res.set_header("Cache-Control", "no-store");
    };
    // GET and POST of any path reach the same handler, which makes its own path check.
    server_->get(".*", answer);
    server_->post(".*", answer);
    // A server that could not listen is dropped, so port() gives 0 and serving() gives false.
    if (!server_->start()) {
        server_.reset();
        return false;
    }
    return true;
}

bool preview_server::serving() const
{
    return server_ && server_->running();
}

void preview_server::stop()
{
    if (server_)
        server_->stop();
}

int preview_server::port() const
{
    return server_ ? server_->port() : 0;
}

void preview_server::set_page(std::string utf8)
{
    *page_.locked() = std::move(utf8);
}

std::string preview_server::page() const
{
    return page_.copy();
}

namespace {

guarded<std::unique_ptr<preview_server>> running_server;

// Stops the server when the toolkit cleans up, before static destruction.
class preview_server_module : public wxModule {
public:
    bool OnInit() override { return true; }
    // Toolkit clean-up is where the shared server is stopped and its threads joined.
    void OnExit() override { stop_preview_server(); }

private:
    wxDECLARE_DYNAMIC_CLASS(preview_server_module);
};

wxIMPLEMENT_DYNAMIC_CLASS(preview_server_module, wxModule);

}

std::string show_in_preview(const std::string& utf8_page)
{
    std::unique_ptr<preview_server> ended;
    std::string address;
    {
        // Everything that reads or replaces running_server happens under this one lock, so two
        // callers cannot both start a server.
        auto running = running_server.locked();
        // A server that stopped serving (and said so) gives way to a new one.
        if (*running && !(*running)->serving())
            ended = std::move(*running);
        // When the new server cannot start, running stays empty and the returned address stays "".
        if (!*running) {
            auto server = std::make_unique<preview_server>();
            if (server->start())
                *running = std::move(server);
        }
        if (*running) {
            (*running)->set_page(utf8_page);
            address = (*running)->address();
        }
    }
    // Stopping joins the old server's threads, so it is done after the lock is released and does
    // not hold up other callers.
    if (ended)
        ended->stop();
    return address;
}

void set_preview_page(const std::string& utf8_page)
{
    auto running = running_server.locked();
    if (*running)
        (*running)->set_page(utf8_page);
}

int preview_port()
{
    auto running = running_server.locked();
    return *running ? (*running)->port() : 0;
}

void stop_preview_server()
{
    // The server is moved out under the lock and stopped after it. running_server is left empty
    // for the next show_in_preview, and the server is destroyed when this function returns.
    std::unique_ptr<preview_server> server = std::move(*running_server.locked());
    if (server)
        server->stop();
}
