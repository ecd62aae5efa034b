#pragma once
// The first-run setup server: a small web server on the local host that
// answers the user's browser while the program obtains the seller's eBay
// consent, profile and listing template.
//
// eBay's consent page sends the browser back here with "code=" (or "error=")
// and the state of this run's consent address; anything else carrying
// "code=" or "error=" gets 400. A "code=" after a successful exchange is not
// exchanged again: the sign-in holds and the profile form is served again. After a successful code exchange the profile
// form (HTML 114) and the template picker (HTML 107) are served with a base
// address "/<nonce>/", a secret made for this run, so their relative links
// lead to "/<nonce>/?..."; profile and template choices are accepted only on
// that path. Pictures of the pages are served on any path that names them.
//
// Requests are answered one at a time; time-outs and size caps keep a
// connection that sends nothing or too much from holding setup up.
#include "core/setupimages.h"
#include "ebay/oauth.h"
#include "platform/guarded.h"
#include "platform/localserver.h"

#include <wx/string.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <string>


// The keys and values of the query of a request path: only the text after
// the last "?" counts; items are split at "&" and each at "=" (a backslash
// before a separator keeps the separator in the text); an item with "="
// maps its first piece to its last piece, percent-decoded (the bytes are
// read as UTF-8; "+" stays "+"); an item without "=" maps to an empty value;
// a later key replaces an earlier one.
std::map<wxString, wxString> parse_query(const std::string& path);

// The template that a click at x, y (texts read like C's leading-number
// conversion, 0 when not a number) of the template gallery picks: columns
// 496 pixels wide from x = 7, rows 84 pixels high from y = 200, both
// divisions truncating toward zero. -1 outside the two columns of five.
int template_index_at(const wxString& x, const wxString& y);

struct setup_server_options {
    std::string host = "127.0.0.1";
    int port = 6390;
    std::string templates_folder;   // empty: the folder "templates" beside the program
    std::chrono::milliseconds read_timeout{10000};
    std::chrono::milliseconds request_timeout{30000};
};

class setup_server {
public:
    enum class outcome {
        serving,                // still waiting for the browser
        complete,               // consent given, profile and template chosen (or profile known)
        authorization_failed,   // eBay's redirect carried "error="
        exchange_failed,        // the code exchange threw
        cancelled,              // the user gave up waiting
    };

    explicit setup_server(setup_server_options options = {});
    ~setup_server();

    // Binds and starts serving; false when the port cannot be bound.
    bool listen();
    int port() const { return server_.port(); }

    // Waits, without a time limit, until setup completes or fails, then stops
    // the server (the completing reply has been sent by then).
    outcome wait();
    // The same with a time limit; serving when it passed.
    outcome wait_for(std::chrono::milliseconds timeout);
    void stop() { server_.stop(); }
    // Ends the wait as cancelled (any thread); nothing more is served.
    void cancel();

    // The value of "error=" after authorization_failed.
    std::string authorization_error() const;
    // What the code exchange threw, after exchange_failed.
    std::exception_ptr exchange_error() const;
    // The login result of the last successful code exchange.
    ebay::logininfo login() const;

private:
    setup_server_options options_;
    platform::local_server server_;
    struct progress {
        outcome now = outcome::serving;
        std::string authorization_error;
        std::exception_ptr exchange_error;
        ebay::logininfo login;
        std::string nonce;   // empty until a code was exchanged
    };
    mutable guarded<progress> progress_;
    std::condition_variable changed_;   // the outcome was decided

    void handle(const httplib::Request& req, httplib::Response& res);
    void finish(outcome o);
    bool has_this_runs_state(const std::string& path) const;
    void send_page(httplib::Response& res, int id) const;
    static void send_end_page(httplib::Response& res);
    static void send_picture(const std::string& path, httplib::Response& res);
};
