/*
 * Searches eBay's current offers for price research and keeps a memo of searches already made.
 * search_filter and search_path build the Browse request path, and search_once sends it as a
 * RestRequest whose door lets eBay's 4xx refusals with errors through to the reader.
 * parse_search_reply turns the summaries into searchresult rows, and a reply carrying "errors" is
 * also shown as a notice. search_cached looks up search_key in the process-wide guarded
 * searchcache first, and stores rows only from replies without errors.
 */
#include "ebay/search.h"

#include "platform/percentencode.h"

#include "core/moneytext.h"
#include "ebay/request.h"
#include "platform/notices.h"
#include "platform/noanswerwords.h"
#include "platform/replywords.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

// Every access goes through locked(), so threads may share it.
guarded<std::map<std::string, std::vector<searchresult>>> searchcache;

bool has_shipping_options(const nlohmann::json& summary)
{
    return summary.is_object() && summary.contains("shippingOptions");
}

namespace ebay {

namespace {

// Percent-encodes everything but the unreserved characters, so that a value
// stays one parameter ("&", "#", "+" and "," included).
std::string encode_parameter(const std::string& value)
{
    // Example: "a&b c" becomes "a%26b%20c" and "," becomes "%2C", so the value cannot split the
    // query or the filter list.
    return platform::percent_encode(value, platform::is_unreserved, platform::hex_case::upper);
}

// A price bound as whole dollars (the cents cut off).
std::string whole(money value)
{
    // Integer division truncates the cents: 1999 cents gives "19".
    return std::to_string(value.cents() / 100);
}


// A member that must be text when present; empty when absent.
std::string text_of(const nlohmann::json& object, const char* name)
{
    // A null member counts as absent; a non-string member makes get throw the JSON library's type
    // error.
    auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return {};
    return it->get<std::string>();
}

// eBay's refusal in its own words: the messages of its errors, one a line;
// a reply without them is not quoted.
std::string search_error_words(const std::string& reply)
{
    // Takes each error's longMessage, else its message, one line per error; the break stops a
    // second member of the same error from being added. Without any such words, it falls back to
    // platform::reply_words.
    const nlohmann::json j = nlohmann::json::parse(reply, nullptr, false);
    std::string words;
    if (j.is_object() && j.contains("errors") && j["errors"].is_array())
        for (const nlohmann::json& e : j["errors"])
            for (const char* member : {"longMessage", "message"})
                if (e.is_object() && e.contains(member) && e[member].is_string()) {
                    words += (words.empty() ? "" : "\n") + e[member].get<std::string>();
                    break;
                }
    return words.empty() ? platform::reply_words(reply) : words;
}

void show_search_errors(const std::string& reply)
{
    platform::notice n;
    n.text = "Failed to get search results. eBay response:\n" + search_error_words(reply);
    platform::show_notice(std::move(n));
}

search_reply search_once(const std::string& token, const char* query, const std::string& postal_code,
                         money min_price, money max_price, bool used)
{
    // A null query searches for "".
    RestRequest r(service::api, search_path(query ? query : "", min_price, max_price, postal_code, used), token);
    r.not_done = "the prices were not researched";
    // eBay's refusal of a search (a 4xx naming its errors) is read: the
    // errors are shown. Any other reply that is no list of offers never
    // reaches the reader, so it never becomes "no offers" in the memo.
    expect_rest_json(r, {400, 401, 403, 404, 409}, [](unsigned status, const nlohmann::json& j) {
        if (!j.is_object())
            return std::string("the answer is no search result");
        const auto errors = j.find("errors");
        const bool has_errors = errors != j.end() && errors->is_array() && !errors->empty();
        if (status / 100 != 2)
            return has_errors ? std::string() : platform::no_answer_words(status);
        const auto summaries = j.find("itemSummaries");
        if (summaries != j.end() && !summaries->is_null() && !summaries->is_array())
            return std::string("the answer is no search result");
        if (summaries == j.end() && !j.contains("total") && !has_errors)
            return std::string("the answer is no search result");
        return std::string();
    });
    // send returns only replies the door accepted, but parse_search_reply can still throw on
    // members of the wrong kind.
    std::string reply = r.send();
    search_reply out = parse_search_reply(reply);
    if (out.errors)
        show_search_errors(reply);
    return out;
}

}

// Example: min $10.50, max $20, postal "10001", used gives
// "price:[10..20],priceCurrency:USD,deliveryPostalCode:10001,conditions:{USED}". A zero bound
// counts as no bound.
std::string search_filter(money min_price, money max_price, const std::string& postal_code, bool used)
{
    std::string filter;
    auto add = [&filter](const std::string& part) {
        if (!filter.empty())
            filter += ',';
        filter += part;
    };
    if (!min_price.zero() && !max_price.zero())
        add("price:[" + whole(min_price) + ".." + whole(max_price) + "],priceCurrency:USD");
    else if (!max_price.zero())
        add("price:[.." + whole(max_price) + "],priceCurrency:USD");
    else if (!min_price.zero())
        add("price:[" + whole(min_price) + "],priceCurrency:USD");
    if (!postal_code.empty())
        add("deliveryPostalCode:" + postal_code);
    if (used)
        add("conditions:{USED}");
    return filter;
}

std::string search_path(const std::string& query, money min_price, money max_price,
                        const std::string& postal_code, bool used)
{
    // The whole filter is encoded as one value, so its commas and braces stay inside the filter
    // parameter.
    std::string path = "/buy/browse/v1/item_summary/search?q=" + encode_parameter(query);
    std::string filter = search_filter(min_price, max_price, postal_code, used);
    if (!filter.empty())
        path += "&filter=" + encode_parameter(filter);
    return path;
}

std::string search_key(const std::string& query, money min_price, money max_price, bool used)
{
    // The postal code is not part of the key, so searches that differ only in postal code share
    // one memo entry.
    return query + '-' + money_six_decimals(min_price) + '-' + money_six_decimals(max_price) + '-' + (used ? "1" : "0");
}

search_reply parse_search_reply(const std::string& reply)
{
    search_reply out;
    // This parse throws on text that is not JSON. errors is set whenever the member exists,
    // whatever its content.
    nlohmann::json doc = nlohmann::json::parse(reply);
    if (!doc.is_object())
        throw std::runtime_error("eBay's search answer is no JSON object");
    out.errors = doc.contains("errors");
    auto summaries = doc.find("itemSummaries");
    if (summaries == doc.end() || summaries->is_null())
        return out;
    for (const nlohmann::json& summary : *summaries) {
        if (!summary.is_object())
            continue;
        std::string id = text_of(summary, "legacyItemId");
        auto price = summary.find("price");
        // A summary is skipped without a legacyItemId or a price object with a value. A numeric
        // value would make get<std::string> throw.
        if (id.empty() || price == summary.end() || !price->is_object() || !price->contains("value"))
            continue;
        searchresult row;
        row.item_id = std::move(id);
        row.title = text_of(summary, "title");
        row.url = text_of(summary, "itemWebUrl");
        const std::string currency = text_of(*price, "currency");
        const std::string value = price->at("value").get<std::string>();
        // A non-USD price leaves price at its default of 0. A missing currency counts as dollars,
        // and a negative or unreadable amount drops the row.
        if (!currency.empty() && currency != "USD") {
            row.foreign_price = currency + " " + value;
        } else if (std::optional<money> amount = money_value(value); amount && *amount >= money()) {
            row.price = *amount;
        } else {
            continue;   // no price (a signed one neither)
        }
        // The default of 0 would mean free shipping, so it is cleared first. Only the first
        // option's cost is read; example: {"value":"0.00","currency":"USD"} gives free shipping.
        row.shipping.reset();   // no cost named: calculated, freight or unspecified
        if (has_shipping_options(summary)) {
            const nlohmann::json& options = summary.at("shippingOptions");
            if (options.is_array() && !options.empty()) {
                const nlohmann::json& first = options.front();
                if (first.is_object() && first.contains("shippingCost")) {
                    const nlohmann::json& cost = first.at("shippingCost");
                    const std::string currency = text_of(cost, "currency");
                    const std::optional<money> amount = money_value(text_of(cost, "value"));
                    if (amount && *amount >= money() && (currency.empty() || currency == "USD"))
                        row.shipping = amount;
                }
            }
        }
        auto seller = summary.find("seller");
        if (seller != summary.end() && seller->is_object())
            row.seller = text_of(*seller, "username");
        auto image = summary.find("image");
        if (image != summary.end() && image->is_object())
            row.image_url = text_of(*image, "imageUrl");
        out.rows.push_back(std::move(row));
    }
    return out;
}

std::vector<searchresult> search_items(const std::string& token, const char* query, const std::string&,
                                       const std::string& postal_code, money min_price, money max_price,
                                       bool used)
{
    // Rows are returned even from a reply with errors, after its notice has been shown.
    return search_once(token, query, postal_code, min_price, max_price, used).rows;
}

std::vector<searchresult> search_cached(const std::string& token, const char* query, const std::string&,
                                        const std::string& postal_code, money min_price, money max_price,
                                        bool used)
{
    std::string key = search_key(query ? query : "", min_price, max_price, used);
    {
        // The lock is released before the network search, so other threads are not held during the
        // request. Two threads can then search the same key, and the later store replaces the
        // earlier one.
        auto cache = searchcache.locked();
        auto found = cache->find(key);
        if (found != cache->end())
            return found->second;
    }
    search_reply reply = search_once(token, query, postal_code, min_price, max_price, used);
    // Rows from a reply with errors are not stored; an exception from search_once propagates
    // before anything is stored.
    if (!reply.errors) {
        (*searchcache.locked())[key] = reply.rows;
    }
    return reply.rows;
}

std::vector<searchresult> search_cached(const std::string& token, const char* query, const std::string& postal_code,
                                        money min_price, money max_price, bool used)
{
    return search_cached(token, query, std::string(), postal_code, min_price, max_price, used);
}

}
