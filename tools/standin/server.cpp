#include "standin/standin.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace standin {

namespace {

struct module_entry {
    const char* name;
    module_fn fn;
};

std::vector<module_entry>& registry()
{
    static std::vector<module_entry> modules;
    return modules;
}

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

module_registrar::module_registrar(const char* name, module_fn fn)
{
    registry().push_back({name, fn});
}

std::string recorded_request::header(const std::string& name) const
{
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

server::server(std::string data_dir) : data_dir_(std::move(data_dir))
{
    http_.set_payload_max_length(64 * 1024 * 1024);
    http_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        recorded_request r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        for (const auto& [k, v] : req.headers)
            r.headers.emplace(k, v);
        for (const auto& [k, v] : req.params)
            r.params[k] = v;
        for (const auto& [k, f] : req.files) {
            r.files[k] = f.content;
            r.filenames[k] = f.filename;
        }
        r.body = req.body;
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(r));
        auto it = scripts_.find(req.method + " " + req.path);
        if (it == scripts_.end())
            return httplib::Server::HandlerResponse::Unhandled;
        scripted_reply& s = it->second;
        res.status = s.status;
        for (const auto& [k, v] : s.headers)
            res.set_header(k, v);
        res.set_content(s.body, s.content_type);
        if (s.times > 0 && --s.times == 0)
            scripts_.erase(it);
        return httplib::Server::HandlerResponse::Handled;
    });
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
    if (port == 0)
        port_ = http_.bind_to_any_port(host);
    else
        port_ = http_.bind_to_port(host, port) ? port : -1;
    if (port_ <= 0)
        throw std::runtime_error("stand-in: cannot listen on " + host + ":" + std::to_string(port));
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    while (!http_.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

void server::stop()
{
    if (thread_.joinable()) {
        http_.stop();
        thread_.join();
    }
}

std::string server::base_url() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<recorded_request> server::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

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

void server::script(const std::string& method, const std::string& path, scripted_reply reply)
{
    std::lock_guard lock(mutex_);
    scripts_[method + " " + path] = std::move(reply);
}

void server::clear_scripts()
{
    std::lock_guard lock(mutex_);
    scripts_.clear();
}

std::string server::read_data(const std::string& relative) const
{
    return read_file(data_dir_ + "/" + relative);
}

std::string server::read_fixture(const std::string& relative) const
{
    return read_file(std::string(STANDIN_FIXTURES_DIR) + "/" + relative);
}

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
