#include "listing/soldsearch.h"

#include "ebay/request.h"
#include "listing/soldpagelayout.h"
#include "platform/htmlquery.h"
#include "platform/percentencode.h"

#include <charconv>
#include <cmath>
#include <limits>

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

// The selectors of the layout, read once.
struct sold_selectors {
    platform::css_selector result{sold_page::current.result};
    platform::css_selector title_link{sold_page::current.title_link};
    platform::css_selector picture{sold_page::current.picture};
    platform::css_selector item_box{sold_page::current.item_box};
    platform::css_selector price{sold_page::current.price};
    platform::css_selector shipping{sold_page::current.shipping};
};

const sold_selectors& selectors()
{
    static const sold_selectors s;
    return s;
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
    return leading_number(text.data() + first, text.data() + text.size());
}

bool asks_for_verification(std::string_view page)
{
    return page.find(sold_page::current.verification_text) != std::string_view::npos;
}

std::vector<searchresult> read_sold_page(std::string_view page)
{
    return read_sold_page(platform::html_document(page));
}

std::vector<searchresult> read_sold_page(const platform::html_document& doc)
{
    const sold_selectors& sel = selectors();
    const sold_page::layout& layout = sold_page::current;
    std::vector<searchresult> out;
    for (const platform::html_node& result : doc.body().select(sel.result)) {
        platform::html_node link = result.select_first(sel.title_link);
        if (!link)
            break;
        searchresult row;
        row.title = link.text();
        row.url = link.attribute(layout.url_attribute);
        row.image_url = result.select_first(sel.picture).attribute(layout.picture_attribute);
        row.item_id = result.select_first(sel.item_box).attribute(layout.item_id_attribute);
        row.price = number_in_text(result.select_first(sel.price).text());
        row.shipping = number_in_text(result.select_first(sel.shipping).text());
        out.push_back(std::move(row));
    }
    return out;
}

std::string fetch_ebay_page(const std::string& path)
{
    HttpRequest request("", "", true);
    ebay::aim(request, ebay::service::web, path);
    request.reload = true;
    request.cookies = true;
    return request.send();
}

void search_sold(const std::vector<std::string>& texts, float min, float max, bool used, const sold_search_io& io,
                 std::vector<searchresult>& results)
{
    for (const std::string& text : texts) {
        if (text.empty())
            continue;
        const std::string path = sold_search_path(text, min, max, used);
        std::string page = io.fetch(path);
        if (asks_for_verification(page) && io.verify)
            page = io.verify(path);
        std::vector<searchresult> rows = read_sold_page(page);
        results.insert(results.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
}
