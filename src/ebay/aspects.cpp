#include "ebay/aspects.h"

#include "ebay/request.h"
#include "platform/guarded.h"
#include "platform/noanswerwords.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <stdexcept>

namespace ebay {

namespace {

using aspect_cache = guarded<std::map<unsigned, aspectmap>, std::recursive_mutex>;

// Never destroyed: a completion on a network thread may still fill it while
// the process ends.
aspect_cache& cache()
{
    static auto* c = new aspect_cache;
    return *c;
}

void forget(unsigned category_id)
{
    auto entries = cache().locked();
    auto it = entries->find(category_id);
    if (it != entries->end() && it->second.empty())
        entries->erase(it);
}

void check_status(const HttpRequest& request)
{
    const unsigned status = request.status_code();
    if (status < 200 || status > 299)
        throw std::runtime_error("Failed to get category specifics: " +
                                 platform::said_of("eBay", platform::no_answer_words(status)) + ".");
}

// The REST door of the request: eBay's refusals reach check_status; an
// answer holds its aspects as an array (none when absent).
void expect_aspects(HttpRequest& request)
{
    request.not_done = "the item specifics were not loaded";
    expect_rest_json(request, {400, 401, 403, 404, 409}, [](unsigned status, const nlohmann::json& j) {
        if (status < 200 || status > 299)
            return std::string();
        if (!j.is_object() || (j.contains("aspects") && !j["aspects"].is_array()))
            return std::string("the answer holds no item specifics");
        return std::string();
    });
}

}

void forget_aspects_for_tests()
{
    cache().locked()->clear();
}

aspectmap parse_aspects(const std::string& reply)
{
    aspectmap out;
    const nlohmann::json j = nlohmann::json::parse(reply);
    if (!j.is_object() || !j.contains("aspects"))
        return out;
    for (const nlohmann::json& aspect : j.at("aspects")) {
        if (!aspect.contains("aspectValues"))
            continue;
        std::vector<std::string> values;
        for (const nlohmann::json& v : aspect.at("aspectValues"))
            values.push_back(v.at("localizedValue").get<std::string>());
        out[aspect.at("localizedAspectName").get<std::string>()] = std::move(values);
    }
    return out;
}

void on_aspects(HttpRequest* request, const std::string& reply, unsigned category_id,
                const std::function<void(const aspectmap&)>& done)
{
    aspectmap aspects;
    try {
        check_status(*request);
        aspects = parse_aspects(reply);
    } catch (...) {
        forget(category_id);
        throw;
    }
    (*cache().locked())[category_id] = aspects;
    if (done)
        done(aspects);
}

aspectmap get_aspects(const char* token, unsigned category_id, std::function<void(const aspectmap&)> done)
{
    aspect_cache& c = cache();
    const std::string path =
        "/commerce/taxonomy/v1/category_tree/100/get_item_aspects_for_category?category_id=" + std::to_string(category_id);
    std::optional<aspectmap> cached;
    {
        auto entries = c.locked();
        auto it = entries->find(category_id);
        if (it != entries->end())
            cached = it->second;
        else if (done)
            (*entries)[category_id];   // the empty entry until the answer arrives
    }
    if (cached) {
        if (done)
            done(*cached);
        return *cached;
    }
    if (done) {
        auto* request = new RestRequest(service::api, path, token ? token : "");
        expect_aspects(*request);
        request->send_async(
            [category_id, done = std::move(done)](HttpRequest* r, const std::string& reply) {
                on_aspects(r, reply, category_id, done);
            },
            [category_id](HttpRequest*, const std::string&) { forget(category_id); });
        return {};
    }
    // Asked without the lock: a request stalled here must not hold up a call
    // that finds its category cached. Two threads that miss together both
    // ask; the later answer is the one kept.
    RestRequest request(service::api, path, token ? token : "");
    expect_aspects(request);
    const std::string reply = request.send();
    check_status(request);
    aspectmap aspects = parse_aspects(reply);
    (*c.locked())[category_id] = aspects;
    return aspects;
}

}
