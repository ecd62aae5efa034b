/*
 * Answers the vehicle pages' questions about the nested JSON vehicles database: the keys at one
 * level, or one submodel's title and keywords. Every query goes through each_matching_entry, which
 * visits the top-level object entries whose key holds the type code; walk then goes down by year,
 * make and model through child_object. Results from all matching entries are merged into one
 * sorted std::set, so a key found under two entries is listed once. The year is turned into text
 * by std::to_string, so only year keys written as plain decimals such as "2005" are reached.
 */
#include "app/vehiclesdb.h"

#include "core/textutil.h"

#include <functional>
#include <string>

namespace {

using json = nlohmann::json;

// The object below node at key, or null when node is not an object holding
// key or what it holds there is not an object.
const json* child_object(const json& node, const std::string& key)
{
    // A node of another kind (an array, a string, a number) counts as missing, so a walk stops
    // there instead of throwing.
    if (!node.is_object())
        return nullptr;
    auto it = node.find(key);
    if (it == node.end() || !it->is_object())
        return nullptr;
    return &*it;
}

// Runs fn on every matching top-level entry that is an object, in order.
void each_matching_entry(const json& db, char code, const std::function<void(const json&)>& fn)
{
    if (!db.is_object())
        return;
    for (auto it = db.begin(); it != db.end(); ++it)
        if (vehicles_key_matches(it.key(), code) && it->is_object())
            fn(*it);
}

// The object at entry[year][make][model...]; null when a level is missing.
const json* walk(const json& entry, const std::vector<std::string>& keys)
{
    // With an empty keys list the entry itself is returned.
    const json* node = &entry;
    for (const auto& key : keys) {
        node = child_object(*node, key);
        if (!node)
            return nullptr;
    }
    return node;
}

void add_keys(const json* node, std::set<wxString>& out)
{
    if (!node)
        return;
    // Each key is taken whatever its value holds, and the set drops duplicates.
    for (auto it = node->begin(); it != node->end(); ++it)
        out.insert(from_utf8(it.key()));
}

wxString text_member(const json& entry, const char* name)
{
    // A submodel value that is not an object gives empty text rather than an error.
    if (!entry.is_object())
        return {};
    auto it = entry.find(name);
    if (it == entry.end())
        return {};
    return from_utf8(it->get<std::string>());
}

}

bool vehicles_key_matches(const std::string& key, char code)
{
    // The guard keeps code 0 from matching a key that holds a NUL byte; a key "SC" matches 'S' and
    // 'C' but not 'D'.
    return code != 0 && key.find(code) != std::string::npos;
}

std::set<wxString> database_years(const nlohmann::json& db, char code)
{
    std::set<wxString> out;
    each_matching_entry(db, code, [&](const json& entry) { add_keys(&entry, out); });
    return out;
}

std::set<wxString> database_makes(const nlohmann::json& db, char code, int year)
{
    std::set<wxString> out;
    const std::vector<std::string> keys = {std::to_string(year)};
    each_matching_entry(db, code, [&](const json& entry) { add_keys(walk(entry, keys), out); });
    return out;
}

std::set<wxString> database_models(const nlohmann::json& db, char code, int year, const wxString& make)
{
    std::set<wxString> out;
    const std::vector<std::string> keys = {std::to_string(year), to_utf8(make)};
    each_matching_entry(db, code, [&](const json& entry) { add_keys(walk(entry, keys), out); });
    return out;
}

std::set<wxString> database_submodels(const nlohmann::json& db, char code, int year, const wxString& make,
                                      const wxString& model_name)
{
    std::set<wxString> out;
    const std::vector<std::string> keys = {std::to_string(year), to_utf8(make), to_utf8(model_name)};
    each_matching_entry(db, code, [&](const json& entry) {
        if (const json* node = walk(entry, keys))
            for (auto it = node->begin(); it != node->end(); ++it)
                out.insert(it.key().empty() ? wxString("--") : from_utf8(it.key()));
    });
    return out;
}

database_vehicle find_database_vehicle(const nlohmann::json& db, char code, int year, const wxString& make,
                                       const wxString& model_name, const wxString& value)
{
    database_vehicle out;
    const std::vector<std::string> keys = {std::to_string(year), to_utf8(make), to_utf8(model_name)};
    // Each matching entry with submodels overwrites out, so the last one wins; begin() is the
    // first key in the object's order, which is sorted for nlohmann::json's default map.
    if (value == "All Submodels") {
        each_matching_entry(db, code, [&](const json& entry) {
            const json* node = walk(entry, keys);
            if (!node || node->empty())
                return;
            const json& first = node->begin().value();
            out.title = text_member(first, "title");
            out.keywords = text_member(first, "keywords");
        });
        return out;
    }
    // "--" names the empty key; a database that spells it "--" is found too.
    std::vector<std::string> candidates;
    // The empty key is tried before a literal "--", so an entry holding both gives the empty key's
    // text.
    if (value == "--")
        candidates.push_back("");
    candidates.push_back(to_utf8(value));
    bool found = false;
    each_matching_entry(db, code, [&](const json& entry) {
        // The first matching entry that holds the value wins, unlike the "All Submodels" case.
        if (found)
            return;
        const json* node = walk(entry, keys);
        if (!node)
            return;
        for (const auto& key : candidates) {
            auto it = node->find(key);
            if (it == node->end())
                continue;
            out.title = text_member(*it, "title");
            out.keywords = text_member(*it, "keywords");
            found = true;
            return;
        }
    });
    // A value that is found nowhere leaves all three fields empty.
    if (found && value != "--")
        out.submodel = value;
    return out;
}
