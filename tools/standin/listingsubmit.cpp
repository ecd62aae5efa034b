// What the maker's server answers around a submitted listing: the next stock
// number and the MPN picture collection.
#include "standin/standin.h"

#include <cstdlib>
#include <string>

STANDIN_MODULE(listingsubmit)
{
    // GET "/nextnumber" proposes the number after the last one used; with
    // "?number=" it records the number used (a number only when it is one).
    s.http().Get("/nextnumber", [&s](const httplib::Request& req, httplib::Response& res) {
        if (req.has_param("number")) {
            const std::string used = req.get_param_value("number");
            s.put("last stock number", used);
            res.set_content("ok", "text/plain");
            return;
        }
        long next = 1;
        if (auto last = s.get("last stock number"))
            next = std::strtol(last->c_str(), nullptr, 10) + 1;
        res.set_content(std::to_string(next), "text/plain");
    });
    // POST "/mpn-images/": a picture for the MPN collection with "part",
    // "make", "model", "submodel", "year" and the file "image".
    s.http().Post("/mpn-images/", [&s](const httplib::Request& req, httplib::Response& res) {
        auto form = standin::form_of(req);
        if (!form.count("image") || form["image"].content.empty() || !form.count("part")) {
            res.status = 400;
            res.set_content("image and part required", "text/plain");
            return;
        }
        s.put("mpn image " + form["part"].content, form["image"].content);
        res.set_content("ok", "text/plain");
    });
}
