#pragma once
// The one place that knows a server cannot be reached. A server is what the
// seller knows by one name ("eBay", whose hosts are one server; "The maker's
// server"), whatever its address. An outage of a server begins with the first failure to reach it since it last answered: that
// failure shows one notice naming the server and what was not done; later
// failures of the same outage add nothing; the server's next answer ends the
// outage. The pages stay usable throughout: what failed is left undone, and
// the failure reaches its caller as before (unreachable_error), who only does
// not tell it again. Any thread.
//
// HttpRequest reports here by itself for every request that names its server
// (HttpRequest::server_name): the maker's server and eBay.
#include <exception>
#include <stdexcept>
#include <string>

namespace platform {

// A failure to reach `server` ("The maker's server"; the key of the outage)
// at `address` ("127.0.0.1:6390", named in the notice); not_done says what
// was not done ("the parts' pictures were not loaded"), reason why, in the
// seller's words. True when it began the outage (its notice went to the
// notice sink).
bool server_unreachable(const std::string& server, const std::string& address, const std::string& not_done,
                        const std::string& reason);

// The server answered: its outage, if any, is over.
void server_answered(const std::string& server);

// Whether the server is in an outage.
bool server_in_outage(const std::string& server);

// The notice of an outage's first failure:
// "The maker's server at 127.0.0.1:6390 cannot be reached: the parts'
// pictures were not loaded." and the reason on a line of its own.
std::string outage_text(const std::string& server, const std::string& address, const std::string& not_done,
                        const std::string& reason);

// A request failed because its server cannot be reached; the outage place
// has told the user (or the outage was told before). Callers leave their
// work undone and show nothing more.
class unreachable_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the exception is an unreachable_error.
bool told_as_outage(const std::exception_ptr& error);

// True on the GUI thread while a failure handler of run_off_gui_thread runs
// for an unreachable_error, which the user has been told about already:
// meanwhile the handler's message boxes are answered unseen and its notices
// dropped (the failure's one message was the outage's). False elsewhere.
bool failure_already_told();

namespace outage_detail {
// Set by run_off_gui_thread around a failure handler.
struct told_scope {
    explicit told_scope(bool told);
    ~told_scope();
    told_scope(const told_scope&) = delete;
    told_scope& operator=(const told_scope&) = delete;
    bool previous;
};
}

// Tests: forgets every outage.
void forget_outages();

}
