// The stand-in's eBay REST interfaces for reference data: Taxonomy (category
// subtree, item aspects, expired categories), Sell Metadata (item condition
// policies) and Commerce Identity, answered from the demo catalogue's eBay replies.
#include "standin/ebay.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace standin {

// Every REST failure goes out as an errors array with one element whose message and longMessage
// are the same text; the domain is API_TAXONOMY for every route in this file, the metadata and
// identity routes included.
void send_rest_error(httplib::Response& res, int status, int error_id, const std::string& message)
{
    nlohmann::json e = {{"errorId", error_id}, {"domain", "API_TAXONOMY"}, {"category", "REQUEST"},
                        {"message", message}, {"longMessage", message}};
    res.status = status;
    res.set_content(nlohmann::json{{"errors", nlohmann::json::array({e})}}.dump(), "application/json");
}

// Returns what follows "Bearer " in the Authorization header, or an empty string when the header
// is missing or uses another scheme: "Bearer abc" gives "abc", "Basic abc" gives "".
std::string bearer_token(const httplib::Request& req)
{
    const std::string auth = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    return auth.rfind(prefix, 0) == 0 ? auth.substr(prefix.size()) : std::string();
}

// Only presence is checked: any non-empty token passes and its value is never compared with
// anything. On false the 401 reply is already written, so callers just return.
bool require_bearer(const httplib::Request& req, httplib::Response& res)
{
    if (!bearer_token(req).empty())
        return true;
    send_rest_error(res, 401, 1001, "Invalid access token. Check the value of the Authorization HTTP request header.");
    return false;
}

namespace {

// True only for a non-empty run of digits: "6028" passes, while "", "-1" and "60 28" fail.
bool all_digits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

void send_json(httplib::Response& res, const std::string& text)
{
    res.status = 200;
    res.set_content(text, "application/json");
}

}

}

STANDIN_MODULE(ebayrest)
{
    using namespace standin;
    // Every taxonomy route here hangs under category tree 100, so a request naming another tree
    // finds no route.
    const std::string tree = "/commerce/taxonomy/v1/category_tree/100";

    s.http().Get(tree + "/get_category_subtree", [&s](const httplib::Request& req, httplib::Response& res) {
        if (!require_bearer(req, res))
            return;
        // Only category 6028 has a subtree; "6027" or a missing category_id gets 404 with error
        // 62004.
        if (req.get_param_value("category_id") != "6028") {
            send_rest_error(res, 404, 62004, "The specified category ID was not found in the category tree.");
            return;
        }
        send_json(res, s.read_fixture("ebay/rest/taxonomy-subtree-6028.json"));
    });

    // One set of aspects serves every category of the demo.
    s.http().Get(tree + "/get_item_aspects_for_category", [&s](const httplib::Request& req, httplib::Response& res) {
        if (!require_bearer(req, res))
            return;
        // The id is checked for form only, so "99999" passes and gets the same aspects.
        if (!all_digits(req.get_param_value("category_id"))) {
            send_rest_error(res, 400, 62005, "The category ID is not valid.");
            return;
        }
        send_json(res, s.read_fixture("ebay/rest/taxonomy-aspects-33563.json"));
    });

    s.http().Get(tree + "/get_expired_categories", [&s](const httplib::Request& req, httplib::Response& res) {
        if (!require_bearer(req, res))
            return;
        send_json(res, s.read_fixture("ebay/rest/taxonomy-expired-categories.json"));
    });

    // filter=categoryIds:{id}; the conditions of 6755 serve every category.
    s.http().Get("/sell/metadata/v1/marketplace/EBAY_MOTORS_US/get_item_condition_policies",
                 [&s](const httplib::Request& req, httplib::Response& res) {
                     if (!require_bearer(req, res))
                         return;
                     const std::string filter = req.get_param_value("filter");
                     const std::string prefix = "categoryIds:{";
                     // The filter must be exactly "categoryIds:{digits}". The prefix test comes
                     // first, so back() is reached only on a non-empty filter.
                     if (filter.rfind(prefix, 0) != 0 || filter.back() != '}' ||
                         !all_digits(filter.substr(prefix.size(), filter.size() - prefix.size() - 1))) {
                         send_rest_error(res, 400, 45002, "The filter is not valid.");
                         return;
                     }
                     // The id lies between the 13-character prefix and the closing brace:
                     // "categoryIds:{6755}" has 18 characters, so this takes 4 from index 13,
                     // giving "6755".
                     const std::string id = filter.substr(prefix.size(), filter.size() - prefix.size() - 1);
                     auto reply = nlohmann::json::parse(s.read_fixture("ebay/rest/metadata-item-condition-policies-6755.json"));
                     // Each policy is relabelled with the requested id, so the reply names the
                     // category that was asked for.
                     for (auto& policy : reply["itemConditionPolicies"])
                         policy["categoryId"] = id;
                     send_json(res, reply.dump(2));
                 });

    s.http().Get("/commerce/identity/v1/user/", [&s](const httplib::Request& req, httplib::Response& res) {
        if (!require_bearer(req, res))
            return;
        send_json(res, s.read_fixture("ebay/rest/identity-user.json"));
    });
}
