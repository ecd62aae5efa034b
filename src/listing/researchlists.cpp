/*
 * Turns search results into the data of the two research lists. sort_results orders the results by
 * price plus shipping, and research_rows puts the opening tile first, then up to the list limit of
 * results with labels, thumbnails and totals. Thumbnail addresses are rebuilt so that only https
 * server-and-path addresses are fetched.
 */
#include "listing/researchlists.h"

#include "core/moneytext.h"
#include "core/settings.h"
#include "ebay/request.h"
#include "listing/priceequation.h"
#include "platform/percentencode.h"

#include <wx/uri.h>

#include <algorithm>
#include <optional>

void sort_results(std::vector<searchresult>& results, unsigned order)
{
    // Calculated shipping names no cost and counts as 0 in the key, so such a result sorts by its
    // price alone.
    auto key = [](const searchresult& r) { return r.price + r.shipping.value_or(money()); };
    // Prices in another currency compare with nothing: they come last either way.
    auto foreign = [](const searchresult& r) { return !r.foreign_price.empty(); };
    if (order == 0)
        std::stable_sort(results.begin(), results.end(), [&](const searchresult& a, const searchresult& b) {
            // Dollar results come before foreign ones: with a foreign and b not, the result is
            // false, and with the two swapped it is true. Two foreign results are never less than
            // each other, so stable_sort keeps their arrival order. Two dollar results compare by
            // key.
            return foreign(a) != foreign(b) ? foreign(b) : !foreign(a) && key(a) < key(b);
        });
    else
        std::stable_sort(results.begin(), results.end(), [&](const searchresult& a, const searchresult& b) {
            // The same rule with the key compare reversed: foreign results still come last.
            return foreign(a) != foreign(b) ? foreign(b) : !foreign(a) && key(a) > key(b);
        });
}

unsigned research_order(research_kind kind)
{
    return kind == research_kind::active ? setting::price_order_active.get()
                                         : setting::price_order_sold.get();
}

std::string shipping_text(std::optional<money> shipping)
{
    if (!shipping)
        return "Calculated shipping";
    if (shipping->zero())
        return "Free shipping";
    return "+$" + money_shown(*shipping) + " shipping";
}

std::string row_label(const searchresult& result, bool show_titles)
{
    std::string label = result.foreign_price.empty() ? "$" + money_shown(result.price)
                                                     : result.foreign_price + " (not comparable)";
    if (show_titles)
        label += " " + result.title;
    return label + "\n" + shipping_text(result.shipping);
}

std::string research_tile_address(research_kind kind, std::string_view words)
{
    std::string path = kind == research_kind::active ? "/sch/i.html?_sop=15&LH_ItemCondition=3000&_nkw="
                                                     : "/sch/i.html?_sop=16&LH_ItemCondition=3000&LH_Complete=1&_nkw=";
    // Unreserved characters stay as they are, and others become upper-case percent escapes: "brake
    // pad" gives "brake%20pad".
    path += platform::percent_encode(words, platform::is_unreserved, platform::hex_case::upper);
    return ebay::address(ebay::service::web, path);
}

std::string thumbnail_address(std::string_view image_url, std::string_view ebay_base)
{
    // The base must be followed by '/', so an address whose server merely starts with the base's
    // text is not taken as one on the back end.
    if (!ebay_base.empty() && image_url.size() > ebay_base.size() && image_url.substr(0, ebay_base.size()) == ebay_base &&
        image_url[ebay_base.size()] == '/')
        return std::string(image_url);
    std::string text(image_url);
    for (size_t at = text.find("http://"); at != std::string::npos; at = text.find("http://", at + 8))
        text.replace(at, 7, "https://");
    wxURI uri(wxString::FromUTF8(text));
    // After the rewrite, only https addresses with a server go on; file, data and other schemes
    // give an empty address.
    if (uri.GetScheme().Lower() != "https" || !uri.HasServer())
        return {};
    std::string server = uri.GetServer().utf8_string();
    std::string path = uri.GetPath().utf8_string();
    // A server holding '/', a backslash, '@' or a blank is refused.
    if (server.empty() || server.find_first_of("/\\@ ") != std::string::npos)
        return {};
    if (uri.GetHostType() == wxURI_IPV6ADDRESS)
        server = "[" + server + "]";
    // Only the server and the path are kept, so user, port, query and fragment are dropped. An
    // empty path becomes "/".
    return "https://" + server + (path.empty() ? "/" : path);
}

std::vector<research_row> research_rows(const std::vector<searchresult>& results, research_kind kind,
                                        std::string_view research_words, bool show_titles, std::string_view ebay_base)
{
    std::vector<research_row> rows;
    research_row tile;
    tile.tile = true;
    tile.url = research_tile_address(kind, research_words);
    rows.push_back(std::move(tile));
    // At most research_list_limit (40) results follow the tile, whatever the count.
    const size_t shown = std::min(results.size(), research_list_limit);
    for (size_t i = 0; i < shown; ++i) {
        const searchresult& r = results[i];
        research_row row;
        row.label = row_label(r, show_titles);
        if (!r.image_url.empty())
            row.thumbnail = thumbnail_address(r.image_url, ebay_base);
        row.total = r.price + r.shipping.value_or(money());
        // A price in another currency proposes nothing: a pick opens the item.
        row.item_data = r.foreign_price.empty() ? static_cast<long>(row.total.cents()) : 0;
        row.item_id = r.item_id;
        row.url = r.url;
        row.seller = r.seller;
        row.title = r.title;
        row.date = r.date;
        row.price = r.price;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string research_header(research_kind kind, std::size_t count)
{
    return (kind == research_kind::active ? "Active (" : "Sold (") + std::to_string(count) + ")";
}

std::string research_unreadable_header()
{
    return "Sold: eBay's sold-listings page could not be read";
}

std::string research_searching_header(research_kind kind)
{
    return kind == research_kind::active ? "Active: searching..." : "Sold: searching...";
}

std::string research_tooltip(const research_row& row)
{
    return "[" + row.date + "] " + row.title;
}
