// The stand-in's eBay search page for sold listings ("/sch/i.html") and the
// thumbnails its results show ("/thumbs/<n>.jpg").
#include "standin/soldpage.h"

#include "standin/ebay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace standin {

namespace {

// A model and the year range its titles span.
struct vehicle {
    const char* name;
    int first, last;
};

const vehicle vehicles[] = {
    {"Honda CBR600RR", 2007, 2012}, {"Yamaha YZF-R6", 2008, 2016},  {"Suzuki GSX-R750", 2011, 2019},
    {"Kawasaki Ninja ZX-10R", 2011, 2015}, {"Harley-Davidson Road King", 2009, 2016},
    {"Ducati Monster 821", 2015, 2020}, {"BMW R1200GS", 2013, 2018}, {"Triumph Street Triple 675", 2013, 2016},
    {"Ford F-150", 2015, 2020}, {"Chevrolet Silverado 1500", 2014, 2018}, {"Toyota Tacoma", 2016, 2022},
    {"Honda Civic", 2016, 2021}, {"Jeep Wrangler JK", 2007, 2018}, {"Subaru WRX", 2015, 2021},
};

// A part name and the range its generated prices fall in.
struct part_kind {
    const char* name;
    double low, high;   // usual sold prices
};

const part_kind parts[] = {
    {"Front Brake Caliper", 35, 140},     {"Rear Brake Master Cylinder", 20, 75}, {"Fuel Tank", 90, 420},
    {"Headlight Assembly", 60, 260},      {"Front Wheel Rim", 110, 380},         {"Radiator", 45, 160},
    {"Exhaust Header Pipe", 70, 300},     {"ECU Engine Control Module", 80, 350}, {"Instrument Cluster Gauges", 55, 240},
    {"Throttle Body", 40, 180},           {"Rear Shock Absorber", 65, 280},       {"Clutch Cover", 25, 90},
    {"Stator Generator", 35, 120},        {"Tail Light", 20, 85},                 {"Steering Stem Triple Clamp", 45, 170},
    {"Alternator", 40, 150},              {"Side Mirror Left", 25, 110},          {"Starter Motor", 30, 120},
    {"Engine Motor Assembly", 1150, 3400}, {"Transmission Gearbox", 1020, 2450},
};

const char* const notes[] = {"OEM", "Oem Tested", "Good Used", "Straight", "Low Miles", "Clean", "Genuine", "w/ Bolts"};

// Two decimals, then a comma every three digits left of the point. Example: 1234567.5 gives
// "1234567.50", commas go in at 4 then 1, so "$1,234,567.50". For 450.00 the loop starts at 0 and
// adds none.
std::string money(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    std::string text = buf;
    // Thousands with commas, as eBay writes them.
    size_t point = text.find('.');
    for (long i = static_cast<long>(point) - 3; i > 0; i -= 3)
        text.insert(static_cast<size_t>(i), ",");
    return "$" + text;
}

// Builds 240 fixed listings. Vehicle is i % 14 and part (i*7 + i/14) % 20. Example i=15: Yamaha
// YZF-R6, Exhaust Header Pipe, years 2008-2016, note "w/ Bolts", id 304811318785. Price is 70 +
// 230 × 50/100 = 185 dollars plus .99, so 185.99. Shipping is 7.95 + 12 = 19.95 and picture 3.
std::vector<sold_item> make_items()
{
    std::vector<sold_item> items;
    const size_t nv = sizeof vehicles / sizeof vehicles[0];
    const size_t np = sizeof parts / sizeof parts[0];
    for (unsigned i = 0; i < 240; ++i) {
        const vehicle& v = vehicles[i % nv];
        const part_kind& p = parts[(i * 7 + i / nv) % np];
        const int from = v.first + static_cast<int>(i % 3);
        sold_item it;
        // Ids are 7919 apart and always 12 digits, so the last-six-digit slice in the page is
        // always valid.
        it.id = std::to_string(304811200000ULL + i * 7919ULL);
        it.title = std::to_string(from) + "-" + std::to_string(v.last) + " " + v.name + " " + p.name + " " +
                   notes[i % (sizeof notes / sizeof notes[0])];
        // For i = 11, 40, 69 and so on the title gains a suffix with non-ASCII bytes and a size:
        // i=11 gives 290mm.
        if (i % 29 == 11)
            it.title += " \xc3\x98 " + std::to_string(280 + (i % 5) * 10) + "mm \xe2\x80\x93 Left";
        // Cents as sellers set them: .99, .00, .95 or anything.
        const double span = p.high - p.low;
        // (i*37) % 101 runs 0 to 100, so dollars stay within [low, high] before being truncated to
        // whole dollars.
        double dollars = p.low + span * static_cast<double>((i * 37) % 101) / 100.0;
        const int cents[] = {99, 0, 95, 49, (int)(i * 13 % 100)};
        it.price = static_cast<int>(dollars) + cents[i % 5] / 100.0;
        it.price_text = money(it.price);
        // For i = 23, 71 and so on the text shows a range up to price + 20 while price keeps the
        // low end.
        if (i % 48 == 23) {   // a listing with variations shows its range
            it.price_text += " to " + money(it.price + 20);
        }
        // 0 means free delivery, and -1 means no delivery row is printed. Example: i=9 gives -1,
        // i=36 gives 0 because the i % 4 test comes first.
        it.shipping = i % 4 == 0 ? 0 : (i % 9 == 0 ? -1 : 7.95 + static_cast<double>((i * 11) % 17));
        // 0 to 3, the thumbnail number used in the result's image URL.
        it.picture = static_cast<int>(i % 4);
        items.push_back(std::move(it));
    }
    return items;
}

// Markup that eBay's results carry besides what the reader looks at.
std::string filler(const sold_item& it, unsigned k)
{
    // k varies dates, seller names, counts and watchers so repeated blocks differ.
    std::string f = "<ul class=\"lvdetails left space-zero full-width\">";
    f += "<li class=\"timeleft\"><span class=\"tme\"><span class=\"s-item__ended-date\">Sold  Nov-" +
         std::to_string(1 + k % 28) + " 14:0" + std::to_string(k % 10) + "</span></span></li>";
    f += "<li><span class=\"s-item__seller-info\" data-track=\"{&quot;eventFamily&quot;:&quot;LST&quot;,"
         "&quot;eventAction&quot;:&quot;ACTN&quot;,&quot;actionKind&quot;:&quot;NAVSRC&quot;,&quot;operationId&quot;:"
         "&quot;2351460&quot;,&quot;flushImmediately&quot;:false,&quot;eventProperty&quot;:{&quot;moduledtl&quot;:"
         "&quot;mi:1686|iid:" + it.id + "|li:" + std::to_string(k) + "&quot;}}\">"
         "<span class=\"s-item__seller-info-text\">salvage_yard_" + std::to_string(k % 37) + " (" +
         std::to_string(100 + k * 31 % 9000) + ") 99." + std::to_string(k % 10) + "%</span></span></li>";
    f += "<li class=\"lvextras\"><div class=\"hotness-signal red\"><span class=\"BOLD\">" +
         std::to_string(1 + k % 9) + " watchers</span></div></li>";
    f += "<li class=\"lvstars\"><div class=\"x-star-rating\"><span class=\"clipped\">4.5 out of 5 stars.</span>"
         "<svg class=\"star\" aria-hidden=\"true\" width=\"12\" height=\"12\"><use href=\"#icon-star-filled-12\"></use></svg>"
         "<svg class=\"star\" aria-hidden=\"true\" width=\"12\" height=\"12\"><use href=\"#icon-star-filled-12\"></use></svg>"
         "<svg class=\"star\" aria-hidden=\"true\" width=\"12\" height=\"12\"><use href=\"#icon-star-half-12\"></use></svg>"
         "</div></li>";
    f += "<li class=\"lvlocation\"><span class=\"s-item__location\">from United States</span></li></ul>";
    return f;
}

}

// Built once on first call; later calls return the same vector.
const std::vector<sold_item>& demo_sold_items()
{
    static const std::vector<sold_item> items = make_items();
    return items;
}

// Renders items[first, first+count). The heading counts all items, not just this slice. A card
// that is no listing comes first, and padding can bring the page near pad_to bytes.
std::string sold_page_html(const std::vector<sold_item>& items, std::size_t first, std::size_t count,
                           const std::string& base, const std::string& keyword, std::size_t pad_to)
{
    // A slice starting past the end gives the no-match page. Example: 100 items with first 120
    // leaves last at 100, so first >= last.
    const size_t last = std::min(items.size(), first + count);
    std::string head = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + markup_escape(keyword) +
                       " | eBay</title>\n<link rel=\"stylesheet\" href=\"/s/srp.css\">\n"
                       "<script>window.SRP={\"pageType\":\"sold\",\"items\":\"<li class=\\\"s-card\\\">\"};</script>"
                       "</head>\n<body class=\"srp-main\">\n<div id=\"gh\"><form id=\"gh-f\" action=\"/sch/i.html\">"
                       "<input id=\"gh-ac\" name=\"_nkw\" value=\"" + markup_escape(keyword) + "\"></form></div>\n"
                       "<div id=\"srp-river-results\" class=\"srp-river-results\">";
    if (first >= last) {
        // eBay's page for a search that found nothing.
        return head + "<div class=\"srp-save-null-search\"><h3 class=\"srp-save-null-search__heading\">"
                      "No exact matches found</h3><p>Try fewer words.</p></div></div>\n</body></html>\n";
    }
    head += "<h1 class=\"srp-controls__count-heading\"><span class=\"BOLD\">" + std::to_string(items.size()) +
            "</span> results for <span class=\"BOLD\">" + markup_escape(keyword) +
            "</span></h1>\n<ul class=\"srp-results srp-list clearfix\">\n"
            // eBay opens the list with a card that is no listing.
            "<li class=\"s-card s-card--horizontal\" data-listingid=\"123456\"><div class=\"s-card__info\">"
            "<a class=\"s-card__link\" href=\"https://ebay.com/itm/123456\"><div class=\"s-card__title\">"
            "<span>Shop on eBay</span></div></a><div class=\"s-card__attribute-row\"><span class=\"s-card__price\">"
            "$20.00</span></div></div></li>\n";
    // The pagination link always points to page 2.
    const std::string tail = "</ul></div>\n<nav class=\"pagination\"><a class=\"pagination__next\" "
                             "href=\"/sch/i.html?_pgn=2\">Next</a></nav>\n</body></html>\n";
    std::vector<std::string> results;
    size_t total = head.size() + tail.size();
    for (size_t i = first; i < last; ++i) {
        const sold_item& it = items[i];
        const std::string link = "https://www.ebay.com/itm/" + it.id;
        std::string r = "<li class=\"s-card s-card--horizontal\" id=\"item" + it.id + "\" data-listingid=\"" + it.id +
                        "\" data-view=\"mi:1686|iid:" + std::to_string(i - first + 1) + "\">\n";
        r += "  <div class=\"s-card__media-wrapper\"><a href=\"" + link + "\" tabindex=\"-1\" aria-hidden=\"true\">"
             "<img class=\"s-card__image\" src=\"" + base + "/thumbs/" + std::to_string(it.picture) +
             ".jpg\" alt=\"" + markup_escape(it.title) + "\"></a></div>\n";
        r += "  <div class=\"s-card__info\"><div class=\"s-card__caption\"><span class=\"s-card__caption--positive\">"
             "Sold  Nov " + std::to_string(1 + i % 30) + ", 2026</span></div>\n";
        r += "  <a class=\"s-card__link\" href=\"" + link + "?hash=item" + it.id.substr(it.id.size() - 6) +
             "\"><div class=\"s-card__title\"><span class=\"primary\">" + markup_escape(it.title) +
             "</span><span class=\"clipped\">Opens in a new window or tab</span></div></a>\n";
        r += "  <div class=\"s-card__attribute-row\"><span class=\"s-card__price\">" + it.price_text + "</span></div>"
             "<div class=\"s-card__attribute-row\"><span>Buy It Now</span></div>";
        // Negative shipping prints no delivery row at all.
        if (it.shipping == 0)
            r += "<div class=\"s-card__attribute-row\"><span>Free delivery</span></div>";
        else if (it.shipping > 0)
            r += "<div class=\"s-card__attribute-row\"><span>+" + money(it.shipping) + " delivery</span></div>";
        r += "<div class=\"s-card__attribute-row\"><span>Located in United States</span></div></div>\n";
        // The 6 bytes are the "</li>\n" each result gets when the page is joined.
        total += r.size() + 6;
        results.push_back(std::move(r));
    }
    // Filler to the size asked for, spread over the results.
    if (pad_to > total && !results.empty()) {
        // Each result gets an equal share of the missing bytes, rounded up to whole filler blocks.
        // Example: total 10000, pad_to 100000, 60 results gives each 1500 bytes.
        size_t each = (pad_to - total) / results.size();
        for (size_t k = 0; k < results.size(); ++k) {
            std::string pad;
            unsigned n = 0;
            // k*17 + n gives each block a different variation, within a result and across results.
            while (pad.size() < each)
                pad += filler(items[first + k], static_cast<unsigned>(k * 17 + n++));
            results[k] += pad;
        }
    }
    std::string page = head;
    for (auto& r : results)
        page += r + "</li>\n";
    return page + tail;
}
}

STANDIN_MODULE(soldpage)
{
    using namespace standin;
    // Search page for sold listings: the demo's listings within the price
    // bounds, 60 a page (_pgn counts pages from 1, _ipg sets their size).
    s.http().Get("/sch/i.html", [](const httplib::Request& req, httplib::Response& res) {
        // Missing params take the default; non-numeric text reads as 0.
        auto number = [&](const char* name, double def) {
            return req.has_param(name) ? std::atof(req.get_param_value(name).c_str()) : def;
        };
        // A bound of 0 means no bound; both bounds are inclusive.
        const double low = number("_udlo", 0), high = number("_udhi", 0);
        std::vector<sold_item> items;
        for (const sold_item& it : demo_sold_items())
            if ((low == 0 || it.price >= low) && (high == 0 || it.price <= high))
                items.push_back(it);
        // Page size is kept to 1–240, and pages below 1 read as 1. Example: _pgn=2, _ipg=60 shows
        // items 60 to 119.
        const size_t per_page = std::clamp(static_cast<long>(number("_ipg", 60)), 1L, 240L);
        const size_t page = static_cast<size_t>(std::max(1L, static_cast<long>(number("_pgn", 1))));
        // Thumbnail URLs are built from the Host header, so they point back at the address the
        // client used.
        const std::string base = "http://" + req.get_header_value("Host");
        res.set_content(sold_page_html(items, (page - 1) * per_page, per_page, base, req.get_param_value("_nkw")),
                        "text/html; charset=utf-8");
    });
    // Thumbnails of the results: the demo's part pictures as eBay serves
    // its thumbnails, JPEG.
    s.http().Get(R"(/thumbs/(\d+)\.jpg)", [&s](const httplib::Request& req, httplib::Response& res) {
        static const char* const files[] = {"brake-caliper.jpg", "front-wheel.jpg", "fuel-tank.jpg", "headlight.jpg"};
        // The number modulo 4 picks the file: /thumbs/6.jpg gives fuel-tank.jpg.
        const std::string body = s.read_data(std::string("media/thumbs/") + files[std::atoi(req.matches[1].str().c_str()) % 4]);
        // An unreadable or empty file gives 404.
        if (body.empty()) {
            res.status = 404;
            return;
        }
        res.set_content(body, "image/jpeg");
    });
}
