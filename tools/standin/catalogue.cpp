// The maker's catalogue: vehicle models, the condition, tag and damage lists,
// the vehicles database, the users, the category proxy and the catalogue
// resets. What the program posts is kept for the run (stored under the list's
// file name; an empty stored value means the demo file serves again).
#include "standin/standin.h"

#include <nlohmann/json.hpp>

namespace {

void serve_list(standin::server& s, const std::string& file)
{
    s.http().Get("/" + file, [&s, file](const httplib::Request&, httplib::Response& res) {
        auto kept = s.get(file);
        res.set_content(kept && !kept->empty() ? *kept : s.read_data(file), standin::json_type);
    });
}

// A posted list: the form field `field` must hold a JSON array; the reply is
// "ok" or the reason it was refused.
void accept_list(standin::server& s, const std::string& file, const std::string& field)
{
    s.http().Post("/" + file, [&s, file, field](const httplib::Request& req, httplib::Response& res) {
        auto form = standin::form_of(req);
        auto it = form.find(field);
        if (it == form.end()) {
            res.status = 400;
            res.set_content("missing field " + field, "text/plain");
            return;
        }
        auto parsed = nlohmann::json::parse(it->second.content, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_array()) {
            res.status = 400;
            res.set_content(field + " is not a JSON array", "text/plain");
            return;
        }
        s.put(file, it->second.content);
        res.set_content("ok", "text/plain");
    });
}

void serve_reset(standin::server& s, const std::string& what, std::vector<std::string> files)
{
    s.http().Get("/reset/" + what, [&s, files](const httplib::Request&, httplib::Response& res) {
        for (const auto& f : files)
            s.put(f, "");
        res.set_content("ok", "text/plain");
    });
}

}

STANDIN_MODULE(catalogue)
{
    serve_list(s, "models.json");
    accept_list(s, "models.json", "models");
    for (const char* name : {"conditions", "tags", "damages"}) {
        serve_list(s, std::string(name) + ".json");
        accept_list(s, std::string(name) + ".json", name);
    }
    s.http().Get("/media/vehicles.json", [&s](const httplib::Request&, httplib::Response& res) {
        res.set_content(s.read_data("vehicles.json"), standin::json_type);
    });
    s.http().Get("/api/users/", [&s](const httplib::Request&, httplib::Response& res) {
        res.set_content(s.read_data("users.json"), standin::json_type);
    });
    // The category proxy for sellers without an eBay token: eBay's Motors
    // tree below 6028, as the Taxonomy service gives it.
    s.http().Get("/apiproxy/trading", [&s](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("f") != "GetCategories" || req.get_param_value("CategoryParent") != "6028") {
            res.status = 404;
            res.set_content("unknown call", "text/plain");
            return;
        }
        res.set_content(s.read_data("categories.json"), standin::json_type);
    });
    serve_reset(s, "models", {"models.json"});
    serve_reset(s, "parts", {"parts.json"});
    serve_reset(s, "tags", {"conditions.json", "tags.json", "damages.json"});
}
