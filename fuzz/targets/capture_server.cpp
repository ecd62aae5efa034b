// The phone capture server: one request as anybody on the network may send
// it, over a connection to the server (the local server core, the request
// parser under it, the multipart form and the picture it saves). "TOKEN" in
// the input stands for this run's token, so that the fuzzer reaches the one
// path that is served.
#include "fuzzinput.h"
#include "pictures/httpcaptureserver.h"
#include "rawrequest.h"

#include <cstdlib>
#include <filesystem>

namespace {

int port()
{
    static const int bound = [] {
        fuzz::enter_scratch_folder();
        capture_server_options o;
        o.host = "127.0.0.1";
        o.port = 0;
        o.folder = (std::filesystem::current_path() / "photos").string();
        o.max_body_bytes = 1 << 20;
        o.read_timeout = std::chrono::milliseconds(1000);
        o.request_timeout = std::chrono::milliseconds(3000);
        std::filesystem::create_directories(o.folder);
        // Never stopped: the server serves until the process ends (held
        // here, where the leak check finds it).
        static auto* server = new HttpCaptureServer([](const std::string& path) { std::filesystem::remove(path); }, o);
        if (!server->start())
            std::abort();
        return server->port();
    }();
    return bound;
}

}

PW_FUZZ_TARGET({
    std::string request = input;
    const std::string& token = HttpCaptureServer::token();
    for (size_t at = request.find("TOKEN"); at != std::string::npos; at = request.find("TOKEN", at + token.size()))
        request.replace(at, 5, token);
    fuzz::exchange(port(), request);
})
