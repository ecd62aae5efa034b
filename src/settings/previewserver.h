#pragma once
// The template preview server: the Settings dialog's preview loads the
// listing template over HTTP from this small server inside the program.
//
// It listens on 127.0.0.1 only, at a port the system chooses, and answers
// GET and POST of its address, "http://127.0.0.1:<port>/<token>/" (a random
// token made once per run), with the current page as "text/html;
// charset=utf-8" and "Cache-Control: no-store". Other paths get 404, and a
// request whose Host header is not "127.0.0.1:<port>" gets 403. A client that
// stays silent is dropped after about two seconds. The page can be replaced
// at any time from any thread; a reply carries one whole version. When its
// listening socket fails it stops and shows "Accept() failed. Error code:
// 0x<error number in hex>" (caption "Message").
#include "platform/guarded.h"

#include <memory>
#include <string>

namespace platform {
class local_server;
}

class preview_server {
public:
    preview_server();
    ~preview_server();   // stops
    preview_server(const preview_server&) = delete;
    preview_server& operator=(const preview_server&) = delete;

    // Binds and serves on threads of its own; false when it cannot listen.
    bool start();
    // Stops accepting, finishes the connections in hand and joins. Safe to
    // call more than once.
    void stop();
    int port() const;
    // Whether it still serves (false once stopped or failed).
    bool serving() const;
    // "http://127.0.0.1:<port>/<token>/".
    std::string address() const;
    // The path token of this run.
    static const std::string& token();

    void set_page(std::string utf8);
    std::string page() const;

private:
    mutable guarded<std::string> page_;
    std::unique_ptr<platform::local_server> server_;
};

// The program's one preview server, started on first use and stopped when
// the program ends (the toolkit's clean-up).

// Starts the server when none runs (or the one that ran has failed), then
// serves this page. Returns the preview's address,
// "http://127.0.0.1:<port>/<token>/", or "" when no server could be started.
std::string show_in_preview(const std::string& utf8_page);
// Replaces the page of the running server; nothing when none runs.
void set_preview_page(const std::string& utf8_page);
// The running server's port; 0 when none runs.
int preview_port();
// Stops and joins the server; the next show_in_preview starts a new one.
void stop_preview_server();
