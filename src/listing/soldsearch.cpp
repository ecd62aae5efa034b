#include "listing/soldsearch.h"

#include "ebay/request.h"
#include "listing/soldpagelayout.h"
#include "platform/htmlquery.h"
#include "platform/percentencode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

bool white(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number at the start of [begin, end): digits, point, exponent.
// Nothing (0) unless it begins with a digit, or a point and a digit.
double leading_number(const char* begin, const char* end)
{
    if (begin == end)
        return 0;
    bool starts = digit(*begin) || (*begin == '.' && begin + 1 != end && digit(begin[1]));
    if (!starts)
        return 0;
    double value = 0;
    auto res = std::from_chars(begin, end, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond the double range: a negative exponent made it too small (0),
        // anything else too large (the largest double; callers clamp).
        const char* e = begin;
        while (e != end && (digit(*e) || *e == '.'))
            ++e;
        bool tiny = e + 1 < end && (*e == 'e' || *e == 'E') && e[1] == '-';
        return tiny ? 0 : std::numeric_limits<double>::max();
    }
    return res.ec == std::errc() ? value : 0;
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
std::string whole_dollars(float value)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::trunc(static_cast<double>(value)), std::chars_format::fixed, 0);
    std::string text(buf, res.ptr);
    return text == "-0" ? "0" : text;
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

    explicit sold_layout_selectors(const sold_page::layout& l)
        : layout(&l),
          result(l.result),
          title(l.title),
          link(l.link),
          picture(l.picture),
          price(l.price),
          shipping(l.shipping),
          shipping_leaves_out(std::string(l.result) + ", " + l.shipping)
    {
        if (l.item_box)
            item_box.emplace(l.item_box);
        if (l.date)
            date.emplace(l.date);
    }
};

const std::vector<sold_layout_selectors>& sold_layouts()
{
    static const std::vector<sold_layout_selectors> all = [] {
        std::vector<sold_layout_selectors> v;
        for (const sold_page::layout* l : sold_page::layouts)
            v.emplace_back(*l);
        return v;
    }();
    return all;
}

bool sold_mentions_any(std::string_view text, const char* const* words)
{
    for (; *words; ++words)
        if (sold_find_nocase(text, *words) != std::string_view::npos)
            return true;
    return false;
}

// What one result holds, found in one walk over it.
struct sold_result_parts {
    platform::html_node title, link, picture, item_box, price, date;
    std::string shipping_text;
    bool shipping_found = false;
};

using sold_walk = platform::html_node::walk_step;

// Reads the results at and below one result element, in page order: the
// element itself, then the results nested in it (each element is looked at
// while reading its nearest result only). Returns false when the page ends.
bool read_sold_results(const sold_layout_selectors& sel, const platform::html_node& first,
                       std::vector<searchresult>& out)
{
    const sold_page::layout& layout = *sel.layout;
    std::vector<platform::html_node> todo{first};   // a stack: the next result at its back
    while (!todo.empty()) {
        const platform::html_node result = todo.back();
        todo.pop_back();
        sold_result_parts parts;
        std::vector<platform::html_node> inner;
        result.walk([&](const platform::html_node& n) {
            if (n.matches(sel.result)) {
                inner.push_back(n);
                return sold_walk::over;
            }
            if (!parts.title && n.matches(sel.title))
                parts.title = n;
            if (!parts.link && n.matches(sel.link) &&
                (!layout.link_names_item || !item_number_in_address(n.attribute(layout.url_attribute)).empty()))
                parts.link = n;
            if (!parts.picture && n.matches(sel.picture))
                parts.picture = n;
            if (sel.item_box && !parts.item_box && n.matches(*sel.item_box))
                parts.item_box = n;
            if (!parts.price && n.matches(sel.price))
                parts.price = n;
            if (!parts.shipping_found && n.matches(sel.shipping)) {
                std::string text = n.text(sel.shipping_leaves_out);
                if (!layout.shipping_words || sold_mentions_any(text, layout.shipping_words)) {
                    parts.shipping_text = std::move(text);
                    parts.shipping_found = true;
                }
            }
            if (sel.date && !parts.date && n.matches(*sel.date))
                parts.date = n;
            return sold_walk::into;
        });
        // The inner results follow, in page order.
        todo.insert(todo.end(), inner.rbegin(), inner.rend());

        if (!parts.link) {
            if (!layout.link_names_item)
                return false;
            continue;
        }
        searchresult row;
        row.title = parts.title.text(sel.result);
        if (layout.hidden_title_end) {
            const std::string_view hidden = layout.hidden_title_end;
            if (row.title.size() >= hidden.size() && row.title.compare(row.title.size() - hidden.size(), hidden.size(),
                                                                        hidden) == 0) {
                row.title.resize(row.title.size() - hidden.size());
                while (!row.title.empty() && row.title.back() == ' ')
                    row.title.pop_back();
            }
        }
        if (layout.placeholder_title && row.title == layout.placeholder_title)
            continue;
        row.url = parts.link.attribute(layout.url_attribute);
        row.image_url = parts.picture.attribute(layout.picture_attribute);
        if (layout.item_id_attribute)
            row.item_id = (sel.item_box ? parts.item_box : result).attribute(layout.item_id_attribute);
        if (row.item_id.empty() && layout.link_names_item)
            row.item_id = item_number_in_address(row.url);
        row.price = number_in_text(parts.price.text(sel.result));
        row.shipping = parts.shipping_found ? shipping_in_text(parts.shipping_text) : shipping_in_text("");
        if (parts.date)
            row.date = parts.date.text(sel.result);
        out.push_back(std::move(row));
    }
    return true;
}

// Reads the page with one layout; false when the layout's result selector
// matches nothing on it.
bool read_sold_layout(const sold_layout_selectors& sel, const platform::html_node& body,
                      std::vector<searchresult>& out)
{
    bool matched = false;
    body.walk([&](const platform::html_node& n) {
        if (!n.matches(sel.result))
            return sold_walk::into;
        matched = true;
        return read_sold_results(sel, n, out) ? sold_walk::over : sold_walk::stop;
    });
    return matched;
}

sold_page_reading read_parsed_sold_page(const platform::html_document& doc, bool may_say_no_matches)
{
    sold_page_reading reading;
    const platform::html_node body = doc.body();
    if (may_say_no_matches && body.text().find(sold_page::no_matches_text) != std::string::npos) {
        reading.kind = sold_page_kind::no_matches;
        return reading;
    }
    for (const sold_layout_selectors& sel : sold_layouts()) {
        if (read_sold_layout(sel, body, reading.results)) {
            reading.kind = sold_page_kind::results;
            reading.layout = sel.layout->name;
            return reading;
        }
    }
    return reading;
}

}

float read_bound(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && white(*p))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    double value = leading_number(p, end);
    if (negative)
        value = -value;
    const double top = std::numeric_limits<float>::max();
    if (value > top)
        return std::numeric_limits<float>::max();
    if (value < -top)
        return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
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

std::string sold_search_path(std::string_view keyword, float min, float max, bool used)
{
    std::string path = "/sch/i.html?_in_kw=1&LH_Sold=1&LH_Complete=1&_dmd=7";
    if (min != 0)
        path += "&_udlo=" + whole_dollars(min);
    if (max != 0)
        path += "&_udhi=" + whole_dollars(max);
    if (used)
        path += "&LH_ItemCondition=4";
    path += "&_nkw=";
    path += platform::percent_encode(keyword, platform::is_unreserved, platform::hex_case::upper);
    return path;
}

double number_in_text(std::string_view text)
{
    size_t first = text.find_first_of("0123456789");
    if (first == std::string_view::npos)
        return 0;
    if (first > 0 && text[first - 1] == '.')
        --first;
    // The whole part without its thousands separators, then what may follow
    // it in a number (point, digits, exponent).
    std::string number;
    size_t i = first;
    while (i < text.size()) {
        if (digit(text[i])) {
            number += text[i++];
            continue;
        }
        // A comma between the whole part's digits and a group of exactly three.
        const bool separator = text[i] == ',' && !number.empty() && i + 3 < text.size() && digit(text[i + 1]) &&
                               digit(text[i + 2]) && digit(text[i + 3]) &&
                               (i + 4 == text.size() || !digit(text[i + 4]));
        if (!separator)
            break;
        ++i;
    }
    while (i < text.size() && (digit(text[i]) || text[i] == '.' || text[i] == 'e' || text[i] == 'E' ||
                               text[i] == '+' || text[i] == '-'))
        number += text[i++];
    return leading_number(number.data(), number.data() + number.size());
}

double shipping_in_text(std::string_view text)
{
    const size_t digit_at = text.find_first_of("0123456789");
    const size_t free_at = sold_find_nocase(text, "free");
    if (free_at != std::string_view::npos && (digit_at == std::string_view::npos || free_at < digit_at))
        return 0;
    if (digit_at == std::string_view::npos)
        return -1;
    return number_in_text(text);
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
    std::string page = request.send();
    const unsigned status = request.status_code();
    if ((status < 200 || status > 299) && !asks_for_verification(page)) {
        std::string text = "eBay answered " + std::to_string(status);
        const std::string reason = request.status_text().utf8_string();
        if (!reason.empty())
            text += " " + reason;
        throw std::runtime_error(text);
    }
    return page;
}

void search_sold(const std::vector<std::string>& texts, float min, float max, bool used, const sold_search_io& io,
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
