#include "core/mpndatabase.h"

#include "platform/guarded.h"
#include "core/jsonread.h"
#include "core/savequeues.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "platform/httprequest.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "platform/noanswerwords.h"
#include "platform/replywords.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <stdexcept>

namespace {

using json = nlohmann::json;

std::string part_path(const std::string& part)
{
    std::string name = part;
    std::replace(name.begin(), name.end(), '/', '_');
    return "/media/mpn/by-part/" + url_encode(name) + ".json";
}

// The entry at a place of a part's tree; null when there is none.
const mpnentry* entry_in(const mpnmakes& tree, const mpnplace& place)
{
    auto make = tree.find(place.make);
    if (make == tree.end())
        return nullptr;
    auto model = make->second.find(place.model);
    if (model == make->second.end())
        return nullptr;
    auto submodel = model->second.find(place.submodel);
    if (submodel == model->second.end())
        return nullptr;
    auto year = submodel->second.find(place.year);
    return year == submodel->second.end() ? nullptr : &year->second;
}

mpnentry& entry_at(mpn_data& data, const mpnplace& place)
{
    return data.tree[place.part][place.make][place.model][place.submodel][place.year];
}

// Removes the entry at a place, and the levels below the part it leaves empty.
void erase_entry(mpn_data& data, const mpnplace& place)
{
    mpnmakes& tree = data.tree[place.part];
    auto make = tree.find(place.make);
    if (make == tree.end())
        return;
    auto model = make->second.find(place.model);
    if (model == make->second.end())
        return;
    auto submodel = model->second.find(place.submodel);
    if (submodel == model->second.end())
        return;
    submodel->second.erase(place.year);
    if (submodel->second.empty())
        model->second.erase(submodel);
    if (model->second.empty())
        make->second.erase(model);
    if (make->second.empty())
        tree.erase(make);
}

mpn_place_key key_of(const mpnplace& p)
{
    return {p.part, p.make, p.model, p.submodel, p.year};
}

// The saves of the entries, one at a time, in the order the seller made
// them. The program owns the queue.
save_queue& mpn_saves()
{
    return save_queues::current().get<save_queue>("MPN", [] {
        return std::make_unique<save_queue>("MPN", [] {
            mpn_store().locked()->outstanding.clear();
        });
    });
}

// The part's tree as the server sent it, with the entries of saves still on
// their way as the seller saved them; whole: the server's answer to a
// request it took (the part is loaded from now on).
void put_in_place(const std::string& part, mpnmakes fresh, bool whole)
{
    auto data = mpn_store().locked();
    const wxString name = from_utf8(part);
    data->tree[name] = std::move(fresh);
    if (whole)
        data->loaded.insert(name);
    for (const auto& [key, entry] : data->outstanding)
        if (std::get<0>(key) == name)
            data->tree[name][std::get<1>(key)][std::get<2>(key)][std::get<3>(key)][std::get<4>(key)] =
                entry.latest;
}

// Reads a part's reply whole; throws what the reader throws.
mpnmakes read_part_reply(const std::string& reply)
{
    mpnmakes fresh;
    fill_mpn_tree(jsonread::parse(reply), fresh);
    return fresh;
}

// The part names of "/mpn/parts.json" (member "parts"), read whole; throws
// what the reader throws.
std::vector<std::string> read_part_names(const std::string& text)
{
    const json reply = jsonread::parse(text);
    std::vector<std::string> names;
    if (!reply.is_object())
        return names;
    auto it = reply.find("parts");
    if (it == reply.end())
        return names;
    if (!it->is_array())
        throw catalogue_format_error(std::string("member \"parts\" must be an array, not ") + it->type_name());
    for (const json& name : *it) {
        if (!name.is_string())
            throw catalogue_format_error(std::string("a part name must be a string, not ") + name.type_name());
        names.push_back(name.get<std::string>());
    }
    return names;
}

// A part's entries as the server holds them, read whole through the
// maker's JSON door, or what went wrong thrown: an outage as
// platform::unreachable_error (told where it was found), a refusal as
// "Failed to load MPN database for part <name>: <status>", a reply that is
// no answer in the door's words, one that cannot be read as "Failed to load
// MPN database: <why>". Nothing of a failure is kept.
mpnmakes download_part(const std::string& part, bool reload = false)
{
    AuthorizedRequest request(part_path(part), reload);
    expect_json(request);
    request.not_done = "the part numbers of \"" + part + "\" were not loaded";
    std::string reply;
    try {
        reply = request.send();
    } catch (const platform::reply_error&) {
        const unsigned status = request.status_code();
        if (status >= 400 && status <= 499)
            throw std::runtime_error("Failed to load MPN database for part " + part + ": " +
                                     platform::said_of("the maker's server", platform::no_answer_words(status)) + ".");
        throw;
    }
    try {
        return read_part_reply(reply);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Failed to load MPN database: ") + e.what());
    }
}

// Posts one entry; the message of a refusal, nothing when the server took
// it. A taken entry's id and picture are read back from the server (a new
// entry has neither yet).
std::optional<std::string> post_mpn(const mpnplace& place, mpnentry entry)
{
    std::map<std::string, std::string> fields;
    fields["mpn"] = write_mpn_json(place.part, place.make, place.model, place.submodel, place.year, entry);
    std::map<std::string, std::string> files;
    const std::string key = mpn_picture_key(place.part, place.make, place.model, place.submodel, place.year);
    if (entry.imagefile == "x")
        fields["rmimg_" + key] = "1";
    else if (!entry.imagefile.empty())
        files["img_" + key] = to_utf8(entry.imagefile);
    fields["token"] = to_utf8(get_ebay_access_token());
    ServerRequest request("/mpn.json", true);
    const std::string what = "the MPN entry of " + to_utf8(place.part) + " for " +
                             to_utf8(place.make + " " + place.model) + " " + std::to_string(place.year);
    request.not_done = what + " was not saved";
    request.not_known = "it is not known whether the server has " + what;
    request.set_multipart(std::move(fields), files.empty() ? nullptr : &files);
    const std::string reply = request.send();
    if (request.status_code() / 100 != 2)
        return "Failed to save MPN: " + platform::reply_words(reply);

    entry.imagefile.clear();
    std::optional<mpnentry> server_entry;
    try {
        const mpnmakes fresh = download_part(to_utf8(place.part), true);
        if (const mpnentry* found = entry_in(fresh, place))
            server_entry = *found;
    } catch (const platform::unreachable_error&) {
    } catch (const std::exception& e) {
        platform::show_message(e.what());
    }
    auto data = mpn_store().locked();
    if (server_entry) {
        entry.id = server_entry->id;
        entry.image = server_entry->image;
        entry.imageby = server_entry->imageby;
        mpnentry& shown = entry_at(*data, place);
        shown.id = entry.id;
        shown.image = entry.image;
        shown.imageby = entry.imageby;
    }
    data->outstanding[key_of(place)].held = entry;
    return std::nullopt;
}

// A refused save and those dropped after it: the entry goes back to what
// the server holds.
void roll_back(const mpnplace& place)
{
    auto data = mpn_store().locked();
    auto it = data->outstanding.find(key_of(place));
    if (it == data->outstanding.end())
        return;
    if (it->second.held)
        entry_at(*data, place) = *it->second.held;
    else
        erase_entry(*data, place);
}

}

guarded<mpn_data, std::recursive_mutex>& mpn_store()
{
    static auto* store = new guarded<mpn_data, std::recursive_mutex>;
    return *store;
}

mpn_tree_ref::mpn_tree_ref(const wxString& part) : store_(mpn_store().locked()), tree_(&store_->tree[part]) {}

std::vector<std::string> get_mpn_parts()
{
    {
        auto data = mpn_store().locked();
        if (!data->parts.empty())
            return data->parts;
    }
    // Asked without the lock; the first answer to arrive is kept.
    AuthorizedRequest request("/mpn/parts.json", false);
    expect_json(request);
    request.not_done = "the parts with MPNs were not loaded";
    const std::string reply = request.send();
    std::vector<std::string> names;
    try {
        names = read_part_names(reply);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Failed to load MPN database: ") + e.what());
    }
    auto data = mpn_store().locked();
    if (data->parts.empty())
        data->parts = std::move(names);
    return data->parts;
}

bool mpn_part_listed(const wxString& part_title)
{
    const std::vector<std::string> names = get_mpn_parts();
    const wxString wanted = part_title.Lower();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return from_utf8(name).Lower() == wanted; });
}

mpn_tree_ref get_mpn_database(const char* part)
{
    if (!mpn_part_loaded(part))
        put_in_place(part, download_part(part), true);
    return mpn_tree_ref(from_utf8(part));
}

void save_mpn(int year, const mpnentry& entry, wxString part, wxString make, wxString model, wxString submodel)
{
    const mpnplace place{part.Lower(), make.Lower(), model.Lower(), submodel.Lower(), year};
    save_queue::job job;
    job.record = to_utf8(place.part + "/" + place.make + "/" + place.model + "/" + place.submodel + "/") +
                 std::to_string(place.year);
    job.what = "the MPN entry of " + to_utf8(place.part) + " for " +
               to_utf8(place.make + " " + place.model + (place.submodel.empty() ? "" : " " + place.submodel)) + " " +
               std::to_string(place.year);
    job.send = [place, entry] { return post_mpn(place, entry); };
    job.roll_back = [place] { roll_back(place); };
    mpn_saves().push(std::move(job), [&] {
        auto data = mpn_store().locked();
        auto [it, first] = data->outstanding.try_emplace(key_of(place));
        if (first)
            if (const mpnentry* held = entry_in(data->tree[place.part], place))
                it->second.held = *held;
        it->second.latest = entry;
        entry_at(*data, place) = entry;
    });
}

bool mpn_part_loaded(const char* part)
{
    return mpn_store().locked()->loaded.count(from_utf8(part)) != 0;
}

void reset_mpn_for_tests()
{
    auto data = mpn_store().locked();
    data->tree.clear();
    data->loaded.clear();
    data->parts.clear();
}
