/*
 * Builds the percent-encoded lookup path for a manufacturer part number, fetches the server's JSON
 * list of records, and reads part names or a vehicle out of it. fetch_mpn_part returns null for an
 * empty successful answer. mpn_part_names then gives an empty set, and mpn_reply_vehicle gives an
 * empty string.
 */
#include "app/mpnsearch.h"

#include "core/mpndatabase.h"
#include "core/serverrequest.h"
#include "core/textutil.h"
#include "platform/httprequest.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace {

bool unreserved(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}

std::string mpn_lookup_path(const wxString& mpn)
{
    static const char hex[] = "0123456789ABCDEF";
    const std::string bytes = to_utf8(mpn);
    // A number made only of dots has each dot encoded, so ".." becomes "/mpn2part/%2E%2E/" and not
    // a dot segment that URL path handling would collapse.
    const bool only_dots = !bytes.empty() && bytes.find_first_not_of('.') == std::string::npos;
    std::string path = "/mpn2part/";
    for (unsigned char c : bytes) {
        if (unreserved(c) && !(only_dots && c == '.')) {
            path += static_cast<char>(c);
        } else {
            path += '%';
            // Each byte outside the unreserved set becomes %XX in upper-case hex. For example,
            // "A/B" gives "A%2FB".
            path += hex[c >> 4];
            path += hex[c & 15];
        }
    }
    path += '/';
    return path;
}

nlohmann::json fetch_mpn_part(const wxString& mpn)
{
    ServerRequest request(mpn_lookup_path(mpn), true);
    // A JSON answer; an empty one says that nothing is known of the number.
    expect_json(request);
    request.door = [json_door = std::move(request.door)](unsigned status, const std::string& reply) {
        // An empty answer with a 2xx status skips the JSON check that expect_json installed, and
        // comes back as an empty string.
        return status / 100 == 2 && reply.empty() ? std::string() : json_door(status, reply);
    };
    request.not_done = "the part number was not looked up";
    const std::string reply = request.send();
    if (reply.empty())
        return nullptr;
    nlohmann::json records = nlohmann::json::parse(reply);
    // JSON that is not an array is reported as an unusable reply.
    if (!records.is_array())
        throw platform::unusable_reply(request, "the answer is no list of parts");
    return records;
}

wxString mpn_reply_vehicle(const nlohmann::json& reply)
{
    if (reply.is_null())
        return {};
    if (!reply.is_array())
        throw std::runtime_error("The MPN search reply is not a JSON array.");
    wxString vehicle;
    for (const auto& record : reply) {
        if (!record.is_object())
            (void)record.get<nlohmann::json::object_t>();   // throws the reader's type error
        auto it = record.find("vehicle");
        if (it == record.end())
            continue;
        const wxString value = from_utf8(it->get<std::string>());
        // The last non-empty "vehicle" wins. A "vehicle" value that is not a string makes get
        // throw.
        if (!value.empty())
            vehicle = value;
    }
    return vehicle;
}

std::set<wxString> mpn_part_names(const wxString& mpn)
{
    std::set<wxString> names;
    const nlohmann::json records = fetch_mpn_part(mpn);
    // A null reply (nothing known) gives an empty set.
    if (!records.is_array())
        return names;
    for (const auto& record : records) {
        if (!record.is_object())
            continue;
        auto it = record.find("part");
        if (it == record.end() || !it->is_string())
            continue;
        const std::string name = it->get<std::string>();
        // get_mpn_database is called only for names that mpn_part_listed accepts, but every string
        // "part" value is added to the set.
        if (mpn_part_listed(from_utf8(name)))
            get_mpn_database(name.c_str());
        names.insert(from_utf8(name));
    }
    return names;
}
