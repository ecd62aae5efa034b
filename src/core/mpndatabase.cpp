#include "core/mpndatabase.h"

#include "core/jsonread.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "platform/offthread.h"
#include "platform/notices.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

using json = nlohmann::json;

std::string part_path(const std::string& part)
{
    std::string name = part;
    std::replace(name.begin(), name.end(), '/', '_');
    return "/media/mpn/by-part/" + url_encode(name) + ".json";
}

// Takes the server's id and picture for the saved entry from a fresh
// per-part reply.
void on_part_refreshed(HttpRequest* request, const std::string& reply, const mpnplace& place)
{
    const unsigned status = request->status_code();
    if (status < 200 || status > 299)
        return;
    mpnmakes fresh;
    try {
        fill_mpn_tree(jsonread::parse(reply), fresh);
    } catch (const std::exception& e) {
        platform::show_message(std::string("Failed to load MPN database: ") + e.what());
        return;
    }
    auto make = fresh.find(place.make);
    if (make == fresh.end())
        return;
    auto model = make->second.find(place.model);
    if (model == make->second.end())
        return;
    auto submodel = model->second.find(place.submodel);
    if (submodel == model->second.end())
        return;
    auto year = submodel->second.find(place.year);
    if (year == submodel->second.end())
        return;
    std::lock_guard lock(mpnlock());
    mpnentry& entry = mpndatabase()[place.part][place.make][place.model][place.submodel][place.year];
    entry.id = year->second.id;
    entry.image = year->second.image;
    entry.imageby = year->second.imageby;
}

}

std::recursive_mutex& mpnlock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

mpntree& mpndatabase()
{
    static auto* tree = new mpntree;
    return *tree;
}

std::vector<std::string>& mpnparts()
{
    static auto* list = new std::vector<std::string>;
    return *list;
}

std::vector<std::string>& get_mpn_parts()
{
    std::vector<std::string>& list = mpnparts();
    {
        std::lock_guard lock(mpnlock());
        if (!list.empty())
            return list;
    }
    // Asked without the lock; the first answer to arrive is kept.
    AuthorizedRequest request("/mpn/parts.json", false);
    const json reply = jsonread::parse(request.send());
    std::vector<std::string> names;
    if (reply.is_object()) {
        if (auto it = reply.find("parts"); it != reply.end()) {
            if (!it->is_array())
                throw catalogue_format_error(std::string("member \"parts\" must be an array, not ") +
                                             it->type_name());
            for (const json& name : *it) {
                if (!name.is_string())
                    throw catalogue_format_error(std::string("a part name must be a string, not ") +
                                                 name.type_name());
                names.push_back(name.get<std::string>());
            }
        }
    }
    std::lock_guard lock(mpnlock());
    if (list.empty())
        list = std::move(names);
    return list;
}

mpnmakes& load_mpn_database(const char* part)
{
    mpnmakes* tree;
    {
        std::lock_guard lock(mpnlock());
        tree = &mpndatabase()[from_utf8(part)];
        if (!tree->empty())
            return *tree;
    }
    AuthorizedRequest request(part_path(part), false);
    std::string reply;
    try {
        reply = request.send();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Failed to load MPN database: ") + e.what());
    }
    const unsigned status = request.status_code();
    if (status < 200 || status > 299)
        throw std::runtime_error("Failed to load MPN database for part " + std::string(part) + ": " +
                                 std::to_string(status));
    try {
        const json doc = jsonread::parse(reply);
        std::lock_guard lock(mpnlock());
        fill_mpn_tree(doc, *tree);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Failed to load MPN database: ") + e.what());
    }
    return *tree;
}

mpnmakes& get_mpn_database(const char* part)
{
    mpnmakes* tree;
    {
        std::lock_guard lock(mpnlock());
        tree = &mpndatabase()[from_utf8(part)];
        if (!tree->empty())
            return *tree;
    }
    // Messages go out after the lock is left.
    std::vector<std::string> messages;
    try {
        AuthorizedRequest request(part_path(part), false);
        const std::string reply = request.send();
        const unsigned status = request.status_code();
        const bool refused = status < 200 || status > 299;
        if (refused)
            messages.push_back("Failed to load MPN database for part " + std::string(part) + ": " +
                               std::to_string(status));
        // A refusal is read all the same when it is JSON; its error page is
        // not reported a second time as a parse error.
        if (!refused || json::accept(reply)) {
            const json doc = jsonread::parse(reply);
            std::lock_guard lock(mpnlock());
            fill_mpn_tree(doc, *tree);
        }
    } catch (const std::exception& e) {
        messages.push_back(std::string("Failed to load MPN database: ") + e.what());
    }
    for (std::string& m : messages)
        platform::show_message(std::move(m));
    return *tree;
}

void save_mpn(int year, const mpnentry& entry, wxString part, wxString make, wxString model, wxString submodel)
{
    std::lock_guard lock(mpnlock());
    const mpnplace place{part.Lower(), make.Lower(), model.Lower(), submodel.Lower(), year};
    mpndatabase()[place.part][place.make][place.model][place.submodel][year] = entry;

    std::map<std::string, std::string> fields;
    fields["mpn"] = write_mpn_json(place.part, place.make, place.model, place.submodel, year, entry);
    std::map<std::string, std::string> files;
    const std::string key = mpn_picture_key(place.part, place.make, place.model, place.submodel, year);
    if (entry.imagefile == "x")
        fields["rmimg_" + key] = "1";
    else if (!entry.imagefile.empty())
        files["img_" + key] = to_utf8(entry.imagefile);
    // The token may need renewing first, a request of its own: the request is
    // made off the calling thread, which may be the GUI thread.
    platform::run_off_gui_thread<void>(nullptr, [fields = std::move(fields), files = std::move(files), place]() mutable {
        fields["token"] = to_utf8(get_ebay_access_token());
        auto request = std::make_unique<ServerRequest>("/mpn.json", true);
        request->set_multipart(std::move(fields), files.empty() ? nullptr : &files);
        request.release()->send_async(
            [place](HttpRequest* r, const std::string& reply) { on_mpn_saved(r, reply, place); });
    }, {});
}

void on_mpn_saved(HttpRequest* request, const std::string& reply, const mpnplace& place)
{
    if (request->status_code() / 100 != 2) {
        platform::show_message("Failed to save MPN: " + reply);
        return;
    }
    // The server gave a new entry its id (and a new picture its address):
    // read them back so that later saves of the entry carry them.
    auto refresh = std::make_unique<AuthorizedRequest>(part_path(to_utf8(place.part)), true);
    refresh.release()->send_async(
        [place](HttpRequest* r, const std::string& reply) { on_part_refreshed(r, reply, place); });
}

void reset_mpn_for_tests()
{
    std::lock_guard lock(mpnlock());
    mpndatabase().clear();
    mpnparts().clear();
}
