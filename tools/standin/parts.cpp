// The maker's part templates and MPN database: "/parts.json" (list, save,
// delete), the part pictures under "/media/parts/", "/mpn/parts.json",
// "/media/mpn/by-part/<part>.json", "/mpn.json" (save), the MPN pictures
// under "/media/mpn/images/", the vehicles of part numbers ("/lookup-mpn/")
// and the change history of an entry ("/api/mpns/<id>/").
//
// What the program posts is kept for the run: the whole parts list under
// "parts.json" (an empty value means the demo list serves again, as after a
// reset), a part's MPN tree under "mpn/by-part/<lower-cased part>.json",
// the names of the parts with MPN data under "mpn/parts.json" and posted
// pictures under "media/<path>".
#include "standin/standin.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <set>

namespace {

using json = nlohmann::json;

// Read-modify-write of the kept catalogue, across the server's threads.
std::mutex& catalogue_mutex()
{
    // Every read-modify-write of kept catalogue data takes this lock, and the GETs of kept
    // documents take it too, so a reader waits while a save is in progress.
    static std::mutex m;
    return m;
}

// A name from a request path that stays inside its folder.
bool plain_name(const std::string& name)
{
    // Rejects empty names and any containing '/', '\\' or "..": "p1.bmp" passes, while "a..b"
    // fails.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// A kept value that is missing or empty falls back to the demo data of the same key, which is how
// an empty "parts.json" restores the demo list.
std::string kept_or_demo(standin::server& s, const std::string& key)
{
    auto kept = s.get(key);
    return kept && !kept->empty() ? *kept : s.read_data(key);
}

json parts_list(standin::server& s)
{
    // Parsed without exceptions: text that is not JSON, or is not an array, yields an empty list.
    json list = json::parse(kept_or_demo(s, "parts.json"), nullptr, false);
    return list.is_array() ? list : json::array();
}

// The program writes the flat flags as digits; the list holds booleans.
void flags_to_booleans(json& part)
{
    // Only numeric values change (1 becomes true, 0 false); booleans, strings and absent keys are
    // left alone.
    for (const char* key : {"domestic_flat", "intl_flat"})
        if (auto it = part.find(key); it != part.end() && it->is_number())
            *it = it->get<int>() != 0;
}

void refuse(httplib::Response& res, int status, const std::string& why)
{
    res.status = status;
    res.set_content(why, "text/plain");
}

void serve_picture(standin::server& s, const std::string& folder, const httplib::Request& req,
                   httplib::Response& res)
{
    // The captured file name, e.g. "p8.bmp" from "/media/parts/p8.bmp", is read from the key
    // "media/parts/p8.bmp".
    const std::string name = req.matches[1];
    if (!plain_name(name))
        return refuse(res, 404, "not found");
    const std::string bytes = kept_or_demo(s, "media/" + folder + "/" + name);
    if (bytes.empty())
        return refuse(res, 404, "not found");
    res.set_content(bytes, "image/bmp");
}

void save_part(standin::server& s, const httplib::Request& req, httplib::Response& res)
{
    auto form = standin::form_of(req);
    auto field = form.find("part");
    if (field == form.end())
        return refuse(res, 400, "missing field part");
    json part = json::parse(field->second.content, nullptr, false);
    // Anything other than a JSON object with a title is refused before the lock is taken.
    if (part.is_discarded() || !part.is_object() || !part.contains("title"))
        return refuse(res, 400, "part is not a part template");
    flags_to_booleans(part);

    // The list is read, changed and written back under one lock, so two saves cannot pick the same
    // new id.
    std::lock_guard lock(catalogue_mutex());
    json list = parts_list(s);
    // A non-zero id updates the part with that id, which must exist (404 otherwise); zero or no id
    // adds a new part.
    int id = part.value("id", 0);
    json* existing = nullptr;
    if (id != 0) {
        for (json& p : list)
            if (p.value("id", 0) == id)
                existing = &p;
        if (!existing)
            return refuse(res, 404, "no part " + std::to_string(id));
    } else {
        // A new id is one past the largest: with ids 3 and 7 the part gets 8, and an empty list
        // gives 1.
        for (const json& p : list)
            id = std::max(id, p.value("id", 0));
        ++id;
        part["id"] = id;
    }
    // The posted part replaces the stored one whole, so an update without a picture would lose its
    // image path unless it is copied here.
    if (existing && existing->contains("image"))
        part["image"] = (*existing)["image"];
    if (auto picture = form.find("image"); picture != form.end() && !picture->second.content.empty()) {
        // Pictures are named after the part id, so a new upload for part 8 overwrites
        // media/parts/p8.bmp, and "parts/p8.bmp" is served back by serve_picture.
        const std::string name = "p" + std::to_string(id) + ".bmp";
        s.put("media/parts/" + name, picture->second.content);
        part["image"] = "parts/" + name;
    }
    // An update answers "ok" and an addition answers its new id.
    if (existing) {
        *existing = part;
        res.set_content("ok", "text/plain");
    } else {
        list.push_back(part);
        res.set_content(std::to_string(id), "text/plain");
    }
    s.put("parts.json", list.dump(1));
}

void delete_part(standin::server& s, const httplib::Request& req, httplib::Response& res)
{
    json which = json::parse(req.body, nullptr, false);
    if (which.is_discarded() || !which.is_object())
        return refuse(res, 400, "body is not JSON");
    std::lock_guard lock(catalogue_mutex());
    json list = parts_list(s);
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Title, group and builtin must all match, with absent fields taken as "" and false; only
        // the first match is removed.
        if (it->value("title", "") == which.value("title", "") && it->value("group", "") == which.value("group", "") &&
            it->value("builtin", false) == which.value("builtin", false)) {
            list.erase(it);
            s.put("parts.json", list.dump(1));
            res.set_content("ok", "text/plain");
            return;
        }
    }
    refuse(res, 404, "no such part");
}

// Where a part's tree is kept: named as the program asks for it ('/' made '_').
std::string mpn_key(std::string part)
{
    // "Brake/Caliper" is kept under "mpn/by-part/brake_caliper.json", so a posted name containing
    // '/' can still be fetched through the by-part route, whose pattern excludes '/'.
    std::replace(part.begin(), part.end(), '/', '_');
    return "mpn/by-part/" + standin::lower(part) + ".json";
}

json mpn_tree(standin::server& s, const std::string& part)
{
    json tree = json::parse(kept_or_demo(s, mpn_key(part)), nullptr, false);
    return tree.is_object() ? tree : json::object();
}

int next_mpn_id(standin::server& s)
{
    // The next id is stored at once: the first call returns 10000 and keeps 10001. It relies on
    // the caller holding the catalogue lock.
    int id = 10000;
    if (auto kept = s.get("mpn/next id"))
        id = std::stoi(*kept);
    s.put("mpn/next id", std::to_string(id + 1));
    return id;
}

// The member of an object whose key equals key ignoring case (the program
// sends lower-cased keys), created when there is none.
json& child(json& object, const std::string& key)
{
    // Keys are compared after lower, so a posted "honda" finds a stored "Honda"; when none
    // matches, a member is created under key as given.
    for (auto& [k, v] : object.items())
        if (standin::lower(k) == standin::lower(key))
            return v;
    return object[key];
}

// The posted entry with what the server adds: booleans, users, id, picture.
json stored_entry(const json& posted, const json* old, int id)
{
    json e = posted;
    for (const char* key : {"assembly", "deleted"})
        if (e.contains(key) && e[key].is_number())
            e[key] = e[key].get<int>() != 0;
    // Rows sent without a user are marked user 1; rows that carry one keep it.
    for (const char* list : {"variations", "specifics"})
        if (e.contains(list) && e[list].is_array())
            for (json& item : e[list])
                if (item.is_object() && !item.contains("user"))
                    item["user"] = 1;
    // The id always comes from the caller and overrides any posted id; the old image is carried
    // here and save_mpn may then drop or replace it.
    e["id"] = id;
    if (old && old->contains("image"))
        e["image"] = (*old)["image"];
    return e;
}

// The change history the server keeps per entry id: one line per save.
void note_history(standin::server& s, int id, const json& entry)
{
    const std::string key = "mpn/history/" + std::to_string(id);
    std::string history = s.get(key).value_or("");
    // Missing arrays count as zero: 2 variations and no specifics add "…: 2 part numbers, 0
    // specifics". The history grows by one line on every save.
    const size_t variations = entry.contains("variations") ? entry["variations"].size() : 0;
    const size_t specifics = entry.contains("specifics") ? entry["specifics"].size() : 0;
    history += "Saved by partwright: " + std::to_string(variations) + " part numbers, " + std::to_string(specifics) +
               " specifics\n";
    s.put(key, history);
}

// Calls visit(make, model, submodel, year, entry) for every entry of every
// part with MPN data.
template <class F>
void each_mpn_entry(standin::server& s, F&& visit)
{
    // Non-string part names and non-object entries are skipped; a names document without a parts
    // array visits nothing.
    const json names = json::parse(kept_or_demo(s, "mpn/parts.json"), nullptr, false);
    if (!names.is_object() || !names.contains("parts") || !names["parts"].is_array())
        return;
    for (const json& name : names["parts"]) {
        if (!name.is_string())
            continue;
        const json tree = mpn_tree(s, name.get<std::string>());
        for (const auto& [make, models] : tree.items())
            for (const auto& [model, submodels] : models.items())
                for (const auto& [submodel, years] : submodels.items())
                    for (const auto& [year, entry] : years.items())
                        if (entry.is_object())
                            visit(make, model, submodel, year, entry);
    }
}

// "/lookup-mpn/?mpn=A&mpn=B": the vehicles whose entries hold any of the
// numbers as a current or an old part number.
void lookup_mpn(standin::server& s, const httplib::Request& req, httplib::Response& res)
{
    std::set<std::string> numbers;
    for (auto [it, end] = req.params.equal_range("mpn"); it != end; ++it)
        numbers.insert(it->second);
    json rows = json::array();
    std::lock_guard lock(catalogue_mutex());
    each_mpn_entry(s, [&](const std::string& make, const std::string& model, const std::string& submodel,
                          const std::string& year, const json& entry) {
        if (!entry.contains("variations") || !entry["variations"].is_array())
            return;
        // At most one row per entry: the return leaves the visitor after the first variation whose
        // current or old number was asked for.
        for (const json& v : entry["variations"])
            if (numbers.count(v.value("mpn", "")) || numbers.count(v.value("old mpn", ""))) {
                // A submodel of "--" is reported as empty, and atoi turns the year key into a
                // number ("1998" gives 1998, a non-numeric key 0).
                rows.push_back({{"make", make}, {"model", model}, {"submodel", submodel == "--" ? "" : submodel},
                                {"year", std::atoi(year.c_str())}, {"type", "Motorcycle"}});
                return;
            }
    });
    res.set_content(rows.dump(1), standin::json_type);
}

// "/api/mpns/<id>/": the entry's change history.
void mpn_history(standin::server& s, const httplib::Request& req, httplib::Response& res)
{
    const int id = std::atoi(std::string(req.matches[1]).c_str());
    std::lock_guard lock(catalogue_mutex());
    bool known = false;
    // An id is known only when some stored entry carries it.
    each_mpn_entry(s, [&](const std::string&, const std::string&, const std::string&, const std::string&,
                          const json& entry) { known = known || entry.value("id", 0) == id; });
    if (!known)
        return refuse(res, 404, "no MPN " + std::to_string(id));
    // An entry with no recorded saves reports a single added line.
    const std::string history = s.get("mpn/history/" + std::to_string(id)).value_or("Added by partwright\n");
    res.set_content(json{{"id", id}, {"history", history}}.dump(), standin::json_type);
}

void save_mpn(standin::server& s, const httplib::Request& req, httplib::Response& res)
{
    auto form = standin::form_of(req);
    auto field = form.find("mpn");
    if (field == form.end())
        return refuse(res, 400, "missing field mpn");
    json posted = json::parse(field->second.content, nullptr, false);
    if (posted.is_discarded() || !posted.is_object())
        return refuse(res, 400, "mpn is not JSON");

    std::lock_guard lock(catalogue_mutex());
    // A part whose value is not an object stops the request with 400, but parts handled before it
    // stay saved.
    for (const auto& [part, makes] : posted.items()) {
        if (!makes.is_object())
            return refuse(res, 400, "bad mpn tree");
        json tree = mpn_tree(s, part);
        for (const auto& [make, models] : makes.items())
            for (const auto& [model, submodels] : models.items())
                for (const auto& [submodel, years] : submodels.items())
                    for (const auto& [year, entry] : years.items()) {
                        // The path down to the submodel is found or created ignoring case; the
                        // year key itself is matched exactly.
                        json& place = child(child(child(tree, make), model), submodel);
                        const json* old = place.contains(year) ? &place[year] : nullptr;
                        // "deleted" says rows were removed: the posted entry replaces the old one.
                        const int id = old ? old->value("id", 0) : next_mpn_id(s);
                        json stored = stored_entry(entry, old, id);
                        // "deleted" is never kept; it is removed before storing and history.
                        stored.erase("deleted");
                        note_history(s, id, stored);
                        // The form fields join the names with underscores as posted, e.g.
                        // "img_Brake_Honda_CB500_--_1998"; the removal runs first, so posting both
                        // leaves the new picture.
                        const std::string key = part + "_" + make + "_" + model + "_" + submodel + "_" + year;
                        if (form.count("rmimg_" + key))
                            stored.erase("image");
                        if (auto img = form.find("img_" + key); img != form.end() && !img->second.content.empty()) {
                            // Entry 10000 gives m10000.bmp, kept under media/mpn/ and served back
                            // through the /media/mpn/images/ route.
                            const std::string name = "m" + std::to_string(id) + ".bmp";
                            s.put("media/mpn/" + name, img->second.content);
                            stored["image"] = {{"url", "/media/mpn/images/" + name}, {"by", 1}};
                        }
                        place[year] = stored;
                    }
        s.put(mpn_key(part), tree.dump(1));
        json names = json::parse(kept_or_demo(s, "mpn/parts.json"), nullptr, false);
        // A names document that is missing, not JSON or lacking a parts array is replaced by an
        // empty one before the part is added.
        if (!names.is_object() || !names["parts"].is_array())
            names = {{"parts", json::array()}};
        bool listed = false;
        // Names are compared after lower, so a part already listed in another case is not added
        // twice.
        for (const json& n : names["parts"])
            listed = listed || (n.is_string() && standin::lower(n.get<std::string>()) == standin::lower(part));
        if (!listed) {
            names["parts"].push_back(part);
            s.put("mpn/parts.json", names.dump(1));
        }
    }
    res.set_content("ok", "text/plain");
}

}

STANDIN_MODULE(parts)
{
    s.http().Get("/parts.json", [&s](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(catalogue_mutex());
        res.set_content(kept_or_demo(s, "parts.json"), standin::json_type);
    });
    s.http().Post("/parts.json",
                  [&s](const httplib::Request& req, httplib::Response& res) { save_part(s, req, res); });
    s.http().Delete("/parts.json",
                    [&s](const httplib::Request& req, httplib::Response& res) { delete_part(s, req, res); });
    s.http().Get(R"(/media/parts/([^/]+))", [&s](const httplib::Request& req, httplib::Response& res) {
        serve_picture(s, "parts", req, res);
    });

    s.http().Get("/mpn/parts.json", [&s](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(catalogue_mutex());
        res.set_content(kept_or_demo(s, "mpn/parts.json"), standin::json_type);
    });
    s.http().Get(R"(/media/mpn/by-part/([^/]+)\.json)", [&s](const httplib::Request& req, httplib::Response& res) {
        const std::string part = req.matches[1];
        if (!plain_name(part))
            return refuse(res, 404, "not found");
        std::lock_guard lock(catalogue_mutex());
        const std::string tree = kept_or_demo(s, mpn_key(part));
        // Empty means neither a kept tree nor demo data exists for the part.
        if (tree.empty())
            return refuse(res, 404, "no MPN data for " + part);
        res.set_content(tree, standin::json_type);
    });
    s.http().Post("/mpn.json", [&s](const httplib::Request& req, httplib::Response& res) { save_mpn(s, req, res); });
    s.http().Get("/lookup-mpn/", [&s](const httplib::Request& req, httplib::Response& res) { lookup_mpn(s, req, res); });
    s.http().Get(R"(/api/mpns/(\d+)/)", [&s](const httplib::Request& req, httplib::Response& res) {
        mpn_history(s, req, res);
    });
    s.http().Get(R"(/media/mpn/images/([^/]+))", [&s](const httplib::Request& req, httplib::Response& res) {
        serve_picture(s, "mpn", req, res);
    });
}
