/*
 * Fetches the category tree by one of two routes, checks the reply with category_reply_problem,
 * and writes the tree file before asking for the store; a refused reply returns its message and
 * leaves the file unchanged.
 */
#include "app/categoryupdate.h"

#include "core/serverrequest.h"
#include "platform/httprequest.h"
#include "platform/noanswerwords.h"
#include "core/settings.h"
#include "ebay/categories.h"
#include "ebay/referencedata.h"

#include <nlohmann/json.hpp>

std::optional<std::string> category_reply_problem(unsigned status, const std::string& text)
{
    // Checked before parsing: a reply with status 404 gets the platform's words for 404, whatever
    // its text.
    if (status < 200 || status > 299)
        return platform::no_answer_words(status);
    // Parsing with exceptions off turns malformed text into a discarded value instead of a throw.
    const nlohmann::json tree = nlohmann::json::parse(text, nullptr, false);
    if (tree.is_discarded() || !tree.is_object() || !tree.contains("categorySubtreeNode"))
        return std::string("the reply holds no category tree");
    return std::nullopt;
}

std::string category_proxy_path()
{
    return "/apiproxy/trading?f=GetCategories&CategorySiteID=100&LevelLimit=99&DetailLevel=ReturnAll"
           "&CategoryParent=6028";
}

std::string update_categories(const std::string& token, const std::string& ebay_user)
{
    std::string tree;
    std::optional<std::string> problem;
    if (token.empty()) {
        AuthorizedRequest request(category_proxy_path(), true);
        request.not_done = "the categories were not updated";
        try {
            tree = request.send();
        } catch (const platform::reply_error& e) {
            return "Failed to update categories: " + e.problem() + ".";
        }
        problem = category_reply_problem(request.status_code(), tree);
    } else {
        // Another status than 2xx throws with eBay's status.
        tree = ebay::get_category_tree(token);
        // Passing 200 leaves only the text to be checked.
        problem = category_reply_problem(200, tree);
    }
    if (problem)
        return "Failed to update categories: " + *problem + ".";
    // Saved before the store is asked for, so a failing store request still keeps the new tree.
    save_category_tree(tree);
    if (!token.empty())
        set_store(ebay::get_store(token, ebay_user));
    return "Categories updated.";
}
