// The maker's part-number suggestions for a part on a vehicle
// ("/partwright-suggested/?make=&model=&year=&part="), from the demo table
// "suggested.json": make, model and part compared ignoring case, the year
// within the rule's years. No rule gives an empty list.
#include "standin/standin.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace {

bool same(const nlohmann::json& rule, const char* key, const std::string& wanted)
{
    auto it = rule.find(key);
    return it != rule.end() && it->is_string() && standin::lower(it->get<std::string>()) == standin::lower(wanted);
}

}

STANDIN_MODULE(suggested)
{
    s.http().Get("/partwright-suggested/", [&s](const httplib::Request& req, httplib::Response& res) {
        const nlohmann::json rules = nlohmann::json::parse(s.read_data("suggested.json"), nullptr, false);
        nlohmann::json out = nlohmann::json::array();
        const std::string year_text = req.get_param_value("year");
        const int year = std::all_of(year_text.begin(), year_text.end(), ::isdigit) && !year_text.empty() &&
                                 year_text.size() < 6
                             ? std::stoi(year_text)
                             : 0;
        if (rules.is_array()) {
            for (const nlohmann::json& rule : rules) {
                if (!same(rule, "make", req.get_param_value("make")) ||
                    !same(rule, "model", req.get_param_value("model")) ||
                    !same(rule, "part", req.get_param_value("part")))
                    continue;
                if (year < rule.value("first_year", 0) || year > rule.value("last_year", 0))
                    continue;
                out = rule.value("suggestions", nlohmann::json::array());
                break;
            }
        }
        res.set_content(out.dump(), "application/json");
    });
}
