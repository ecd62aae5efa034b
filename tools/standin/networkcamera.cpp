// The network camera: its event channel (a long poll that announces new
// pictures in "addedcontents"), the pictures themselves, and the DELETE that
// ends polling. A picture is "shot" with POST /standin/camera/shoot:
//   name=IMG_0001.JPG   the file name on the camera (default: the next demo picture)
//   address=URL         announce this address as it stands (its path serves the bytes)
//   body                the picture's bytes (default: the demo picture)
// The poll holds for "camera hold ms" of the store (default 1000) unless a
// picture is waiting or arrives meanwhile.
#include "standin/standin.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

const char* const contents_prefix = "/ccapi/ver100/contents/card1/100PICTS/";
const char* const demo_names[] = {"IMG_0001.JPG", "IMG_0002.JPG"};

struct camera_state {
    std::mutex mutex;
    std::condition_variable shot;
    std::vector<std::string> announced;           // not yet reported by a poll
    std::map<std::string, std::string> contents;  // path -> bytes
    int shots = 0;
};

std::string path_of(const std::string& address)
{
    auto scheme = address.find("://");
    auto slash = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "/" : address.substr(slash);
}

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}

STANDIN_MODULE(network_camera)
{
    auto st = std::make_shared<camera_state>();

    s.http().Post("/standin/camera/shoot", [st, &s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(st->mutex);
        int n = st->shots++;
        std::string name = req.get_param_value("name");
        std::string bytes = req.body;
        if (bytes.empty()) {
            const char* demo = demo_names[n % 2];
            bytes = read_all(s.data_dir() + "/camera/" + demo);
            if (name.empty())
                name = demo;
        }
        if (name.empty()) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "IMG_%04d.JPG", n + 1);
            name = buf;
        }
        std::string address = req.get_param_value("address");
        if (address.empty())
            address = "http://" + req.get_header_value("Host") + contents_prefix + name;
        st->contents[path_of(address).substr(0, path_of(address).find('?'))] = std::move(bytes);
        st->announced.push_back(address);
        st->shot.notify_all();
        res.set_content(address, "text/plain");
    });

    s.http().Get("/ccapi/ver100/event/polling", [st, &s](const httplib::Request&, httplib::Response& res) {
        int hold = 1000;
        if (auto v = s.get("camera hold ms"))
            hold = std::stoi(*v);
        std::unique_lock lock(st->mutex);
        st->shot.wait_for(lock, std::chrono::milliseconds(hold), [&] { return !st->announced.empty(); });
        nlohmann::json reply = nlohmann::json::object();
        if (!st->announced.empty()) {
            reply["addedcontents"] = st->announced;
            st->announced.clear();
        }
        res.set_content(reply.dump(), "application/json");
    });

    s.http().Delete("/ccapi/ver100/event/polling", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });

    s.http().Get("/ccapi/ver100/contents/.*", [st](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(st->mutex);
        auto it = st->contents.find(req.path);
        if (it == st->contents.end()) {
            res.status = 404;
            res.set_content("{\"message\":\"Not found\"}", "application/json");
            return;
        }
        res.set_content(it->second, "image/jpeg");
    });
}
