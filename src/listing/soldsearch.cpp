#include "listing/soldsearch.h"

#include "core/moneytext.h"
#include "ebay/request.h"
#include "listing/soldpagelayout.h"
#include "platform/htmlquery.h"
#include "platform/noanswerwords.h"
#include "platform/percentencode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

size_t characters(std::string_view utf8)
{
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The bound's whole dollars, truncated toward zero.
std::string whole_dollars(money value)
{
    return std::to_string(value.cents() / 100);   // toward zero
}

// ASCII case-insensitive search; npos when not found.
size_t sold_find_nocase(std::string_view text, std::string_view word)
{
    if (word.empty() || text.size() < word.size())
        return word.empty() ? 0 : std::string_view::npos;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < word.size() && lower(text[i + k]) == lower(word[k]))
            ++k;
        if (k == word.size())
            return i;
    }
    return std::string_view::npos;
}

// A layout's selectors, read once.
struct sold_layout_selectors {
    const sold_page::layout* layout;
    platform::css_selector result;
    platform::css_selector title;
    platform::css_selector link;
    platform::css_selector picture;
    std::optional<platform::css_selector> item_box;
    platform::css_selector price;
    platform::css_selector shipping;
    std::optional<platform::css_selector> date;
    // What a shipping element's own text leaves out: inner results, and inner
    // shipping elements, which have their own text.
    platform::css_selector shipping_leaves_out;
    // What a title's text leaves out: inner results and badges.
    platform::css_selector title_leaves_out;

    explicit sold_layout_selectors(const sold_page::layout& l)
        : layout(&l),
          result(l.result),
          title(l.title),
          link(l.link),
          picture(l.picture),
          price(l.price),
          shipping(l.shipping),
          shipping_leaves_out(std::string(l.result) + ", " + l.shipping),
          title_leaves_out(l.title_badge ? std::string(l.result) + ", " + l.title_badge : std::string(l.result))
    {
        if (l.item_box)
            item_box.emplace(l.item_box);
        if (l.date)
            date.emplace(l.date);
    }
};

const std::vector<sold_layout_selectors>& sold_layouts()
{
    // Never destroyed: a search may still be reading a page on its thread
    // as the program ends.
    static const auto* all = new std::vector<sold_layout_selectors>([] {
        std::vector<sold_layout_selectors> v;
        for (const sold_page::layout* l : sold_page::layouts)
            v.emplace_back(*l);
        return v;
    }());
    return *all;
}

bool sold_mentions_any(std::string_view text, const char* const* words)
{
    for (; *words; ++words)
        if (sold_find_nocase(text, *words) != std::string_view::npos)
            return true;
    return false;
}

// The selectors of a layout's walk, by their place in sold_walk_selectors.
enum sold_walk_selector : std::size_t {
    sold_result_selector,
    sold_title_selector,
    sold_link_selector,
    sold_picture_selector,
    sold_item_box_selector,
    sold_price_selector,
    sold_shipping_selector,
    sold_date_selector,
    sold_shipping_leaves_out_selector,
    sold_title_leaves_out_selector,
};

std::vector<const platform::css_selector*> sold_walk_selectors(const sold_layout_selectors& sel)
{
    // A layout without an item box or a date asks for them nowhere; the
    // result selector stands in at their places.
    return {&sel.result, &sel.title, &sel.link, &sel.picture, sel.item_box ? &*sel.item_box : &sel.result,
            &sel.price, &sel.shipping, sel.date ? &*sel.date : &sel.result, &sel.shipping_leaves_out, &sel.title_leaves_out};
}

// What one result holds: the first of each kind below it, leaving out what
// stands in results nested in it.
struct sold_result_parts {
    platform::html_node element, link, picture, item_box;
    std::string title_text, price_text, date_text, shipping_text;
    bool title_found = false, price_found = false, date_found = false, shipping_found = false;
    int depth = 0;          // of the result element in the walk
    std::size_t slot = 0;   // its place among the results, in page order
};

using sold_walk = platform::html_node::walk_step;

// Takes note of what an element below a result is to that result.
void note_sold_result_part(const sold_layout_selectors& sel, const platform::html_node& n,
                           const platform::html_walk_place& place, sold_result_parts& parts)
{
    const sold_page::layout& layout = *sel.layout;
    if (!parts.title_found && place.matches(sold_title_selector)) {
        parts.title_text = place.text_leaving_out(sold_title_leaves_out_selector);
        parts.title_found = true;
    }
    if (!parts.link && place.matches(sold_link_selector) &&
        (!layout.link_names_item || !item_number_in_address(n.attribute(layout.url_attribute)).empty()))
        parts.link = n;
    if (!parts.picture && place.matches(sold_picture_selector))
        parts.picture = n;
    if (sel.item_box && !parts.item_box && place.matches(sold_item_box_selector))
        parts.item_box = n;
    if (!parts.price_found && place.matches(sold_price_selector)) {
        parts.price_text = place.text_leaving_out(sold_result_selector);
        parts.price_found = true;
    }
    if (!parts.shipping_found && place.matches(sold_shipping_selector)) {
        // Inner results and inner shipping elements have their own text.
        std::string text = place.text_leaving_out(sold_shipping_leaves_out_selector);
        if (!layout.shipping_words || sold_mentions_any(text, layout.shipping_words)) {
            parts.shipping_text = std::move(text);
            parts.shipping_found = true;
        }
    }
    if (sel.date && !parts.date_found && place.matches(sold_date_selector)) {
        parts.date_text = place.text_leaving_out(sold_result_selector);
        parts.date_found = true;
    }
}

// The row of one result; nothing for a result that is no listing or whose
// price cannot be read (priceless). ends: the result ends the page (no link
// where links need not name the item).
std::optional<searchresult> sold_result_row(const sold_layout_selectors& sel, const sold_result_parts& parts,
                                            bool& ends, bool& priceless)
{
    const sold_page::layout& layout = *sel.layout;
    ends = false;
    priceless = false;
    if (!parts.link) {
        ends = !layout.link_names_item;
        return std::nullopt;
    }
    searchresult row;
    row.title = parts.title_text;
    if (layout.hidden_title_end) {
        const std::string_view hidden = layout.hidden_title_end;
        if (row.title.size() >= hidden.size() &&
            row.title.compare(row.title.size() - hidden.size(), hidden.size(), hidden) == 0) {
            row.title.resize(row.title.size() - hidden.size());
            while (!row.title.empty() && row.title.back() == ' ')
                row.title.pop_back();
        }
    }
    if (layout.placeholder_title && row.title == layout.placeholder_title)
        return std::nullopt;
    row.url = parts.link.attribute(layout.url_attribute);
    row.image_url = parts.picture.attribute(layout.picture_attribute);
    if (layout.item_id_attribute)
        row.item_id = (sel.item_box ? parts.item_box : parts.element).attribute(layout.item_id_attribute);
    if (row.item_id.empty() && layout.link_names_item)
        row.item_id = item_number_in_address(row.url);
    const money_reading price = sold_price_in_text(parts.price_text);
    const std::optional<money> amount =
        price.kind == money_kind::amount ? money::from_dollars(price.amount) : std::nullopt;
    if (amount) {
        row.price = *amount;
    } else if (price.kind == money_kind::other_currency) {
        row.foreign_price = parts.price_text;
        const size_t first = row.foreign_price.find_first_not_of(" \t\r\n");
        row.foreign_price.erase(0, first == std::string::npos ? row.foreign_price.size() : first);
        row.foreign_price.erase(row.foreign_price.find_last_not_of(" \t\r\n") + 1);
    } else {
        priceless = true;
        return std::nullopt;
    }
    row.shipping = parts.shipping_found ? shipping_in_text(parts.shipping_text) : shipping_in_text("");
    if (parts.date_found)
        row.date = parts.date_text;
    return row;
}

// Reads the page with one layout, in one walk down the page; false when the
// layout's result selector matches nothing on it. Every result, nested ones
// too, is read from the elements below it that stand in no result nested in
// it; the rows come in page order (a result before those nested in it), up
// to a result that ends the page. priceless: results passed over because
// their price could not be read.
bool read_sold_layout(const sold_layout_selectors& sel, const platform::html_node& body,
                      std::vector<searchresult>& out, std::size_t& priceless)
{
    priceless = 0;
    std::vector<std::optional<searchresult>> rows;   // by slot; nothing for a result left out
    std::size_t end_slot = std::numeric_limits<std::size_t>::max();
    std::vector<sold_result_parts> open;             // the results the walk is in, innermost last
    int depth = 0;
    bool matched = false;
    body.walk(
        sold_walk_selectors(sel),
        [&](const platform::html_node& n, const platform::html_walk_place& place) {
            const int own_depth = depth++;
            if (place.matches(sold_result_selector)) {
                matched = true;
                sold_result_parts parts;
                parts.element = n;
                parts.depth = own_depth;
                parts.slot = rows.size();
                rows.emplace_back();
                open.push_back(std::move(parts));
            } else if (!open.empty()) {
                note_sold_result_part(sel, n, place, open.back());
            }
            return sold_walk::into;
        },
        [&](const platform::html_node&) {
            --depth;
            if (open.empty() || open.back().depth != depth)
                return;
            bool ends = false, no_price = false;
            rows[open.back().slot] = sold_result_row(sel, open.back(), ends, no_price);
            if (no_price)
                ++priceless;
            if (ends)
                end_slot = std::min(end_slot, open.back().slot);
            open.pop_back();
        });
    for (std::size_t slot = 0; slot < rows.size() && slot < end_slot; ++slot)
        if (rows[slot])
            out.push_back(std::move(*rows[slot]));
    return matched;
}

bool says_no_matches(const platform::html_node& body)
{
    static const platform::css_selector block(sold_page::no_matches_block);
    for (const platform::html_node& n : body.select(block))
        if (!n.has_attribute("hidden") && n.text().find(sold_page::no_matches_text) != std::string::npos)
            return true;
    return false;
}

sold_page_reading read_parsed_sold_page(const platform::html_document& doc, bool may_say_no_matches)
{
    sold_page_reading reading;
    const platform::html_node body = doc.body();
    if (may_say_no_matches && says_no_matches(body)) {
        reading.kind = sold_page_kind::no_matches;
        return reading;
    }
    for (const sold_layout_selectors& sel : sold_layouts()) {
        std::size_t priceless = 0;
        if (read_sold_layout(sel, body, reading.results, priceless)) {
            // Results without a single price mean the page changed, not that they sold for nothing.
            if (reading.results.empty() && priceless > 0)
                return reading;
            reading.kind = sold_page_kind::results;
            reading.layout = sel.layout->name;
            return reading;
        }
    }
    return reading;
}

}

money_box_reading read_bound(std::string_view text, std::string_view box)
{
    return read_money_box(text, box, money_range::zero_or_more);
}

trimmed_search trim_search_text(std::string_view text)
{
    // Split as the words were typed.
    std::vector<std::string> words;
    std::string word;
    char prev = '\0';
    for (char c : text) {
        if (c == ' ') {
            if (prev == '\\')
                word.back() = ' ';
            else {
                words.push_back(std::move(word));
                word.clear();
            }
        } else {
            word += c;
        }
        prev = c;
    }
    if (!word.empty() || prev == ' ')
        words.push_back(std::move(word));
    const size_t count = words.size();

    std::erase_if(words, [](const std::string& w) { return characters(w) > longest_search_word; });

    auto joined = [](const std::vector<std::string>& ws) {
        std::string out;
        for (size_t i = 0; i < ws.size(); ++i) {
            if (i)
                out += ' ';
            for (char c : ws[i]) {
                if (c == ' ')
                    out += '\\';
                out += c;
            }
        }
        return out;
    };
    std::string result = joined(words);
    while (!words.empty() && characters(result) >= search_text_limit) {
        words.pop_back();
        result = joined(words);
    }
    if (words.size() == count)
        return {std::string(text), false};
    return {std::move(result), true};
}

bool wants_used(std::string_view condition_text)
{
    return condition_text.find("New") == std::string_view::npos;
}

std::string research_words(std::string_view model_keywords, std::string_view part_title)
{
    std::string words(model_keywords);
    words += ' ';
    words += part_title;
    return words;
}

std::string sold_search_path(std::string_view keyword, money min, money max, bool used)
{
    std::string path = "/sch/i.html?_in_kw=1&LH_Sold=1&LH_Complete=1&_dmd=7";
    if (!min.zero())
        path += "&_udlo=" + whole_dollars(min);
    if (!max.zero())
        path += "&_udhi=" + whole_dollars(max);
    if (used)
        path += "&LH_ItemCondition=4";
    path += "&_nkw=";
    path += platform::percent_encode(keyword, platform::is_unreserved, platform::hex_case::upper);
    return path;
}

money_reading sold_price_in_text(std::string_view text)
{
    const size_t to = text.find(" to ");
    const money_reading price = read_money(to == std::string_view::npos ? text : text.substr(0, to));
    // A signed price is none the page shows.
    if (price.kind == money_kind::amount && price.amount < 0)
        return {money_kind::refused, 0};
    return price;
}

std::optional<money> shipping_in_text(std::string_view text)
{
    const size_t dollar = text.find('$');
    const size_t free_at = sold_find_nocase(text, "free");
    if (free_at != std::string_view::npos && (dollar == std::string_view::npos || free_at < dollar))
        return money();
    if (dollar == std::string_view::npos)
        return std::nullopt;
    // The amount behind the dollar sign; "C $5.00" is no dollar amount.
    size_t mark = dollar;
    if (mark > 0 && text[mark - 1] == ' ')
        --mark;
    size_t word = mark;
    while (word > 0 && ((text[word - 1] >= 'A' && text[word - 1] <= 'Z') || (text[word - 1] >= 'a' && text[word - 1] <= 'z')))
        --word;
    if (word != mark && text.substr(word, mark - word) != "US")
        return std::nullopt;
    size_t end = dollar + 1;
    while (end < text.size() && (digit(text[end]) || text[end] == ',' || text[end] == '.'))
        ++end;
    // A sentence may end right after the amount.
    while (end > dollar + 1 && (text[end - 1] == ',' || text[end - 1] == '.'))
        --end;
    return money_value(text.substr(dollar, end - dollar));
}

std::string item_number_in_address(std::string_view address)
{
    const size_t at = address.find("/itm/");
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = address.substr(at + 5);
    rest = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
    std::string_view number;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (!segment.empty() && std::all_of(segment.begin(), segment.end(), digit))
            number = segment;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return std::string(number);
}

bool asks_for_verification(std::string_view page)
{
    for (const char* const* text = sold_page::verification_texts; *text; ++text)
        if (page.find(*text) != std::string_view::npos)
            return true;
    return false;
}

sold_page_reading read_sold_page(std::string_view page)
{
    return read_parsed_sold_page(platform::html_document(page),
                                 page.find(sold_page::no_matches_text) != std::string_view::npos);
}

sold_page_reading read_sold_page(const platform::html_document& doc)
{
    return read_parsed_sold_page(doc, true);
}

std::string fetch_ebay_page(const std::string& path)
{
    HttpRequest request("", "", true);
    ebay::aim(request, ebay::service::web, path);
    request.reload = true;
    request.cookies = true;
    request.not_done = "the prices were not researched";
    // The door of eBay's pages: a page is the answer with a status of 2xx,
    // or whatever its status when it asks the visitor to verify; eBay out of
    // service or too busy is its outage, a page cut off or sent elsewhere is
    // none.
    request.door = [](unsigned status, const std::string& page) {
        if ((status < 200 || status > 299) && !asks_for_verification(page))
            return platform::no_answer_words(status);
        return std::string();
    };
    return request.send();
}

void search_sold(const std::vector<std::string>& texts, money min, money max, bool used, const sold_search_io& io,
                 std::vector<searchresult>& results)
{
    for (const std::string& text : texts) {
        if (text.empty())
            continue;
        const std::string path = sold_search_path(text, min, max, used);
        std::string page = io.fetch(path);
        if (asks_for_verification(page)) {
            if (io.verify)
                page = io.verify(path);
            if (!io.verify || asks_for_verification(page))
                throw sold_page_unreadable(std::string(sold_page_unreadable_text) + ": eBay asks to verify yourself.");
        }
        sold_page_reading reading = read_sold_page(page);
        if (reading.kind == sold_page_kind::unknown)
            throw sold_page_unreadable(std::string(sold_page_unreadable_text) + ".");
        results.insert(results.end(), std::make_move_iterator(reading.results.begin()),
                       std::make_move_iterator(reading.results.end()));
    }
}
