// The maker's server for the vehicle pages: the MPN lookup ("/mpn2part/<mpn>/",
// from demo/mpn2part.json: MPN -> its part records), the tracker's recent
// donor vehicles ("/recent.json") and their updates ("/updatebike": the
// posted fields change the record of that bike name, or start one that has
// no vehicle yet; kept for the run; the purchase price with its cents).
#include "standin/standin.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>

namespace {

using json = nlohmann::json;

json recent_list(const standin::server& s)
{
    auto kept = s.get("recent.json");
    json list = json::parse(kept && !kept->empty() ? *kept : s.read_data("recent.json"), nullptr, false);
    return list.is_array() ? list : json::array();
}

// A posted number: its leading digits ("1800.000000" gives 1800); 0 for none.
unsigned long long leading_number(const std::string& text)
{
    return std::strtoull(text.c_str(), nullptr, 10);
}

// A posted price in dollars ("1750.250000"), kept to the cent: a whole
// number for whole dollars (1750), else a fraction (1750.25); 0 for none.
json posted_price(const std::string& text)
{
    const double dollars = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(dollars))
        return 0;
    const long long cents = std::llround(dollars * 100);
    if (cents % 100 == 0)
        return cents / 100;
    return double(cents) / 100;
}

}

STANDIN_MODULE(vehicles_nav)
{
    s.http().Get(R"(/mpn2part/(.*)/)", [&s](const httplib::Request& req, httplib::Response& res) {
        const json table = json::parse(s.read_data("mpn2part.json"), nullptr, false);
        const std::string mpn = req.matches[1];
        if (table.is_object() && table.contains(mpn))
            res.set_content(table[mpn].dump(1), standin::json_type);
        else
            res.set_content("[]", standin::json_type);
    });
    s.http().Get("/recent.json", [&s](const httplib::Request&, httplib::Response& res) {
        res.set_content(recent_list(s).dump(1), standin::json_type);
    });
    s.http().Post("/updatebike", [&s](const httplib::Request& req, httplib::Response& res) {
        auto form = standin::form_of(req);
        auto field = [&](const char* name) { return form.count(name) ? form[name].content : std::string(); };
        const std::string name = field("bike_name");
        if (name.empty()) {
            res.status = 400;
            res.set_content("missing bike_name", "text/plain");
            return;
        }
        json list = recent_list(s);
        json* record = nullptr;
        for (auto& r : list)
            if (r.is_object() && r.value("bike_name", "") == name)
                record = &r;
        if (!record) {
            list.push_back({{"bike_name", name}});
            record = &list.back();
        }
        (*record)["purchase_price"] = posted_price(field("purchase_price"));
        (*record)["year"] = leading_number(field("year"));
        (*record)["speedo_mileage"] = leading_number(field("speedo_mileage"));
        (*record)["title_mileage"] = leading_number(field("title_mileage"));
        (*record)["video_url"] = field("video_url");
        s.put("recent.json", list.dump(1));
        res.set_content("ok", "text/plain");
    });
}
