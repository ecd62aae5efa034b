#include "core/vehicles.h"

#include "core/serverrequest.h"
#include "core/waitevent.h"
#include "platform/guarded.h"
#include "platform/httprequest.h"
#include "platform/noanswerwords.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// What the downloads leave: the reply not yet parsed, and the parsed
// database, which is never changed once made (a reader keeps its own
// reference while the database is forgotten and made anew).
struct vehicles_data {
    std::string body;
    std::shared_ptr<const nlohmann::json> db;
};

struct vehicles_state {
    wait_event ready{false, true};   // vehiclesready: auto reset, signalled
    guarded<vehicles_data> data;     // vehicleslock
};

// Never destroyed: a completion may still run while the process ends.
vehicles_state& shared_vehicles_state()
{
    static auto* s = new vehicles_state;
    return *s;
}

const char* const vehicles_path = "/media/vehicles.json";

// Gives the gate back when it goes out of scope, unless disarmed.
struct gate_holder {
    wait_event& gate;
    bool armed = true;
    ~gate_holder()
    {
        if (armed)
            gate.set();
    }
};

// The background download's completion: its door let only the vehicles'
// JSON object of a 2xx reply through.
void on_vehicles_loaded(HttpRequest*, const std::string& reply)
{
    vehicles_state& s = shared_vehicles_state();
    gate_holder gate{s.ready};
    s.data.locked()->body = reply;
}

void on_vehicles_failed(HttpRequest*, const std::string&)
{
    shared_vehicles_state().ready.set();
}

// The door of the vehicles' download: on the server's door, a 2xx reply
// must be a JSON object, the database's shape (read whole only when it is
// needed). Nothing else reaches the reader.
void expect_vehicles(HttpRequest& request)
{
    request.door = [server_door = std::move(request.door)](unsigned status, const std::string& reply) {
        std::string problem = server_door(status, reply);
        // A refusal is no database either: its body is never read as one.
        if (problem.empty() && status / 100 != 2)
            problem = platform::no_answer_words(status);
        const size_t first = reply.find_first_not_of(" \t\r\n");
        if (problem.empty() && status / 100 == 2 && (first == std::string::npos || reply[first] != '{'))
            problem = "the answer is no list of vehicles";
        return problem;
    };
    request.not_done = "the vehicles were not loaded";
}

}

vehicles_database get_vehicles(bool prefetch)
{
    vehicles_state& s = shared_vehicles_state();
    s.ready.wait();
    gate_holder gate{s.ready};
    auto data = s.data.locked();
    if (data->db)
        return data->db;
    if (prefetch) {
        if (!data->body.empty())
            return nullptr;
        auto request = std::make_unique<ServerRequest>(vehicles_path, false);
        expect_vehicles(*request);
        // From here the completion (or the failure handler) gives the gate back.
        gate.armed = false;
        try {
            request.release()->send_async(on_vehicles_loaded, on_vehicles_failed);
        } catch (...) {
            s.ready.set();
            throw;
        }
        return nullptr;
    }
    if (data->body.empty()) {
        ServerRequest request(vehicles_path, false);
        expect_vehicles(request);
        data->body = request.send();
    }
    std::string body = std::exchange(data->body, std::string());
    // A body that is not the vehicles' JSON object is dropped, so that the
    // next call downloads again.
    nlohmann::json db = nlohmann::json::parse(body);
    if (!db.is_object())
        throw std::runtime_error("The maker's server gave no usable answer: the vehicles were not loaded.\n"
                                 "(the answer is no list of vehicles)");
    data->db = std::make_shared<const nlohmann::json>(std::move(db));
    return data->db;
}

vehicles_database parsed_vehicles()
{
    vehicles_state& s = shared_vehicles_state();
    const auto data = s.data.try_locked();
    return data ? (*data)->db : nullptr;
}

bool vehicles_at_hand_for_tests()
{
    vehicles_state& s = shared_vehicles_state();
    s.ready.wait();
    gate_holder gate{s.ready};
    auto data = s.data.locked();
    return data->db || !data->body.empty();
}

void reset_vehicles_for_tests()
{
    vehicles_state& s = shared_vehicles_state();
    s.ready.wait();
    gate_holder gate{s.ready};
    *s.data.locked() = {};
}
