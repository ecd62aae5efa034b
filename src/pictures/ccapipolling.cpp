#include "pictures/ccapipolling.h"

#include "core/settings.h"
#include "platform/guarded.h"
#include "platform/httprequest.h"
#include "platform/knownfolders.h"
#include "platform/newfile.h"
#include "platform/notices.h"
#include "platform/picturereply.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

const char* const polling_path = "/ccapi/ver100/event/polling";

// Waits on this network thread, giving up early when the chain ends.
void pause_while_running(const ccapi_chain& chain, int milliseconds)
{
    using clock = std::chrono::steady_clock;
    auto until = clock::now() + std::chrono::milliseconds(milliseconds);
    while (*chain.running && clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// One batch of downloads: the next poll follows the last of them, whether it
// succeeded or not.
struct batch {
    std::shared_ptr<const ccapi_chain> chain;
    std::atomic<int> pending{0};

    void one_done()
    {
        if (--pending != 0 || !*chain->running)
            return;
        pause_while_running(*chain, 200);
        if (*chain->running)
            poll_ccapi_events(chain);
    }
};

unsigned ccapi_status_of(HttpRequest* request)
{
    try {
        return request->status_code();
    } catch (const std::exception&) {
        return 0;
    }
}

// Only a whole picture passes the door: a reply that broke off, a refusal,
// a web page or bytes that are no picture never come here.
// A download that ends after the chain stopped (the page closed) is saved
// and handed over all the same: the camera announced the picture once, and
// will not again; the page's adder tells the seller that it is not part of
// the listing, as for a USB camera's or a phone's.
void on_ccapi_download(const std::shared_ptr<batch>& b, const std::string& path, const std::string& body)
{
    const ccapi_chain& chain = *b->chain;
    chain.download_failure.succeeded();
    const std::string name = platform::base_file_name(path);
    std::string file;
    if (platform::create_folders(chain.downloads.photos_folder))
        file = platform::write_new_file(chain.downloads.photos_folder, name, body);
    if (file.empty()) {
        if (chain.folder_failure.first_failure())
            platform::show_message("The picture " + name + " from the network camera could not be saved in " +
                                   chain.downloads.photos_folder + ".");
    } else {
        chain.folder_failure.succeeded();
        if (chain.downloads.add_picture)
            chain.downloads.add_picture(file);
    }
    b->one_done();
}

// A picture the camera announced did not come whole (the camera went to
// sleep meanwhile, or sent something that is no picture): nothing is saved,
// and the seller hears of it once for the pictures failing in a row; the
// picture is still on the camera's card.
void on_ccapi_download_failed(const std::shared_ptr<batch>& b, const std::string& path)
{
    const ccapi_chain& chain = *b->chain;
    if (*chain.running && chain.download_failure.first_failure())
        platform::show_message("The picture " + platform::base_file_name(path) +
                               " could not be taken from the network camera: it is still on the camera's card.");
    b->one_done();
}

// Whether the message `what` about the camera at the target is new in this
// run of the program: each is told once per address, not on every page that
// polls it.
bool first_telling(const char* what, const ccapi_target& target)
{
    static auto* told = new guarded<std::set<std::string>>;
    return told->locked()->insert(std::string(what) + " " + target.host + ":" + std::to_string(target.port)).second;
}

std::string camera_address(const ccapi_target& target)
{
    return target.host + ":" + std::to_string(target.port);
}

// Something answers at the address, but not as a network camera (a web
// server's page, another status than the camera's): told once.
void not_a_camera(const ccapi_chain& chain)
{
    if (first_telling("not a camera", chain.target))
        platform::show_message("The address " + camera_address(chain.target) +
                               " answers, but not as a network camera. Check the settings \"CCAPI Host\" and "
                               "\"CCAPI Port\".");
}

// A poll that failed (the camera sleeps or is switched off): the next one
// follows after a pause that grows with every failure in a row. A camera
// that has never answered since the page opened is named once after the
// silence bound.
void on_ccapi_poll_failed(const std::shared_ptr<const ccapi_chain>& chain, bool replied)
{
    if (!*chain->running)
        return;
    if (replied)
        chain->answered = true;
    else if (!chain->answered && std::chrono::steady_clock::now() - chain->started >= chain->silence_bound &&
             !chain->said_silent.exchange(true) && first_telling("silent", chain->target))
        platform::show_message("The network camera at " + camera_address(chain->target) +
                               " does not answer. Check the settings \"CCAPI Host\" and \"CCAPI Port\".");
    const int failures = ++chain->failed_polls;
    pause_while_running(*chain, ccapi_retry_pause_ms(failures));
    if (*chain->running)
        poll_ccapi_events(chain);
}

void on_ccapi_events(const std::shared_ptr<const ccapi_chain>& chain, HttpRequest* request, const std::string& body)
{
    if (!*chain->running)
        return;
    const unsigned status = ccapi_status_of(request);
    // A camera that is busy (5xx) or broke off answered all the same; any
    // other status, or a body that is no JSON object, is not a camera's.
    if (status >= 500 || request->broke_off()) {
        on_ccapi_poll_failed(chain, status != 0);
        return;
    }
    std::vector<std::string> paths;
    if (status >= 200 && status < 300 && body.empty()) {
        chain->answered = true;
        chain->failed_polls = 0;
        return;
    }
    try {
        if (status < 200 || status >= 300 || !nlohmann::json::parse(body, nullptr, false).is_object())
            throw std::runtime_error("not a camera");
        paths = ccapi_added_paths(body);
    } catch (const std::exception&) {
        not_a_camera(*chain);
        on_ccapi_poll_failed(chain, true);
        return;
    }
    chain->answered = true;
    chain->failed_polls = 0;
    if (paths.empty()) {
        pause_while_running(*chain, 1000);
        if (*chain->running)
            poll_ccapi_events(chain);
        return;
    }
    auto b = std::make_shared<batch>();
    b->chain = chain;
    b->pending = int(paths.size());
    for (const auto& path : paths) {
        auto* get = new HttpRequest(chain->target.host, path, true);
        get->port = chain->target.port;
        get->max_reply_size = ccapi_max_picture_size;
        platform::expect_picture(*get, platform::camera_picture_formats);
        // Its failure is told here, in the seller's words.
        get->quiet = true;
        get->send_async([b, path](HttpRequest*, const std::string& data) { on_ccapi_download(b, path, data); },
                        [b, path](HttpRequest*, const std::string&) { on_ccapi_download_failed(b, path); });
    }
}

}

ccapi_target ccapi_target_from_settings()
{
    ccapi_target t;
    t.host = setting::ccapi_host.get().utf8_string();
    t.port = setting::ccapi_port.get();
    return t;
}

std::vector<std::string> ccapi_added_paths(const std::string& body)
{
    const auto reply = nlohmann::json::parse(body);
    std::vector<std::string> paths;
    if (reply.is_object() && reply.contains("addedcontents")) {
        const auto& added = reply["addedcontents"];
        if (!added.is_array())
            throw std::runtime_error("\"addedcontents\" is not a list");
        for (const auto& address : added) {
            if (!address.is_string())
                throw std::runtime_error("an element of \"addedcontents\" is not a text");
            if (auto path = ccapi_content_path(address.get<std::string>()))
                paths.push_back(*path);
        }
    }
    return paths;
}

std::optional<std::string> ccapi_content_path(const std::string& address)
{
    std::string path;
    if (!address.empty() && address[0] == '/') {
        path = address;
    } else {
        auto scheme = address.find("://");
        if (scheme == std::string::npos)
            return std::nullopt;
        auto slash = address.find('/', scheme + 3);
        if (slash == std::string::npos)
            return std::nullopt;
        path = address.substr(slash);
    }
    if (path.size() > 1024 || path.rfind("/ccapi/", 0) != 0)
        return std::nullopt;
    std::string plain = path.substr(0, path.find_first_of("?#"));
    size_t at = 0;
    while (at <= plain.size()) {
        size_t end = plain.find('/', at);
        if (end == std::string::npos)
            end = plain.size();
        std::string segment = plain.substr(at, end - at);
        std::string lower = segment;
        for (char& c : lower)
            c = char(std::tolower((unsigned char)c));
        // Dots and separators written as escapes count as what they stand for.
        if (segment == ".." || segment == "." || segment.find('\\') != std::string::npos ||
            lower.find("%2e") != std::string::npos || lower.find("%2f") != std::string::npos ||
            lower.find("%5c") != std::string::npos)
            return std::nullopt;
        at = end + 1;
    }
    return path;
}

void poll_ccapi_events(std::shared_ptr<const ccapi_chain> chain)
{
    auto* poll = new HttpRequest(chain->target.host, polling_path, true);
    poll->port = chain->target.port;
    poll->max_reply_size = 1 << 20;
    poll->quiet = true;
    poll->send_async([chain](HttpRequest* r, const std::string& body) { on_ccapi_events(chain, r, body); },
                     [chain](HttpRequest*, const std::string&) { on_ccapi_poll_failed(chain, false); });
}

int ccapi_retry_pause_ms(int failures)
{
    int pause = 1000;
    for (int i = 1; i < failures && pause < ccapi_longest_retry_pause_ms; ++i)
        pause *= 2;
    return std::min(pause, ccapi_longest_retry_pause_ms);
}

std::shared_ptr<std::atomic<bool>> start_ccapi_feed(const ccapi_target& target, ccapi_downloads downloads,
                                                    std::chrono::milliseconds silence_bound)
{
    if (target.host.empty())
        return nullptr;
    auto chain = std::make_shared<ccapi_chain>();
    chain->silence_bound = silence_bound;
    chain->target = target;
    chain->downloads = std::move(downloads);
    chain->running = std::make_shared<std::atomic<bool>>(true);
    poll_ccapi_events(chain);
    return chain->running;
}

void stop_ccapi_feed(const std::shared_ptr<std::atomic<bool>>& running, const ccapi_target& target)
{
    if (!running)
        return;
    *running = false;
    if (target.host.empty())
        return;
    auto* del = new HttpRequest(target.host, polling_path, true);
    del->port = target.port;
    del->verb = "DELETE";
    // It ends the camera's event session only: no picture is taken off the
    // camera. Not a change the program's end waits for: one lost leaves the
    // session to the camera, which ends it itself, and the next feed polls
    // anew; nothing of the seller's depends on it.
    // A camera that sleeps by now has nothing to end: nothing to say.
    del->quiet = true;
    del->send_async([](HttpRequest*, const std::string&) {}, [](HttpRequest*, const std::string&) {});
}
