#pragma once
// The phone capture server of the listing page: a phone on the same network
// opens "http://<address>:8008/<token>/", takes or chooses a photo on the
// capture page (HTML 157) and posts it back; each posted picture is written
// as a new file into the photos folder and its path handed to the callback.
//
// Only the token's path exists: the token is random (128 bits), made once
// per run of the program, so a phone keeps its page from one listing to the
// next, while nobody who has not seen the address (another machine on the
// network, a web page in a browser on this machine) can reach the server.
// Every other path gets 404 and saves nothing.
//
// Answers to a POST: 200 and the page when the picture was saved and handed
// over; 400 for a request that is no multipart form with a part "file";
// 413 for a body over the cap; 415 when the part does not start with the
// signature of a picture, or does not decode whole, or has more than 100
// megapixels (nothing is kept then); 500 when the file could not be written (nothing is
// handed over then). Request head and body are capped and every connection
// has its deadlines (platform/localserver.h); a body announced over the cap
// gets 413 once its head is read, after the token's check. Connections from
// one address past a few are closed at once, so that one machine on the
// network cannot keep a phone out.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class local_server;
}

struct capture_server_options {
    std::string host = "0.0.0.0";   // every local IPv4 address
    int port = 8008;                // 0: a free port (tests)
    std::string folder;             // where pictures go; empty: the photos folder
    std::size_t max_body_bytes = 50 * 1024 * 1024;
    std::chrono::milliseconds read_timeout{10000};       // silence allowed between two reads
    std::chrono::milliseconds request_timeout{120000};   // the whole request, head and body
    // Anyone on the network may connect: what a connection that has not
    // shown the token may hold is bounded. A phone sends its head at once
    // and its body right behind it, and its browser opens at most six
    // connections to a server.
    std::chrono::milliseconds head_timeout{5000};   // the head, and again the wait for the body's first byte
    int max_connections_per_address = 8;
    // Whether a saved picture may reach the listing (on a server thread);
    // empty: it decodes whole within 100 megapixels (check_added_picture).
    std::function<bool(const std::string& path)> picture_usable;
};

class HttpCaptureServer {
public:
    // Called on a server thread with the full path of each new picture, after
    // the file is written and closed; two phones can make it run on two
    // threads at once. It must not wait for the GUI thread or take the frame
    // lock: the GUI thread may be stopping the server while it runs. Hand the
    // path over to the GUI thread without waiting for it.
    using callback = std::function<void(const std::string& path)>;

    explicit HttpCaptureServer(callback on_picture, capture_server_options options = {});
    // Stops accepting at once, without waiting: a picture still being
    // received or checked is finished (and handed over) or dropped on a
    // thread of its own, so that a page that closes never waits for a phone.
    ~HttpCaptureServer();
    HttpCaptureServer(const HttpCaptureServer&) = delete;
    HttpCaptureServer& operator=(const HttpCaptureServer&) = delete;

    // Binds the port and serves on threads of its own. False when the port
    // cannot be had; failure() then says why. Call once.
    bool start();
    // Stops accepting, finishes the connections in hand (bounded by their
    // deadlines) and joins the threads, waiting for them. Safe to call more
    // than once; never from the callback.
    void stop();
    bool running() const;

    // Why the server does not serve, as "port 8008 is in use by another
    // program"; empty before start() and while it serves.
    const std::string& failure() const { return failure_; }
    // The bound port (0 before start()).
    int port() const;

    // Waits until the servers destroyed so far have ended their threads (a
    // picture checked then is handed over or dropped before the program
    // ends). The application's exit.
    static void wait_for_closed_servers();

    // This run's token, the same for every server.
    static const std::string& token();
    // "http://<ip>:<port>/<token>/".
    std::string address_for(const std::string& ip) const;

private:
    callback on_picture_;
    capture_server_options options_;
    std::unique_ptr<platform::local_server> server_;
    std::string failure_;
};
