// The first-run setup server: one request as a browser or any other program
// on this machine may send it, over a connection to the server (the local
// server core, the request parser under it and the setup pages' handling).
#include "app/setupserver.h"
#include "fuzzinput.h"
#include "rawrequest.h"

#include <cstdlib>

namespace {

int port()
{
    static const int bound = [] {
        fuzz::enter_scratch_folder();
        setup_server_options o;
        o.port = 0;
        o.read_timeout = std::chrono::milliseconds(1000);
        o.request_timeout = std::chrono::milliseconds(3000);
        // Never stopped: the server serves until the process ends.
        auto* server = new setup_server(o);
        if (!server->listen())
            std::abort();
        return server->port();
    }();
    return bound;
}

}

PW_FUZZ_TARGET({ fuzz::exchange(port(), input); })
