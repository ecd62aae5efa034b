#pragma once
// The one HTTP client of the program, over libcurl.
//
// A request runs synchronously (send() returns the whole reply on the caller's
// thread) or asynchronously: created with new, given a completion with
// send_async(), after which its creator never touches it again. The reply is
// read on one of a small fixed set of network threads, the completion runs
// there with the request still alive (so it can ask status_code() and
// header()), and the request then deletes itself.
//
// When a transfer fails the completion is not called; the optional failure
// callback is called instead, exactly once, so that nobody waits for ever.
//
// The network threads, the count of requests they handle and the stop at
// the program's end are one set the application owns (httptransfers.h).
// Their one way back to a window is the window's platform::window_link
// (platform/offthread.h): a completion that must reach the GUI thread posts
// there, and it runs only while the window lives.
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class HttpRequest {
public:
    using completion_fn = std::function<void(HttpRequest*, const std::string&)>;
    using failure_fn = std::function<void(HttpRequest*, const std::string& error)>;

    HttpRequest(std::string host, std::string path, bool reload);
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    std::string reply;              // what the asynchronous reader collected
    std::unique_ptr<completion_fn> callback;   // null = synchronous request
    std::unique_ptr<failure_fn> on_failure;    // optional, asynchronous only
    std::string verb;               // empty: POST with a body, GET without
    std::string host;
    std::string path;               // object path with its query (UTF-8; encoded on the wire)
    std::string user;
    std::string password;
    std::string headers;            // extra request header lines, each ended by CR LF
    std::string body;
    int port = 80;
    bool secure = false;            // TLS; callers that set it also set port 443
    bool reload = true;
    bool cookies = false;           // web pages: send and keep the shared cookie store's cookies (cookiestore.h)
    long receive_timeout = default_receive_timeout.load();   // seconds without data before the transfer is given up
    long connect_timeout = default_connect_timeout.load();   // seconds for the connection to be made

    // The time limits new requests start with (270 and 60 seconds); tests of
    // time-outs shorten them.
    static std::atomic<long> default_receive_timeout;
    static std::atomic<long> default_connect_timeout;
    // Asynchronous: a failed transfer goes to on_failure alone, without the send-failure notice, and a reply that
    // broke off reaches the completion without the lost-connection notice (thumbnails, a device that may sleep, a
    // request whose failure is handled by its owner). Synchronous: a reply that broke off is returned without that
    // notice; its caller tells it (broke_off()).
    bool quiet = false;
    // The server as the user knows it ("The maker's server", "eBay"); empty
    // for other servers. When set, a transfer that cannot reach the server
    // goes to the outage place (platform/outages.h) instead of its own notice,
    // quiet or not, and a synchronous send throws platform::unreachable_error;
    // any reply but one of status 5xx ends the server's outage.
    std::string server_name;
    // What is left undone when the server cannot be reached, for the outage's
    // notice ("the parts' pictures were not loaded"); empty: the request's
    // path is named ("the request for /parts.json was not answered").
    std::string not_done;
    // For a request that changes something on the server: what is not known
    // when the request may have reached it but no whole answer came back
    // (the transfer timed out or broke off after it began, or nothing came
    // back): "it is not known whether the item was listed". Said instead of
    // not_done for such a failure; a synchronous send whose reply broke off
    // leaves the telling to its caller (broke_off()). Empty: not_done is said.
    std::string not_known;
    // Bytes; a longer reply fails the transfer with an error instead of
    // filling the memory. The default lies far above any real reply of the
    // maker's server or eBay. 0: no limit.
    std::uint64_t max_reply_size = std::uint64_t(256) << 20;
    // The door every reply of a peer passes before any caller reads it, set
    // by the request classes of each kind of peer (eBay's Trading calls and
    // REST requests, the maker's server's JSON and plain-text answers). Given
    // the reply's status and body it says why the reply is no answer (empty:
    // it is one). With a door, a reply reaches the caller only as an answer:
    // - a status of 5xx or 429 (the server out of service or too busy) is an
    //   outage of a named server (platform/outages.h), told once there;
    // - a reply that broke off, or a redirect elsewhere, is no answer;
    // - otherwise the door decides.
    // A synchronous send then throws platform::unreachable_error (an outage)
    // or platform::reply_error (the seller's words: what was not done); an
    // asynchronous one goes to on_failure instead of the completion, with the
    // same one notice (none when quiet or told as an outage). Empty: the
    // caller reads every reply itself.
    std::function<std::string(unsigned status, const std::string& reply)> door;

    void set_user(const std::string& name) { user = name; }
    void set_password(const std::string& value) { password = value; }

    // Builds a multipart/form-data body with the boundary "MIME_boundary":
    // fields first, then files, each in ascending byte order of their names.
    HttpRequest& set_multipart(std::map<std::string, std::string> fields,
                               const std::map<std::string, std::string>* files = nullptr);

    // Synchronous: sends and returns the whole reply. Asynchronous (callback
    // set): queues the request and returns an empty string at once.
    // Throws std::runtime_error when the request cannot be sent.
    std::string send();

    template <class F>
    void send_async(F&& completion)
    {
        callback = std::make_unique<completion_fn>(std::forward<F>(completion));
        send();
    }

    template <class F, class G>
    void send_async(F&& completion, G&& failure)
    {
        on_failure = std::make_unique<failure_fn>(std::forward<G>(failure));
        send_async(std::forward<F>(completion));
    }

    // The reply broke off before its announced end (asynchronous: in the
    // completion; reported as a lost connection unless the request is quiet
    // or, sent synchronously, has not_known); what arrived is only part of it.
    bool broke_off() const { return broke_off_; }
    // A synchronous send failed after the request may have reached the
    // server (it timed out, broke or got nothing back): what it asked may
    // have been done.
    bool lost_on_the_way() const { return lost_on_the_way_; }
    // Asynchronous, in on_failure: what a synchronous send would have thrown
    // for the failure (an outage as platform::unreachable_error), for an
    // owner that tells it once for several requests; null when the program's
    // end stopped the transfer.
    std::exception_ptr failure() const { return failure_; }

    // The reply's status code. Throws "HttpQueryInfo() failed: " when there is none.
    unsigned status_code() const;
    // A reply header's value (case-insensitive name); empty when absent or
    // longer than 511 characters.
    wxString header(const wxString& name) const;
    wxString status_text() const;
    // All reply header lines of the final reply, in order.
    const std::vector<std::pair<std::string, std::string>>& reply_headers() const { return reply_headers_; }

    // The address the request goes to: scheme, host, port and the encoded path.
    std::string url() const;

    // Whether the request carries a secret: a user or password, an
    // Authorization, X-Access-Token or X-EBAY-API-* header, or a body naming a
    // token. Such a request follows a redirect only within its own origin
    // (scheme, host and port: so never from https to http); a redirect
    // elsewhere is not followed and its reply is the answer.
    bool carries_credentials() const;

    // Silences the send-failure notice for the rest of the process.
    static std::atomic<bool> hide_send_failures;

    // Runs the transfer; used by the network threads. Returns curl's result code.
    int perform(std::string& out, std::string& error);
    void deliver();   // network thread: completion or failure, then delete this

private:
    bool broke_off_ = false;
    bool lost_on_the_way_ = false;
    std::exception_ptr failure_;
    unsigned status_ = 0;
    std::string status_text_;
    std::vector<std::pair<std::string, std::string>> reply_headers_;
};

namespace platform {

// A reply came but is no answer (its door refused it). what() is for the
// seller: which server, what was not done; the technical reason is
// problem().
class reply_error : public std::runtime_error {
public:
    reply_error(const std::string& text, std::string problem)
        : std::runtime_error(text), problem_(std::move(problem))
    {
    }
    const std::string& problem() const { return problem_; }

private:
    std::string problem_;
};

// A reply its door let through that its reader cannot read (an answer of
// another shape), in the door's words: which server, what was not done,
// and the reader's reason. Tells no one.
reply_error unusable_reply(const HttpRequest& request, const std::string& problem);

// Whether this thread is the GUI thread: the main thread of a program whose
// application object is a GUI one (the program, a GUI test program). A
// program without one (the stand-in, the plain test programs, whose test
// bodies call a synchronous function on their main thread as any worker
// would) has no GUI thread, so nothing there is refused.
bool on_gui_thread();

// The check that no request is sent synchronously on the GUI thread: it
// would hold every window until the server answered, up to the connect limit
// when the server cannot be reached. While a hook is installed
// (set_gui_thread_request_hook), send() of a synchronous request there calls
// the hook with the request's address (without its query), sends nothing
// and throws gui_thread_request_error, whose what() is for the seller (it
// would reach them as the main loop's "Exception" message: what was not
// done, and that the program's maker should hear of it). An asynchronous
// send (send_async) only queues the request and is never refused. A
// window's request goes through platform::run_off_gui_thread
// (platform/offthread.h), the eBay token through ebay::with_access_token
// (ebay/tokenforwindow.h).
class gui_thread_request_error : public std::logic_error {
public:
    explicit gui_thread_request_error(const std::string& address);
    const std::string& address() const { return address_; }

private:
    std::string address_;
};

// Tests install a hook that fails the running test with the address and
// the stack. An empty hook turns the check off. Any thread may install it;
// it runs on the GUI thread. Returns the previous hook.
using gui_thread_request_hook = std::function<void(const std::string& address)>;
gui_thread_request_hook set_gui_thread_request_hook(gui_thread_request_hook hook);

// For what may send a request or wait for one that another thread sends
// (the eBay token's renewal under its lock): on the GUI thread while the
// check is on, tells the hook of `address` and returns true (the caller then
// refuses, or goes on only with what it has at hand); else false. So a test
// fails even when the request was not needed this time.
bool gui_thread_request_seen(const std::string& address);

// For what would wait on the GUI thread for a request another thread sends
// (a download's gate, a list downloaded under its lock): while the check is
// on, tells the hook of `address` and throws gui_thread_request_error; else
// returns (the caller then waits, as without the check). Call it only where
// the wait would really happen. Any thread: elsewhere it returns.
void refuse_wait_on_gui_thread(const std::string& address);

// Opens and starts libcurl once for the process (later calls do nothing;
// curllibrary.h), so that the first request does not wait for it: start-up
// does so on its own thread while the first window is made
// (librarystart.h). Its start reads the environment, which the program
// never changes. The first request starts it too.
void start_http_client();
// A transfer stopped at the program's end (http_transfers::stop,
// platform/httptransfers.h).
class transfer_stopped : public std::runtime_error {
public:
    transfer_stopped() : std::runtime_error("The transfer was stopped as the program ended.") {}
};

}

// "host:port" of the request's server (an IPv6 host in brackets): the key of
// its outage (platform/outages.h).
std::string server_address(const HttpRequest& request);

// Whether two absolute addresses share scheme, host and port (a missing port
// is the scheme's default). False when either cannot be read.
bool same_origin(const std::string& from, const std::string& to);

// Percent-encodes what may not stand raw in a request path (blanks, controls,
// bytes outside ASCII and a few delimiters); '%' and reserved characters stay.
std::string encode_request_path(const std::string& path);

// Number of network threads that run asynchronous requests.
unsigned http_worker_count();
