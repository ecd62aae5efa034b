#pragma once
// The loopback stand-in for the maker's server, eBay and the network camera.
// Each endpoint group lives in its own file and registers itself with
// STANDIN_MODULE; the server records every request so tests can read back
// what the program sent.
#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace standin {

// The content type of the JSON replies.
inline constexpr const char* json_type = "application/json";

// ASCII lower case, for matching names and numbers without regard to case.
inline std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

struct recorded_request {
    std::string method;
    std::string path;      // without the query
    std::string target;    // path with the query, as sent
    std::multimap<std::string, std::string, httplib::detail::ci> headers;
    std::map<std::string, std::string> params;   // query and url-encoded form values
    std::map<std::string, std::string> files;    // multipart parts: name -> content
    std::map<std::string, std::string> filenames;// multipart parts: name -> file name
    std::string body;

    std::string header(const std::string& name) const;
};

struct scripted_reply {
    int status = 200;
    std::string body;
    std::string content_type = "text/plain";
    std::multimap<std::string, std::string> headers = {};
    int times = -1;        // how many requests it answers; -1 for ever
    // Bytes of the body sent before the connection breaks off, the whole
    // length announced; -1 sends the whole reply.
    long cut_after = -1;
};

class server {
public:
    explicit server(std::string data_dir = STANDIN_DATA_DIR);
    ~server();
    server(const server&) = delete;
    server& operator=(const server&) = delete;

    // Starts listening on host:port (0 = a free port) in a thread of its own
    // and returns the port.
    int start(const std::string& host = "127.0.0.1", int port = 0);
    void stop();
    int port() const { return port_; }
    std::string base_url() const;   // "http://127.0.0.1:<port>"

    // Requests received so far, oldest first.
    std::vector<recorded_request> received() const;
    std::vector<recorded_request> received(const std::string& path) const;
    void clear_received();

    // Answers requests for method+path (path without query) with a fixed reply
    // instead of the module's handler.
    void script(const std::string& method, const std::string& path, scripted_reply reply);
    void clear_scripts();
    // Runs on the server's thread when a request that a scripted reply
    // answers has arrived, before the reply goes: a test holds the reply
    // there while it looks at what the program does meanwhile. Empty: none.
    void before_scripted_replies(std::function<void()> hook);

    // Shared, mutable state of the demo catalogue for this run.
    std::string data_dir() const { return data_dir_; }
    std::string read_data(const std::string& relative) const;   // demo file text, empty when missing
    std::string read_fixture(const std::string& relative) const; // an eBay reply of the demo catalogue ("ebay/...")
    // Key-value store modules use for what is posted during the run.
    std::optional<std::string> get(const std::string& key) const;
    void put(const std::string& key, std::string value);

    httplib::Server& http() { return http_; }
    const std::vector<std::string>& modules() const { return module_names_; }

private:
    std::string data_dir_;
    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
    // The front door: a small relay on the public port that hands each
    // connection to cpp-httplib on an internal port, marking multipart bodies
    // so they arrive as raw bytes (see form_of).
    int front_fd_ = -1;
    std::thread front_;
    std::atomic<int> active_{0};
    std::atomic<bool> stopping_{false};
    void serve_front();
    void relay(int client, int internal_port);
    mutable std::mutex mutex_;
    std::vector<recorded_request> received_;
    std::map<std::string, scripted_reply> scripts_;
    std::function<void()> before_scripted_;
    std::map<std::string, std::string> store_;
    std::vector<std::string> module_names_;
};

// One part of a multipart/form-data body. The program writes field names
// without quotes (name=token), which cpp-httplib's own parser does not take,
// so the stand-in reads forms itself.
struct form_part {
    std::string name;
    std::string filename;
    std::string content;
};
std::vector<form_part> parse_multipart(const std::string& body, const std::string& boundary);
// The form of a request: multipart parts or url-encoded/query values, by name.
// Use this (not req.files) in handlers: the program writes multipart field
// names without quotes, which cpp-httplib's parser drops, so multipart bodies
// reach handlers as raw bytes in req.body and are parsed here.
std::map<std::string, form_part> form_of(const httplib::Request& req);

using module_fn = void (*)(server&);
struct module_registrar {
    module_registrar(const char* name, module_fn fn);
};

}

#define STANDIN_MODULE(name)                                                              \
    static void standin_module_##name(standin::server&);                                   \
    static standin::module_registrar standin_registrar_##name(#name, standin_module_##name); \
    static void standin_module_##name(standin::server& s)
